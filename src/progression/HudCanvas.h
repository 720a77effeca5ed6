#pragma once
// The run's HUD as a ready object tree: an overlay canvas (sorting order 10, below the curtains)
// with the score at the top centre and the coin and key counters at the top right, each a
// rounded pill ("Sprites/UI/HudPill") holding its icon ("Sprites/Pickups/Coin_Static",
// "Sprites/Pickups/Key") and its number.
//
// Tree: HUD / ScorePlate, Score (BUpdateScoreUI, Text)
//           / CoinCounter (BUpdateCoinUI, tag "CoinHUD") / Pill / Icon, Count (Text)
//           / KeyCounter (BUpdateKeyUI) / Pill / Icon, Count (Text)
// The pills are the text's parents, so the icon pops with the number.
namespace gf {

class GameObject;
class Transform;

class HudCanvas {
public:
    // Builds the tree under `parent` (a root when null) and returns its root.
    static GameObject* Create(Transform* parent = nullptr);
};

}  // namespace gf
