/*
 * Runs one table of strips through counting, converting and appending, mixing the 16-bit and
 * 32-bit entry points so that both index widths are covered.
 */
#include "Runtime/Graphics/TriangleStripToList.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TriangleStripToList, KeepsTheFirstWindingAndDropsDegenerates)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> strip;
        std::vector<uint32_t> triangles;
    };
    // In the joined strip, positions 1 and 2 repeat index 2 and are dropped. Position 3 holds 2,
    // 3, 4 and is odd, so it comes out as 3, 2, 4.
    const Case cases[] = {
        {"plain strip", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"joined strip keeps position parity", {0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {"all degenerate", {5, 5, 5, 5}, {}},
        {"too short", {0, 1}, {}},
    };
    for (const Case& test : cases)
    {
        const std::vector<uint16_t> strip16(test.strip.begin(), test.strip.end());
        EXPECT_EQ(CountStripTriangles32(test.strip.data(), test.strip.size()) * 3, test.triangles.size()) << test.name;
        EXPECT_EQ(CountStripTriangles16(strip16.data(), strip16.size()) * 3, test.triangles.size()) << test.name;

        std::vector<uint32_t> converted(test.triangles.size(), 0xFFFFFFFFu);
        ConvertStripToTriangles16(strip16.data(), strip16.size(), converted.data());
        EXPECT_EQ(converted, test.triangles) << test.name;

        dynamic_array<uint32_t> appended(kMemTempAlloc);
        // An entry already in the list must survive, with the triangles placed after it.
        appended.push_back(99);
        AppendStripAsTriangles32(test.strip.data(), test.strip.size(), appended);
        std::vector<uint32_t> expected = {99};
        expected.insert(expected.end(), test.triangles.begin(), test.triangles.end());
        EXPECT_EQ(std::vector<uint32_t>(appended.begin(), appended.end()), expected) << test.name;
    }
}
