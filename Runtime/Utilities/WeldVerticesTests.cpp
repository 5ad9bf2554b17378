/*
 * Runs WeldVertices on small hand-made arrays and on a large random one, checking positions,
 * indices and remap together. The helpers convert between standard vectors and engine arrays, so
 * that expected values can be written as plain lists. Positions are compared by their bits, which
 * is stricter than the float comparison used for welding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Utilities/WeldVertices.h"

namespace
{
template<class T>
dynamic_array<T> MakeArray(const std::vector<T>& values)
{
    dynamic_array<T> array;
    for (const T& value : values)
        array.push_back(value);
    return array;
}

template<class T>
std::vector<T> ToVector(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

bool SameBits(const Vector3f& a, const Vector3f& b)
{
    // Unlike ==, this tells -0 from +0 and lets a NaN position match its own copy, so it shows
    // that a value was left untouched.
    return memcmp(&a, &b, sizeof(Vector3f)) == 0;
}

const Vector3f kA(1.0f, 2.0f, 3.0f);
const Vector3f kB(-1.0f, 0.5f, 0.0f);
const Vector3f kC(7.0f, 7.0f, 7.0f);

TEST(WeldVertices, MergesDuplicatesKeepingFirstOccurrences)
{
    dynamic_array<Vector3f> positions = MakeArray<Vector3f>({ kA, kB, kA, kC, kB });
    dynamic_array<uint32_t> indices = MakeArray<uint32_t>({ 2, 3, 4 });
    dynamic_array<int32_t> remap;
    WeldVertices(positions, indices, remap);
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_TRUE(SameBits(positions[0], kA));
    EXPECT_TRUE(SameBits(positions[1], kB));
    EXPECT_TRUE(SameBits(positions[2], kC));
    // A, B and C become 0, 1 and 2 in order of appearance, and the repeats point back to 0 and 1.
    EXPECT_EQ(ToVector(remap), (std::vector<int32_t> { 0, 1, 0, 2, 1 }));
    // Old indices 2, 3 and 4 go through remap to 0, 2 and 1.
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t> { 0, 2, 1 }));
}

TEST(WeldVertices, ArraysWithoutDuplicatesStayAndRemapIsTheIdentity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        std::vector<Vector3f> positions;
    } cases[] = {
        { "empty", {} },
        { "distinct", { kA, kB, kC } },
        { "NaN never equals", { Vector3f(nan, 0.0f, 0.0f), Vector3f(nan, 0.0f, 0.0f), Vector3f(0.0f, nan, 1.0f) } },
    };
    for (const auto& row : cases)
    {
        dynamic_array<Vector3f> positions = MakeArray(row.positions);
        const std::vector<uint32_t> original = { 0, 0, 0 };
        // Index 0 is valid for any array but the empty one, where it would fail the range check,
        // so that case passes no indices.
        dynamic_array<uint32_t> indices = MakeArray(row.positions.empty() ? std::vector<uint32_t>() : original);
        // Six stale values, more than any case has positions, show that remap is both resized and
        // overwritten.
        dynamic_array<int32_t> remap = MakeArray<int32_t>({ 9, 9, 9, 9, 9, 9 });
        WeldVertices(positions, indices, remap);
        ASSERT_EQ(positions.size(), row.positions.size()) << row.name;
        for (size_t index = 0; index < positions.size(); ++index)
        {
            EXPECT_TRUE(SameBits(positions[index], row.positions[index])) << row.name;
            EXPECT_EQ(remap[index], static_cast<int32_t>(index)) << row.name;
        }
        EXPECT_EQ(remap.size(), row.positions.size()) << row.name;
        EXPECT_EQ(indices.size(), row.positions.empty() ? 0u : 3u) << row.name;
    }
}

TEST(WeldVertices, SignedZerosMerge)
{
    // The two differ only in the signs of their zeros, so they must land in the same bucket for
    // the comparison to find them equal.
    dynamic_array<Vector3f> positions = MakeArray<Vector3f>({ Vector3f(0.0f, -0.0f, 1.0f), Vector3f(-0.0f, 0.0f, 1.0f) });
    dynamic_array<uint32_t> indices = MakeArray<uint32_t>({ 1, 0, 1 });
    dynamic_array<int32_t> remap;
    WeldVertices(positions, indices, remap);
    EXPECT_EQ(positions.size(), 1u);
    EXPECT_EQ(ToVector(remap), (std::vector<int32_t> { 0, 0 }));
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t> { 0, 0, 0 }));
}

TEST(WeldVertices, IndexOutOfRangeIsLoggedAndChangesNothing)
{
    dynamic_array<Vector3f> positions = MakeArray<Vector3f>({ kA, kA, kB });
    // Index 3 is the first one out of range for three positions. The two equal positions would
    // merge if welding went ahead, so the unchanged size proves that it did not.
    dynamic_array<uint32_t> indices = MakeArray<uint32_t>({ 0, 1, 3 });
    dynamic_array<int32_t> remap;
    ConsoleCapture console;
    WeldVertices(positions, indices, remap);
    EXPECT_TRUE(console.Contains("index 3")) << console.Text();
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t> { 0, 1, 3 }));
    EXPECT_EQ(ToVector(remap), (std::vector<int32_t> { 0, 1, 2 }));
}

TEST(WeldVertices, ManyDuplicatesAgreeWithAPlainSearch)
{
    std::mt19937 random(7);
    // Seven values per axis allow only 343 different positions, so 2000 points must contain many
    // duplicates.
    std::uniform_int_distribution<int> coordinate(-3, 3);
    std::vector<Vector3f> original;
    // The steps are exact in binary, and an integer 0 gives +0 and not -0, so equal bits and equal
    // floats mean the same thing in this data.
    for (int index = 0; index < 2000; ++index)
        original.emplace_back(coordinate(random) * 0.5f, coordinate(random) * 0.25f, coordinate(random) * 1.0f);
    dynamic_array<Vector3f> positions = MakeArray(original);
    dynamic_array<uint32_t> indices;
    // Indices run backwards, so a rewrite that confused an index's place with its value would
    // show.
    for (uint32_t index = 0; index < original.size(); ++index)
        indices.push_back(static_cast<uint32_t>(original.size()) - 1 - index);
    dynamic_array<int32_t> remap;
    WeldVertices(positions, indices, remap);

    std::vector<Vector3f> expected;
    std::vector<int32_t> expectedRemap;
    for (const Vector3f& position : original)
    {
        size_t found = 0;
        // A plain search in order of first appearance gives the numbering that the hash table must
        // reproduce.
        while (found < expected.size() && !SameBits(expected[found], position))
            ++found;
        if (found == expected.size())
            expected.push_back(position);
        expectedRemap.push_back(static_cast<int32_t>(found));
    }
    // Stops the test on a size mismatch, before the loop below could read past the shorter array.
    ASSERT_EQ(positions.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_TRUE(SameBits(positions[index], expected[index]));
    EXPECT_EQ(ToVector(remap), expectedRemap);
    // Entry index first held 1999 - index, so that is the position whose welded number it must now
    // hold.
    for (uint32_t index = 0; index < indices.size(); ++index)
        EXPECT_EQ(indices[index], static_cast<uint32_t>(expectedRemap[original.size() - 1 - index]));
}
}
