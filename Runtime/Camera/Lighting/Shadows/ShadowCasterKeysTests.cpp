/*
 * Checks the sort against the standard stable sort over several input shapes, then the bit layout
 * of the key for one node that is changed step by step. MakeKeys builds the sort input and ties
 * each entry's indices together, so a key separated from its entry shows up. The layout test picks
 * IDs wider than their fields to show that the excess bits are dropped and don't reach the
 * neighbouring field.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
std::vector<ShadowCasterKey> MakeKeys(const char* pattern, size_t count)
{
    // Seeding with the count gives each case the same keys on every run.
    std::mt19937_64 random(count);
    std::vector<ShadowCasterKey> keys(count);
    const std::string kind = pattern;
    for (size_t i = 0; i < count; ++i)
    {
        uint64_t key = random();
        if (kind == "ascending")
            key = i;
        else if (kind == "descending")
            key = count - i;
        else if (kind == "equal")
            key = 7;
        else if (kind == "few")
            key = (key % 3) << 62;   // only the top bits differ: compared unsigned
        else if (kind == "organ pipe")
            key = i < count / 2 ? i : count - i;
        // passIndex is three times casterIndex in each entry; the sort test uses this to detect
        // entries whose parts were mixed up.
        keys[i] = ShadowCasterKey { key, uint32_t(i), uint32_t(i * 3) };
    }
    return keys;
}
}

TEST(ShadowCasterKeys, SortOrdersKeysAsAStandardSortWouldAndKeepsEachEntryWhole)
{
    struct Case
    {
        const char* pattern;
        size_t count;
    };
    const Case cases[] = {
        {"random", 0}, {"random", 1}, {"random", 2}, {"random", 31}, {"random", 32}, {"random", 65}, {"random", 4000},
        {"ascending", 300}, {"descending", 300}, {"equal", 500}, {"few", 2000}, {"organ pipe", 3001},
    };
    for (const Case& test : cases)
    {
        std::vector<ShadowCasterKey> keys = MakeKeys(test.pattern, test.count);
        std::vector<ShadowCasterKey> expected = keys;
        // Only keys are compared with this reference, since the tested sort promises no order
        // among equal ones.
        std::stable_sort(expected.begin(), expected.end(), [](const ShadowCasterKey& a, const ShadowCasterKey& b) { return a.key < b.key; });
        SortShadowCasterKeys(keys.data(), keys.size());
        SCOPED_TRACE(testing::Message() << test.pattern << " x " << test.count);
        ASSERT_EQ(keys.size(), expected.size());
        for (size_t i = 0; i < keys.size(); ++i)
        {
            ASSERT_EQ(keys[i].key, expected[i].key) << i;
            // The entry travels with its key.
            ASSERT_EQ(keys[i].passIndex, keys[i].casterIndex * 3) << i;
        }
    }
}

TEST(ShadowCasterKeys, KeyPutsTwoSidedCastersLastThenGroupsByMaterialAndDrawsNearFirst)
{
    RenderNode node;
    node.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.25f), Vector3f(1.0f, 1.0f, 1.0f));
    // Wider than the 15-bit mesh field: 0x12345 & 0x7FFF = 0x2345. In the same way material
    // 0x400005 keeps 5 in 22 bits, and sub-mesh 0x1FF keeps 0xFF in 8.
    node.meshID = 0x12345;
    node.rendererFlags = kRendererMesh | (1u << kCastShadowsShift);
    SharedMaterialData material(kMemTempAlloc);
    material.materialID = 0x400005;
    ShadowCasterPassItem pass {0x1FF, 0, nullptr, &material};
    // Clip depth is the world z: 0.25 of the way in.
    const Matrix4x4f worldToClip = Matrix4x4f::identity;

    const uint64_t key = MakeShadowCasterKey(node, pass, worldToClip);
    EXPECT_EQ(key & 0xFFFFu, uint64_t(0.25f * 16383.0f));
    EXPECT_EQ((key >> 16) & 0xFFu, 0xFFu);
    EXPECT_EQ((key >> 24) & 0x7FFFu, 0x2345u);
    EXPECT_EQ((key >> 40) & 0x3FFFFFu, 5u);
    EXPECT_EQ(key & (kShadowCasterKeyMirrored | kShadowCasterKeyTwoSided), 0u);

    // A farther caster of the same state sorts after it, but within the same batch state.
    node.worldAABB.m_Center.z = 0.75f;
    // The depth field rises from 4095 to 12287, below bit 39, so the state bits stay equal.
    const uint64_t farther = MakeShadowCasterKey(node, pass, worldToClip);
    EXPECT_GT(farther, key);
    EXPECT_EQ(farther & kShadowCasterKeyStateMask, key & kShadowCasterKeyStateMask);

    // Mirroring and two-sided casting change the state; two-sided beats any one-sided key.
    node.transformFlags = 4;
    EXPECT_NE(MakeShadowCasterKey(node, pass, worldToClip) & kShadowCasterKeyMirrored, 0u);
    node.transformFlags = 0;
    node.rendererFlags = kRendererMesh | (2u << kCastShadowsShift);
    material.materialID = 0;
    // The right-hand side is the largest key with bit 63 clear. Material 0 leaves the other high
    // bits small, so the two-sided bit alone has to win.
    EXPECT_GT(MakeShadowCasterKey(node, pass, worldToClip), ~kShadowCasterKeyTwoSided);

    // A static batch orders by its batch index and drops the sub-mesh.
    node.subMeshCount = 3;
    node.firstSubMesh = 9;
    const uint64_t batched = MakeShadowCasterKey(node, pass, worldToClip);
    EXPECT_EQ(batched & 0xFFFFFFu, 9u);
}
