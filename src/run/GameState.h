#pragma once
// GameState: what may happen right now (taps, creep, hazard hits, motions). The numbers are
// stored and reported, so they never change.
#include <cstdint>

namespace gf {

enum class GameState : int32_t {
    Bootup = 0,      // program start (initial value)
    Story = 1,       // story movie
    Title = 2,       // title screen
    Collection = 3,  // collection screen
    Loading = 4,     // gameplay scene loading
    Tutorial = 5,    // play allowed; no creep, hazards do not hit
    Countdown = 6,   // ready-go countdown
    Gameplay = 7,    // play allowed; the camera creeps; hazards hit
    Purgatory = 8,   // the character is down; a revive may be offered
    GameOver = 9,    // game over and results
    Transition = 10, // scripted sequence (door, portal): jumps keep moving, taps are ignored
};

// Enumerator name ("" outside the enumeration), for logs and analytics.
inline const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::Bootup: return "Bootup";
        case GameState::Story: return "Story";
        case GameState::Title: return "Title";
        case GameState::Collection: return "Collection";
        case GameState::Loading: return "Loading";
        case GameState::Tutorial: return "Tutorial";
        case GameState::Countdown: return "Countdown";
        case GameState::Gameplay: return "Gameplay";
        case GameState::Purgatory: return "Purgatory";
        case GameState::GameOver: return "GameOver";
        case GameState::Transition: return "Transition";
    }
    return "";
}

}  // namespace gf
