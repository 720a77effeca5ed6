/*
 * Turns overlaps between registered colliders into enter and exit callbacks by carrying a sorted
 * list of touching pairs from one step to the next. Step gathers world shapes, narrows the pairs
 * with a sweep, builds the new list, diffs it against the old one and swaps the two before it
 * sends callbacks. Unregister edits the same list outside that path, so a pair can also end
 * between steps. The working lists sit in one shared state without locking, so calls belong on a
 * single thread.
 */
#include "platform/Physics2D.h"

#include "platform/Collider2D.h"
#include "platform/ComponentList.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

#include <algorithm>
#include <vector>

namespace gf {

namespace {

struct Contact {
    Ref<Collider2D> a, b;   // a has the smaller serial
    // Copies of the serials, so sorting and diffing don't need the colliders to still exist.
    uint64_t sa, sb;
    bool announced;         // OnTriggerEnter2D was delivered
    bool dead;              // ended outside a step (exit already sent); dropped at the next step
};

struct Entry {
    float minX, maxX;
    uint32_t index;  // into shapes / colliders
};

struct Candidate {
    uint32_t i, j;
};

struct State {
    ComponentList<Collider2D> colliders;
    std::vector<Collider2D*> live;
    std::vector<Collider2D::WorldShape> shapes;
    std::vector<Entry> sweep;
    std::vector<Contact> contacts;      // sorted by (sa, sb)
    std::vector<Contact> next;
    std::vector<Contact> exits;
    std::vector<size_t> enters;         // indices into contacts
    size_t candidates = 0;
    bool stepping = false;

