/*
 * Checks the name table from outside, hashing names with zlib's CRC-32 so that the expected hashes
 * do not come from the engine's own routine. The fixture builds the shared table before each test
 * and destroys it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>

#include "Runtime/Animation/Bindings/GenericBindingNames.h"

namespace
{
uint32_t ZlibCrc(const char* text)
{
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(strlen(text))));
}

class GenericBindingNames : public ::testing::Test
{
protected:
    void SetUp() override { BuildGenericBindingNames(); }
    void TearDown() override { DestroyGenericBindingNames(); }
};
}

TEST_F(GenericBindingNames, NamesMapToTheirGenericIndices)
{
    struct Case
    {
        const char* name;
        int32_t index;
    };
    // The hits sit mostly at group edges, such as 13 and 14, 41 and 42, or 96 and 97, where a
    // missing or extra name would show. The misses include wrong case, a bare bone name and an
    // axis that translation lacks.
    const Case cases[] = {
        {"MotionT.x", 0}, {"RootQ.w", 13}, {"LeftFootT.x", 14}, {"LeftFootQ.w", 20}, {"RightHandQ.w", 41},
        {"Spine Front-Back", 42}, {"Left Arm Down-Up", 81}, {"Right Hand In-Out", 96}, {"LeftHand.Thumb.1 Stretched", 97},
        {"LeftHand.Thumb.Spread", 98}, {"LeftHand.Little.3 Stretched", 116}, {"RightHand.Thumb.1 Stretched", 117},
        {"SpineTDOF.x", 137}, {"LeftUpperLegTDOF.y", 153}, {"RightHandTDOF.z", 199},
        {"", -1}, {"motiont.x", -1}, {"Hips", -1}, {"RightHandTDOF.w", -1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.index, GetGenericBindingIndex(ZlibCrc(test.name))) << test.name;
}

TEST_F(GenericBindingNames, LookupsAnswerOnlyWhileTheTableIsBuilt)
{
    DestroyGenericBindingNames();
    EXPECT_EQ(-1, GetGenericBindingIndex(ZlibCrc("MotionT.x")));
    // The second call rebuilds over a live table and must leave the indices unchanged.
    BuildGenericBindingNames();
    BuildGenericBindingNames();
    EXPECT_EQ(0, GetGenericBindingIndex(ZlibCrc("MotionT.x")));
    EXPECT_EQ(199, GetGenericBindingIndex(ZlibCrc("RightHandTDOF.z")));
}
