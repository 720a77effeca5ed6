#pragma once
// Chunk: one sloped path segment of a generated world, a node of the world's fork tree.
//
// Start is the segment's first cell, End its last (End.y is the segment's top). Chunks are owned
// by their generator's Chunks set; Parent and the two children are plain links, cleared when a
// chunk is forgotten (RemoveChunk), and blocks refer to their chunk weakly.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    // Hashes the same text without building it (the set is probed while chunks are pruned during
    // play); std::hash of a string_view equals std::hash of the equal string, so the set's layout
    // and order are unchanged.
    size_t Hash() const {
        char text[96];
        const int len = std::snprintf(text, sizeof(text), "(%d, %d) to (%d, %d)", int(Start.x), int(Start.y),
                                      int(End.x), int(End.y));
        const size_t n = len > 0 ? std::min(size_t(len), sizeof(text) - 1) : 0;
        return std::hash<std::string_view>()(std::string_view(text, n));
    }
};

}  // namespace gf
