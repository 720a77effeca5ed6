#pragma once
// Block: the occupant of one grid cell, and the base of every block kind.
//
// Cells: column x (signed, 0 where the run starts, grows right), row y (unsigned, 0 at the bottom,
// grows up). x and y change only through UpdateLocationAndTransform. Blocks compare equal by cell
// (operator== and GetHashCode follow the cell, not the identity); the grid (World) keeps its own
// identity-based bookkeeping so a block that moves never goes stale in it.
//
// A block may own a visual (TransformHandle): a scene object made from the template getPrefab()
// names, taken from the kind's pool when it has one (poolHandle) or instantiated afresh. Blocks
// are shared between the grid and their holders (std::shared_ptr); raw Block* handed out by the
// grid are valid for the current call only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace gf {

class GameObject;
class ObjectPool;

class Chunk;

// Every kind the grid knows, for fast switches and for the text dump of a world.
enum class BlockKind : uint8_t {
    Block,
    Traversable,
    Elevator,
    Floating,
    Spike,
    Turret,
    Breakable,
    Crate,
    Enterable,
    Door,
    Portal,
    Pickup,
    Coin,
    Key,
    Player,
};

class Block : public std::enable_shared_from_this<Block> {
public:
    // Every spawned block visual carries this tag.
    static constexpr const char* BlockTag = "SpawnedBlock";

    Block(int32_t x_, uint32_t y_) : x(x_), y(y_) {}
    virtual ~Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Column and row. Read freely; change only through UpdateLocationAndTransform.
    int32_t x = 0;
    uint32_t y = 0;
    // The visual, or none. Set by CreateVisual, cleared by ReleaseInPool.
    Ref<GameObject> TransformHandle;
    // The generator chunk the block belongs to (none for blocks made outside the generator).
    // A weak pointer: chunks are forgotten by pruning while their blocks may live on.
    std::weak_ptr<Chunk> ChunkHandle;
    // The pool the visual comes from; none means the visual is instantiated afresh.
    ObjectPool* poolHandle = nullptr;

    virtual BlockKind kind() const { return BlockKind::Block; }
    // Class name ("TraversableBlock"), used in the text form and visual names.
    virtual const char* ClassName() const { return "Block"; }

    // Cell equality, as the grid's set semantics expect.
    bool Equals(const Block& other) const { return x == other.x && y == other.y; }
    // (17*23 + x)*23 + y in 32-bit wrap-around arithmetic.
    int32_t GetHashCode() const;
    // "{class} at {x}, {y}".
    std::string ToString() const;

    // The template for this block's visual (base: a random Normal 1..6 of the environment), or
    // nullptr when none is available.
    virtual GameObject* getPrefab();
    // Sets x, y, calls onUpdateStart, places the visual at once (the base ignores immediate),
    // calls onUpdateEnd.
    virtual void UpdateLocationAndTransform(int32_t x, uint32_t y, bool immediate = false,
                                            const std::function<void()>& onUpdateStart = {},
                                            const std::function<void()>& onUpdateEnd = {});
    // Makes the visual (see the file comment); nullptr when getPrefab yields no template.
    virtual GameObject* CreateVisual(bool forceNonPool = false);
    // Shows or hides the visual if there is one.
    virtual void SetActive(bool active);
    // With a pool: the visual goes back to it, TransformHandle is cleared, true.
    // Without: false, nothing happens.
    virtual bool ReleaseInPool();

    // True when the block is of kind T or a kind derived from it.
    template <class T>
    bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }
    // True when the block's kind is exactly T, not a kind derived from it.
    template <class T>
    bool isBase() const { return typeid(*this) == typeid(T); }

    // World position of a cell: column 0 on the camera's vertical centre line, row 0 half a
    // screen height below the camera's centre (independent of where the camera is now).
    static Vector3 BlockSpaceToWorldSpace(int32_t x, uint32_t y);

    // Pool initializer shared by the block pools: makes a pooled instance look like `mimic`
    // (sprite of the root and, per child index, the child's sprite and local position).
    static void initBlock(GameObject& instance, GameObject& mimic);

protected:
    // Sets the cell; the grid's identity bookkeeping is unaffected.
    void SetCell(int32_t nx, uint32_t ny) {
        x = nx;
        y = ny;
    }
};

}  // namespace gf
