#pragma once
// BJumpMotion: a character's jump settings, carried by each character template.
//
// MotionPath is a curve over [0, 1] through (0, 0), (0.5, 0.5) and (1, 1): its first half shapes
// drops, its second half climbs. AltJumpTime is the jump's length in seconds; 0 means the length
// of the character's "Jump" clip is used (and that clip is played during the jump).
#include "platform/AnimationCurve.h"
#include "platform/Component.h"

namespace gf {

enum class MotionType : int32_t { Default = 0, Float = 1 };

class BJumpMotion : public Component {
public:
    AnimationCurve MotionPath{Keyframe(0.0f, 0.0f, 0.0f, 1.0f), Keyframe(0.5f, 0.5f, 1.0f, 1.0f),
                              Keyframe(1.0f, 1.0f, 1.0f, 0.0f)};
    MotionType CharMotionType = MotionType::Default;
    float AltJumpTime = 0.0f;  // seconds
};

}  // namespace gf
