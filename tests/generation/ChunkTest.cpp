// Chunk identity: equality by Start and End, and the hash the generator's chunk set is keyed on.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "generation/Chunk.h"

namespace gf {
namespace {

// The set's layout (and so the order the generator walks it in) follows from this hash, so it must
// stay the hash of the chunk's text "(x, y) to (x, y)" for every coordinate, signs and extremes
// included.
TEST(ChunkTest, HashIsTheHashOfTheChunksTextAtAnyCoordinates) {
    struct Case {
        IntVector start, end;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, "(0, 0) to (0, 0)"},
        {{-3, 12}, {4, 19}, "(-3, 12) to (4, 19)"},
        {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, "(-2147483648, 2147483647) to (2147483647, -2147483648)"},
    };
    for (const Case& c : cases) {
        const Chunk chunk(c.start, c.end);
        EXPECT_EQ(chunk.ToString(), c.text);
        EXPECT_EQ(chunk.Hash(), std::hash<std::string>()(std::string(c.text))) << c.text;
    }
    EXPECT_NE(Chunk({1, 2}, {3, 4}).Hash(), Chunk({3, 4}, {1, 2}).Hash()) << "start and end are not interchangeable";
}

}  // namespace
}  // namespace gf
