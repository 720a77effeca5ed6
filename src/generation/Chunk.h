#pragma once
// Chunk: one sloped path segment of a generated world, a node of the world's fork tree.
//
// Start is the segment's first cell, End its last (End.y is the segment's top). Chunks are owned
// by their generator's Chunks set; Parent and the two children are plain links, cleared when a
// chunk is forgotten (RemoveChunk), and blocks refer to their chunk weakly.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "world/IntVector.h"

namespace gf {

class Chunk : public std::enable_shared_from_this<Chunk> {
public:
    Chunk(IntVector start, IntVector end) : Start(start), End(end) {}

    IntVector Start;
    IntVector End;
    Chunk* Parent = nullptr;
    Chunk* NextLeft = nullptr;
    Chunk* NextRight = nullptr;

    // Equal chunks have equal Start and End.
    bool Equals(const Chunk& o) const { return Start == o.Start && End == o.End; }
    // "{Start} to {End}"; what the hash is computed from.
    std::string ToString() const { return Start.ToString() + " to " + End.ToString(); }
    size_t Hash() const { return std::hash<std::string>()(ToString()); }
};

}  // namespace gf
