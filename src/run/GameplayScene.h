#pragma once
// The "Gameplay" scene, built by code: one run from the curtains to the fall.
//
// Roots, in creation order (order matters: the state manager must see the state the scene was
// entered in before the loader sets Loading, and the loader picks the environment before the
// world renderer loads its catalogue):
//   "TextLocalizationManager"  the localization manager (kept through scene loads)
//   "GameManager"              (persistent, tag "GameManager") the audio manager, made if missing
//   "SceneManager"             BSceneManager (the door's fade, fading scene changes), BAppInit
//   "GameStateManager"         BGameStateManager, BPauseHelper, a listener
//   "Main Camera"              tag "MainCamera": Camera, background picker; child "Crane"
//                              (inactive) for the intro
//   "Scenery"                  tag "Scaffolding": scaffolding and ambient particle layers
//   "InputManager"             BInputManager, BTransit (rides, doors, portals; shares the crane)
//   "GameplayLoading"          BGameplayLoading with the countdown template, curtains and crane
//   "DifficultyManager"        BDifficultyManager (attaches the world renderer)
//   "ProjectileSpawner", "IncomingBlockSpawner"   the hazard streams
//   "GameplayInputCanvas"      tag "InputCanvas": the two tap areas and their callback manager
//   the HUD counters canvas    tag "HUDCanvas"
//   the tutorial canvas        host, bubble, blinking halves (gone outside the tutorial)
// and, made before the loader, the curtains canvas: closed at start; the loader opens them.
namespace gf {

// Registers the scene, the countdown template and the fade overlay template.
// Call once at start-up before any other scene is registered so that a plain launch starts here.
void RegisterGameplayScene();

// Everything a run needs at start-up, in the order it needs it: the mixer and clip loaders, the
// scene (registered first, see above), the run counters of --stats, the block and effect
// templates and the world renderer's attachment to the difficulty manager. The game, the flow
// tests and the run benchmarks all start a run through this one call.
void InstallGameplay();

}  // namespace gf
