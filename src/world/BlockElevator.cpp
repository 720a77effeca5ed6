#include "world/BlockElevator.h"

#include "app/InspectorAnimationCurve.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace gf {

namespace {
// The first frame is the one whose timer is still within half a frame of zero.
constexpr float kFirstFrameTolerance = 1e-4f;
}  // namespace

const AnimationCurve& BBlockElevator::RideCurve() {
    // Every riding block asks every frame, and the search collects all curve holders into a fresh
    // list, so the curve found is kept (weakly) and searched for again only once it is gone or
    // inactive (a scene load, a test reset).
    static Ref<BInspectorAnimationCurve> cached;
    if (BInspectorAnimationCurve* kept = cached.get(); kept && kept->gameObject()->activeInHierarchy()) return kept->Curve;
    if (BInspectorAnimationCurve* found = BInspectorAnimationCurve::FindByContext("Elevator")) {
        cached = found;
        return found->Curve;
    }
    GameObject* holder = GameObject::Find("Static Behaviours");
    if (!holder) {
        holder = GameObject::Create("Static Behaviours");
        GameObject::DontDestroyOnLoad(holder);
    }
    auto* curve = holder->AddComponent<BInspectorAnimationCurve>();
    curve->Context = "Elevator";
    cached = curve;
    // A quick launch that settles softly at the stop: steep start, flat finish.
    curve->Curve = AnimationCurve({Keyframe(0.0f, 0.0f, 0.0f, 1.6f), Keyframe(0.55f, 0.82f, 1.0f, 1.0f),
                                   Keyframe(1.0f, 1.0f, 0.0f, 0.0f)});
    return curve->Curve;
}

bool BBlockElevator::SetBlockInMotion(GameObject* visual, ElevatorPacket packet) {
    if (!visual) return false;
    auto* ride = visual->GetComponent<BBlockElevator>();
    if (ride && !ride->done) return false;
    // A finished ride's component stays on the visual, idle, and serves the next ride.
    if (!ride) ride = visual->AddComponent<BBlockElevator>();
    ride->done = false;
    ride->timer = 0.0f;
    ride->startPosition = visual->transform()->position();
    ride->endPosition = packet.Destination;
    ride->duration = packet.Time;
    ride->onStarted = std::move(packet.OnMotionStarted);
    ride->onEnded = std::move(packet.OnMotionEnded);
    return true;
}

void BBlockElevator::Update() {
    if (done) return;
    if (timer < kFirstFrameTolerance && onStarted) onStarted();
    const float a = duration > 0.0f ? timer / duration : 1.0f;
    const float y = startPosition.y + (endPosition.y - startPosition.y) * RideCurve().Evaluate(a);
    const Vector3 now = transform()->position();
    transform()->SetPosition({startPosition.x, y, now.z});
    if (timer >= duration) {
        done = true;
        // Detached (idle) before the callback, so that the callback may start a new ride.
        std::function<void()> ended = std::move(onEnded);
        onStarted = nullptr;
        if (ended) ended();
        return;
    }
    timer += Time::deltaTime();
}

}  // namespace gf
