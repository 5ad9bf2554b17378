/*
 * Checks the hashing helpers against chains written out by hand, so that a change in the order,
 * width or number of the fed values fails a test. The free tests cover quantising, matrices and
 * combining. The fixture's tests write straight into the saved property maps of materials and
 * compare the resulting hashes. Materials from Make live until the fixture is destroyed, so a test
 * may keep their pointers to its end.
 */
#include "Runtime/GI/Enlighten/Update/GIInputHashes.h"

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/Update/MetaPass.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Hash/SpookyHash.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// A shader-less material whose saved maps the test fills.
class GIMaterialHashTest : public ::testing::Test
{
protected:
    Material* Make()
    {
        Material* material = Material::CreateMaterial(nullptr, 0);
        // Recorded at once, so the destructor destroys the material however the test ends.
        m_Materials.push_back(material);
        return material;
    }
    ~GIMaterialHashTest() override
    {
        for (Material* material : m_Materials)
            Object::DestroySingleObject(material);
    }
    std::vector<Material*> m_Materials;
};
}

TEST(GIInputHashes, ValuesQuantiseToRoundedThousandthsTowardZero)
{
    // Each case is value x 1000 + 0.5 cut toward zero: -0.0014 gives -0.9 and so 0, while 0.0006
    // gives 1.1 and so 1.
    const std::pair<float, int32_t> cases[] = { { 0.0012f, 1 }, { 0.0026f, 3 }, { -0.0014f, 0 }, { -0.002f, -1 }, { 0.0004f, 0 }, { 0.0006f, 1 },
        { 0.0001f, 0 } };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(QuantizeGIValue(value), expected) << value;
}

TEST(GIInputHashes, MatricesHashByTheirQuantisedValues)
{
    Matrix4x4f a;
    a.SetIdentity();
    Matrix4x4f b = a;
    Matrix4x4f c = a;
    // The three values reach 0.9, 1.1 and 0.6 before the cut, so a and c quantise to 0 and b to 1,
    // though a lies closer to b than to c.
    a.Get(0, 3) = 0.0004f;
    b.Get(0, 3) = 0.0006f;
    c.Get(0, 3) = 0.0001f;
    EXPECT_NE(HashQuantizedMatrix(a), HashQuantizedMatrix(b));
    EXPECT_EQ(HashQuantizedMatrix(a), HashQuantizedMatrix(c));

    // The chain is SpookyHash over the 64 bytes of quantised ints from seeds (0, 0).
    int32_t quantised[16];
    for (int32_t i = 0; i < 16; ++i)
        quantised[i] = QuantizeGIValue(a.m_Data[i]);
    // The two words go in as seeds and come out as the hash, so they hold the expected result
    // after the call.
    uint64_t seeds[2] = { 0, 0 };
    SpookyHash::Hash128(quantised, sizeof(quantised), &seeds[0], &seeds[1]);
    EXPECT_EQ(HashQuantizedMatrix(a).hashData.u64[0], seeds[0]);
    EXPECT_EQ(HashQuantizedMatrix(a).hashData.u64[1], seeds[1]);
}

TEST(GIInputHashes, CombiningFeedsBothHashesFromTheSeed)
{
    Hash128 seed = ZeroHash128();
    seed.hashData.u64[0] = 7;
    Hash128 a = ZeroHash128();
    // Sets the second word here and the first word in b, so the two inputs differ and the swapped
    // call below has to give another hash.
    a.hashData.u64[1] = 1;
    Hash128 b = ZeroHash128();
    b.hashData.u64[0] = 2;
    Hash128 expected = seed;
    FeedHash128(expected, a.hashData.bytes, 16);
    FeedHash128(expected, b.hashData.bytes, 16);
    EXPECT_EQ(CombineHash128(seed, a, b), expected);
    EXPECT_NE(CombineHash128(seed, b, a), expected);
}

