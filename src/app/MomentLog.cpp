/*
 * Polls the scene once per frame before drawing and writes a debug line when a watched condition
 * changes. Install subscribes to game state and portal events, which are logged as they happen,
 * and hooks Frame, which works out the conditions from scratch. Frame hands each result to Edge,
 * which compares it with the value kept in shown from the frame before.
 */
#include "app/MomentLog.h"

#include <cmath>
#include <string>
#include <string_view>

#include "hazards/Magnet.h"
#include "hazards/ProjectileHazard.h"
#include "hazards/SpikesHazard.h"
#include "hazards/TurretHazard.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "run/GameState.h"
#include "run/GameStateManager.h"
#include "world/Player.h"
#include "world/Transit.h"
#include "world/World.h"

namespace gf {

namespace {

// Indexed by Moment, so the order must match that enum. The first two are never printed, because
// Edge words their start and end itself.
constexpr const char* kMomentNames[] = {"elevator ride",   "secret room",   "spikes out",  "turret beam",
                                        "slime balls",     "reticle shown", "incoming block flies",
                                        "crate burst",     "magnet pulls a coin"};

void Say(std::string_view what) { Log::Debug("frame " + std::to_string(Time::frameCount()) + ": " + std::string(what)); }

// Within the main camera's view; `share` < 1 keeps to the middle of it (that share of the view's
// width and height).
bool OnScreen(const GameObject* object, float share = 1.0f) {
    // Tests the object's position, not its extent: with a share of 0.7 and a view 10 wide, it must
    // lie less than 3.5 from the centre.
    const Camera* camera = Camera::main();
    if (!camera || !object || !object->activeInHierarchy()) return false;
    const Vector3 p = object->transform()->position();
    const Vector3 c = camera->transform()->position();
    return std::fabs(p.x - c.x) < 0.5f * share * camera->visibleWidth() &&
           std::fabs(p.y - c.y) < 0.5f * share * camera->visibleHeight();
}

}  // namespace

void MomentLog::Install() {
    if (installed) return;
    installed = true;
    states = BGameStateManager::OnGameStateChangedEvent.Subscribe([](GameState from, GameState to) {
        Say(std::string("game state ") + GameStateName(from) + " -> " + GameStateName(to));
    });
    portals = BTransit::HandlePortalEntered.Subscribe([] { Say("portal entered"); });
    hook = Engine::AddFrameHook(FramePhase::PreDraw, [this] { Frame(); });
}

MomentLog::~MomentLog() {
    // The hook calls Frame through a plain this, so it must not outlive the object.
    if (hook) Engine::RemoveFrameHook(hook);
}

void MomentLog::Edge(Moment moment, bool now) {
    // All entries start false, so a condition already true on the first polled frame is logged as
    // beginning.
    if (now == shown[moment]) return;
    shown[moment] = now;
    const std::string name = kMomentNames[moment];
    if (moment == ElevatorRide) Say(now ? "elevator ride starts" : "elevator ride ends");
    else if (moment == SecretRoom) Say(now ? "secret room entered" : "secret room left");
    else if (now) Say(name);
}

void MomentLog::Frame() {
    Edge(ElevatorRide, Player::InElevator);
    Edge(SecretRoom, World::InSpecial);

    // One flag stands for all spikes in view: a second set coming out while another is still out
    // gives no new line.
    bool spikes = false;
    for (BSpikesHazard* s : GameObject::FindObjectsOfType<BSpikesHazard>()) {
        const Animator* a = s->gameObject()->GetComponentInChildren<Animator>();
        if (a && (a->IsInState("Extend") || a->IsInState("UpHold")) && OnScreen(s->gameObject())) spikes = true;
    }
    Edge(SpikesOut, spikes);

    bool beam = false;
    for (BTurretHazard* t : GameObject::FindObjectsOfType<BTurretHazard>())
        if (t->Beam && t->Beam->transform()->localScale().y > 0.8f && OnScreen(t->Beam.get())) beam = true;
    Edge(TurretBeam, beam);

    // Balls enter at the view's edges: wait until one is well inside.
    bool balls = false;
    for (BProjectileHazard* p : GameObject::FindObjectsOfType<BProjectileHazard>())
        if (OnScreen(p->gameObject(), 0.7f)) balls = true;
    Edge(SlimeBalls, balls);

    bool reticle = false, flying = false, crate = false;
    for (SpriteRenderer* r : GameObject::FindObjectsOfType<SpriteRenderer>()) {
        const GameObject* g = r->gameObject();
        if (!r->isVisible || !OnScreen(g)) continue;
        if (r->sortingLayerName() == "IncomingBlocks") flying = true;
        // Matched by part of the object's name, so renaming those objects silently ends their log
        // lines.
        const std::string& name = g->name();
        if (name.find("Reticle") != std::string::npos) reticle = true;
        if (name.find("CrateBreak") != std::string::npos) crate = true;
    }
    Edge(Reticle, reticle);
    Edge(IncomingBlock, flying);
    Edge(CrateBurst, crate);

    bool pulled = false;
    // Unlike the checks above, this one does not ask whether the magnet is on screen.
    for (BMagnet* m : GameObject::FindObjectsOfType<BMagnet>())
        if (m->isHoming()) pulled = true;
    Edge(MagnetPull, pulled);
}

}  // namespace gf
