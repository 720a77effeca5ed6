#pragma once
// Physics2D: trigger enter/exit between 2D colliders, once per frame in the engine's physics
// phase (before Update).
//
// Each step collects the enabled colliders on active objects, finds candidate pairs with a
// sort-and-sweep over their world bounds on x (so hundreds of colliders cost little), tests the
// exact shapes, and compares the touching pairs with the previous step's:
//   - a new pair sends OnTriggerEnter2D(other) to every component of both objects;
//   - a pair that no longer touches - moved apart, a collider disabled, its object deactivated
//     or destroyed - sends OnTriggerExit2D(other) to every component of each object that still
//     exists (a destroyed collider cannot be handed over, so its partner gets no exit).
// Only pairs where at least one collider `isTrigger` count; two colliders on the same object
// never pair. Callbacks reach components whether or not they are enabled (so a script can enable
// itself in response); a callback may disable, move or destroy colliders - the changes are seen at
// the next step. Within one step enters and exits are sent in a fixed order (exits first, then
// enters, each sorted by collider creation), so runs are reproducible.
// Steady state allocates nothing (the working arrays keep their capacity).

#include <cstddef>

namespace gf {

class Collider2D;

class Physics2D {
public:
    static void Step();
    // Pairs touching after the last step.
    static size_t contactCount();
    // Candidate pairs the broad phase produced in the last step (for benchmarks).
    static size_t lastCandidateCount();
    // True when the two colliders touched at the last step.
    static bool AreTouching(const Collider2D& a, const Collider2D& b);

    // Collider registry (Collider2D calls these from OnEnable/OnDisable).
    static void Register(Collider2D* collider);
    static void Unregister(Collider2D* collider);

    static void Reset();
};

} // namespace gf