TEST_F(GIMaterialHashTest, NullIsZeroAndPropertyOrderDoesNotMatter)
{
    EXPECT_EQ(HashMaterialForGI(nullptr), ZeroHash128());

    Material* empty = Make();
    empty->SetLightmapFlags(2);
    // The chain of a material without properties: the empty item list, flags, empty keywords,
    // colour space, albedo boost. The two empty feeds stay in, because a feed of zero bytes counts
    // as a step.
    Hash128 chain = ZeroHash128();
    FeedHash128(chain, nullptr, 0);
    // A typed variable, because FeedHashValue hashes as many bytes as the type has.
    const uint32_t flags = 2;
    FeedHashValue(chain, flags);
    FeedHash128(chain, "", 0);
    FeedHashValue(chain, GetActiveColorSpace());
    // The boost used when there are no lightmap settings. It has to be a float; a double would
    // feed eight bytes.
    FeedHashValue(chain, 1.0f);
    EXPECT_EQ(HashMaterialForGI(empty), chain);

    // Inserted in opposite orders into the maps, hashed alike; a value change tells.
    Material* first = Make();
    Material* second = Make();
    first->GetSavedProperties().m_Floats[InternGIPropertyName("_Glossiness")] = 0.5f;
    first->GetSavedProperties().m_Floats[InternGIPropertyName("_Metallic")] = 0.25f;
    first->GetSavedProperties().m_Colors[InternGIPropertyName("_Color")] = ColorRGBAf(1, 0, 0, 1);
    second->GetSavedProperties().m_Colors[InternGIPropertyName("_Color")] = ColorRGBAf(1, 0, 0, 1);
    second->GetSavedProperties().m_Floats[InternGIPropertyName("_Metallic")] = 0.25f;
    second->GetSavedProperties().m_Floats[InternGIPropertyName("_Glossiness")] = 0.5f;
    EXPECT_EQ(HashMaterialForGI(first), HashMaterialForGI(second));
    EXPECT_NE(HashMaterialForGI(first), HashMaterialForGI(empty));
    second->GetSavedProperties().m_Floats[InternGIPropertyName("_Metallic")] = 0.5f;
    EXPECT_NE(HashMaterialForGI(first), HashMaterialForGI(second));
    // Puts the value back, so that the keywords set next are the only difference left between the
    // two materials.
    second->GetSavedProperties().m_Floats[InternGIPropertyName("_Metallic")] = 0.25f;
    second->SetShaderKeywords("_EMISSION");
    EXPECT_NE(HashMaterialForGI(first), HashMaterialForGI(second));
}

TEST_F(GIMaterialHashTest, ATextureSlotWithoutTextureHashesItsNameAndScaleOffset)
{
    Material* material = Make();
    // No texture is set, so no sampler settings are hashed and the change of scale has to show by
    // itself.
    VorelTexEnv texEnv;
    texEnv.m_Scale = Vector2f(2.0f, 2.0f);
    material->GetSavedProperties().m_TexEnvs[InternGIPropertyName("_MainTex")] = texEnv;
    const Hash128 scaled = HashMaterialForGI(material);
    material->GetSavedProperties().m_TexEnvs[InternGIPropertyName("_MainTex")].m_Scale = Vector2f(1.0f, 1.0f);
    EXPECT_NE(HashMaterialForGI(material), scaled);
}

TEST_F(GIMaterialHashTest, EmissiveFlagTests)
{
    Material* material = Make();
    // A set bit 2 (value 4) turns off both answers, as 5 and 6 show, while 3 passes both tests.
    const struct
    {
        uint32_t flags;
        bool realtime;
        bool baked;
    } cases[] = { { 1, true, false }, { 3, true, true }, { 5, false, false }, { 2, false, true }, { 6, false, false }, { 0, false, false } };
    for (const auto& test : cases)
    {
        material->SetLightmapFlags(test.flags);
        EXPECT_EQ(IsRealtimeEmissive(*material), test.realtime) << test.flags;
        EXPECT_EQ(IsBakedEmissive(*material), test.baked) << test.flags;
    }
}