    // Room for a busy scene up front: a step with more colliders or contacts than any before
    // does not grow the lists.
    State() {
        live.reserve(4096);
        shapes.reserve(4096);
        sweep.reserve(4096);
        contacts.reserve(1024);
        next.reserve(1024);
        exits.reserve(1024);
        enters.reserve(1024);
    }
};

State& S() {
    static State s;
    return s;
}

// Lexicographic order on pairs: (1,9) comes before (2,3), and (2,3) before (2,4). The contact sort
// and the diff must both use it.
bool Before(uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2) { return a1 != a2 ? a1 < a2 : b1 < b2; }

// Sends a trigger callback to every component of `self`'s object that is not being destroyed.
void Deliver(Collider2D& self, Collider2D& other, bool enter) {
    GameObject* go = self.gameObject();
    if (!go) return;
    const Ref<Collider2D> selfRef(&self), otherRef(&other);
    // The count is taken up front, so components appended by a callback don't get this event; the
    // second bound covers a list that shrinks meanwhile.
    const size_t count = go->componentCount();
    for (size_t i = 0; i < count && i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (!c || c->isDestroyPending()) continue;
        // Rechecked for each component, since the previous callback may have destroyed either
        // collider.
        Collider2D* o = otherRef.get();
        if (!o || !selfRef) return;
        if (enter) c->OnTriggerEnter2D(*o);
        else c->OnTriggerExit2D(*o);
    }
}

void DeliverPair(Collider2D* a, Collider2D* b, bool enter) {
    const Ref<Collider2D> ra(a), rb(b);
    if (ra && rb) Deliver(*ra, *rb, enter);
    // Tested again because the first delivery can destroy one of the two.
    if (ra && rb) Deliver(*rb, *ra, enter);
}

} // namespace

void Physics2D::Register(Collider2D* collider) { S().colliders.Add(collider); }

void Physics2D::Unregister(Collider2D* collider) {
    State& s = S();
    s.colliders.Remove(collider);
    // Contacts end at once; the exit goes out now, while the collider still exists.
    for (Contact& c : s.contacts) {
        if (c.dead || (c.a.get() != collider && c.b.get() != collider)) continue;
        // Marked before delivering: a callback that unregisters the partner re-enters this
        // function, and the flag keeps the pair from sending a second exit. The record is only
        // flagged, not erased, so this loop and an outer one stay valid.
        c.dead = true;
        if (c.announced) DeliverPair(c.a.get(), c.b.get(), false);
    }
}

void Physics2D::Step() {
    State& s = S();
    s.stepping = true;
    s.colliders.Compact();

    // World shapes of every collider taking part.
    s.live.clear();
    s.shapes.clear();
    for (size_t i = 0; i < s.colliders.size(); ++i) {
        Collider2D* c = s.colliders[i];
        if (!c || !c->isActiveAndEnabled()) continue;
        // Raw pointers suffice here, as they are last used before the callbacks start. live and
        // shapes grow together, so one index serves both.
        s.live.push_back(c);
        s.shapes.push_back(c->ComputeWorldShape());
    }

    // Broad phase: sort by min x, sweep while intervals overlap.
    s.sweep.clear();
    for (uint32_t i = 0; i < s.shapes.size(); ++i) s.sweep.push_back({s.shapes[i].bounds.minX, s.shapes[i].bounds.maxX, i});
    std::sort(s.sweep.begin(), s.sweep.end(), [](const Entry& a, const Entry& b) {
        return a.minX != b.minX ? a.minX < b.minX : a.index < b.index;
    });
    s.next.clear();
    s.candidates = 0;
    // For x intervals [0,2], [1,3] and [2.5,4], the first meets the second and stops at the third
    // (2.5 > 2), while the second meets the third (2.5 <= 3). Stopping early is valid only because
    // the entries are sorted by minX.
    for (size_t i = 0; i < s.sweep.size(); ++i) {
        const Entry& ei = s.sweep[i];
        for (size_t j = i + 1; j < s.sweep.size() && s.sweep[j].minX <= ei.maxX; ++j) {
            const uint32_t a = ei.index, b = s.sweep[j].index;
            const auto& ba = s.shapes[a].bounds;
            const auto& bb = s.shapes[b].bounds;
            if (ba.maxY < bb.minY || bb.maxY < ba.minY) continue;
            Collider2D* ca = s.live[a];
            Collider2D* cb = s.live[b];
            if (!ca->isTrigger && !cb->isTrigger) continue;
            if (ca->gameObject() == cb->gameObject()) continue;
            ++s.candidates;
            if (!Collider2D::ShapesOverlap(s.shapes[a], s.shapes[b])) continue;
            // Puts the smaller serial first, so a pair has the same key whichever collider the
            // sweep met first.
            if (ca->serial() > cb->serial()) std::swap(ca, cb);
            s.next.push_back(Contact{Ref<Collider2D>(ca), Ref<Collider2D>(cb), ca->serial(), cb->serial(), false, false});
        }
    }
    std::sort(s.next.begin(), s.next.end(),
              [](const Contact& x, const Contact& y) { return Before(x.sa, x.sb, y.sa, y.sb); });

    // Diff against the previous contacts (both sorted).
    s.exits.clear();
    s.enters.clear();
    // Merge walk over two sorted lists. With old pairs (1,2),(1,5) and new pairs (1,3),(1,5),
    // (1,2) sorts before (1,3) and becomes an exit, (1,3) has no match and becomes an enter, and
    // (1,5) matches and stays silent.
    size_t p = 0;
    for (size_t n = 0; n < s.next.size(); ++n) {
        Contact& cur = s.next[n];
        while (p < s.contacts.size() && Before(s.contacts[p].sa, s.contacts[p].sb, cur.sa, cur.sb)) {
            if (!s.contacts[p].dead) s.exits.push_back(s.contacts[p]);
            ++p;
        }
        // A pair disabled and re-enabled between steps finds its dead record here. Refusing that
        // match leaves the new contact unannounced, so a fresh enter follows the exit already
        // sent.
        if (p < s.contacts.size() && s.contacts[p].sa == cur.sa && s.contacts[p].sb == cur.sb && !s.contacts[p].dead) {
            cur.announced = s.contacts[p].announced;
            ++p;
        }
        if (!cur.announced) s.enters.push_back(n);
    }
    for (; p < s.contacts.size(); ++p)
        if (!s.contacts[p].dead) s.exits.push_back(s.contacts[p]);
    // Swapped before the callbacks so that Unregister marks the current pairs; the ended ones live
    // on as copies in exits.
    s.contacts.swap(s.next);

    // Callbacks last: they may change colliders; Unregister marks contacts dead meanwhile.
    for (const Contact& c : s.exits)
        if (c.announced) DeliverPair(c.a.get(), c.b.get(), false);
    for (size_t idx : s.enters) {
        if (idx >= s.contacts.size()) continue;
        Contact& c = s.contacts[idx];
        // An earlier callback may have ended this pair. Its enter never went out, so no exit is
        // owed either.
        if (c.dead) continue;
        // Set before delivering, so a callback that disables a collider makes Unregister send the
        // matching exit.
        c.announced = true;
        DeliverPair(c.a.get(), c.b.get(), true);
    }
    s.stepping = false;
}

size_t Physics2D::contactCount() {
    size_t n = 0;
    for (const Contact& c : S().contacts)
        if (!c.dead) ++n;
    return n;
}

// Counted after the y, trigger and same-object filters but before the exact shape test.
size_t Physics2D::lastCandidateCount() { return S().candidates; }

bool Physics2D::AreTouching(const Collider2D& a, const Collider2D& b) {
    // Ordered like the stored keys, so the argument order doesn't matter.
    const uint64_t sa = std::min(a.serial(), b.serial()), sb = std::max(a.serial(), b.serial());
    for (const Contact& c : S().contacts)
        if (!c.dead && c.sa == sa && c.sb == sb && c.a && c.b) return true;
    return false;
}

// Drops the pairs without sending exits.
void Physics2D::Reset() {
    State& s = S();
    s.colliders.Clear();
    s.contacts.clear();
    s.next.clear();
    s.exits.clear();
    s.enters.clear();
    s.live.clear();
    s.shapes.clear();
    s.candidates = 0;
}

} // namespace gf
