/*
 * Runs a two-cluster material through the albedo and emissive paths and checks single lights
 * against a surface point. The first two tests build the same fixture, feed it a small texture
 * through the workspace, and compare what lands after the 16-byte buffer header. State carries
 * over inside a test: later rewrites read what earlier calls left in the workspace. The lighting
 * test uses neither fixture nor workspace.
 */
#include "Platform/GIKit/GIKitAlbedo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/GIKit/GIKitBuffers.h"
#include "Platform/GIKit/GIKitSolver.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"

namespace
{
const Geo::GeoGuid kRed { 1, 1 };
const Geo::GeoGuid kBlue { 2, 2 };
const Geo::GeoGuid kAny { ~uint64_t(0), ~uint64_t(0) };

// Two clusters standing for texels (0, 0) and (1, 0), of materials red and blue, with the
// workspace and buffers the kit sizes for them.
struct TwoClusters
{
    // The material's blocks borrow the member arrays below, so a copied or moved fixture would
    // still point into the original. The object must stay where it was built.
    TwoClusters()
    {
        // Four ints fill one 16-byte cluster record: texel x, texel y and two zeros.
        const int32_t texels[2][4] = { { 0, 0, 0, 0 }, { 1, 0, 0, 0 } };
        std::memcpy(clusters, texels, sizeof(clusters));
        const Geo::GeoGuid guids[2] = { kRed, kBlue };
        std::memcpy(materialGuids, guids, sizeof(guids));
        Enlighten::SetBorrowedBlock(material.m_ClusterMaterials, clusters, sizeof(clusters), 6);
        Enlighten::SetBorrowedBlock(material.m_MaterialGuids, materialGuids, sizeof(materialGuids), 8);
        // Both blocks must be set first, because the size comes from the cluster count: 32 / 16 =
        // 2 clusters, hence 16 + 2 * 64 = 144 bytes. Without clusters the answer would be -1,
        // which turns into a huge size_t.
        workspace.resize(size_t(Enlighten::CalcDynamicMaterialWorkspaceSize(&material)));
        Enlighten::CreateDynamicMaterialWorkspace(&material, workspace.data());
    }
    // A counted buffer of the given entry count, as the kit makes them from a workspace's points.
    static std::vector<uint8_t> Buffer(int32_t count, int32_t bytesPerEntry)
    {
        // The 0xee fill makes stray writes visible. Just the first four header bytes are replaced,
        // by the count.
        std::vector<uint8_t> buffer(16 + size_t(count * bytesPerEntry), 0xee);
        std::memcpy(buffer.data(), &count, sizeof(count));
        return buffer;
    }

    uint8_t clusters[2 * Enlighten::kClusterMaterialBytes];
    uint8_t materialGuids[32];
    Enlighten::ClusterAlbedoWorkspaceMaterialData material;
    std::vector<uint8_t> workspace;
};

// Encodes zero or a positive value as an IEEE half, for building emission texels.
uint16_t Half(float value)
{
    // Exact for the small values used here: sign 0, exponent and ten mantissa bits.
    if (value == 0.0f)
        return 0;
    int32_t exponent = 0;
    const float mantissa = std::frexp(value, &exponent);
    // frexp gives a mantissa in [0.5, 1), so the half's exponent is one lower than frexp's: with
    // the bias of 15 that makes exponent + 14. For 0.5 the exponent is 0 and the fraction 0,
    // giving 14 << 10 = 0x3800.
    return uint16_t(((exponent + 14) << 10) | (int32_t((mantissa * 2.0f - 1.0f) * 1024.0f) & 0x3ff));
}
}

TEST(GIKitAlbedo, TexturesFillTheClustersAndBuffersStopAtTheirCount)
{
    TwoClusters system;
    const uint8_t albedoTexels[8] = { 255, 0, 0, 255, 0, 0, 255, 255 };
    std::vector<uint8_t> albedo = TwoClusters::Buffer(2, 4);
    ASSERT_TRUE(Enlighten::InitialiseAlbedoBufferFromTexture(system.workspace.data(), &system.material, { albedoTexels, 2, 1, 8 }, 1.0f, albedo.data()));
    // With a scale of 1 the entries must equal the texels byte for byte, red for cluster 0 and
    // blue for cluster 1.
    EXPECT_EQ(std::vector<uint8_t>(albedo.begin() + 16, albedo.end()), std::vector<uint8_t>(albedoTexels, albedoTexels + 8));

    // A buffer of one entry takes only the first cluster; nothing is written past it.
    std::vector<uint8_t> shorter = TwoClusters::Buffer(1, 4);
    // One entry makes 20 bytes; the four added ones are a guard that a second entry would
    // overwrite. Its first byte would then be blue's 0 at index 20 instead of 0xee.
    shorter.resize(shorter.size() + 4, 0xee);
    // No texture is passed here: the red comes from the workspace, which the call above filled.
    ASSERT_TRUE(Enlighten::UpdateAlbedoBuffer(system.workspace.data(), &system.material, shorter.data()));
    EXPECT_EQ(shorter[16], 255);
    EXPECT_EQ(shorter[20], 0xee);
    EXPECT_NE(Enlighten::GetAlbedoEntry(shorter.data(), 0), nullptr);
    EXPECT_EQ(Enlighten::GetAlbedoEntry(shorter.data(), 1), nullptr);
    EXPECT_EQ(Enlighten::GetAlbedoEntry(shorter.data(), -1), nullptr);

    // A cluster whose texel lies outside the texture refuses the texture.
    EXPECT_FALSE(Enlighten::InitialiseAlbedoBufferFromTexture(system.workspace.data(), &system.material, { albedoTexels, 1, 1, 4 }, 1.0f, albedo.data()));
    // The texture fits this time, so the null buffer alone causes the refusal.
    EXPECT_FALSE(Enlighten::InitialiseAlbedoBufferFromTexture(system.workspace.data(), &system.material, { albedoTexels, 2, 1, 8 }, 1.0f, nullptr));
}

TEST(GIKitAlbedo, ADynamicMaterialEmitsItsColourInsteadOfTheTexture)
{
    TwoClusters system;
    uint16_t emissionTexels[8] = {};
    // Both texels get 0.5 in all four channels, so any other value read back later must come from
    // the directly set colour.
    for (int32_t channel = 0; channel < 4; ++channel)
        emissionTexels[channel] = emissionTexels[4 + channel] = Half(0.5f);
    std::vector<uint8_t> emissive = TwoClusters::Buffer(2, 16);
    const Enlighten::InputTextureDescription texture { emissionTexels, 2, 1, 16 };
    ASSERT_TRUE(Enlighten::InitialiseEmissiveBufferFromTexture(system.workspace.data(), &system.material, texture, 1.0f, emissive.data()));
    EXPECT_EQ(Enlighten::GetEmissiveEntry(emissive.data(), 1)[0], 0.5f);

    std::vector<uint8_t> lookup(size_t(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(&system.material)));
    const float colour[4] = { 2.0f, 1.0f, 0.0f, 1.0f };
    // No cluster has the GUID { 9, 9 }, so nothing may become dynamic.
    EXPECT_FALSE(Enlighten::InitialiseMaterialEmissiveAsDynamic(system.workspace.data(), &system.material, { 9, 9 }, kAny, kAny, lookup.data()));
    // This has to come before the colour is set, since a material without dynamic clusters refuses
    // one.
    ASSERT_TRUE(Enlighten::InitialiseMaterialEmissiveAsDynamic(system.workspace.data(), &system.material, kBlue, kAny, kAny, lookup.data()));
    // The call takes no emissive buffer, so the colour shows there after the next rewrite from the
    // workspace.
    ASSERT_TRUE(Enlighten::SetMaterialEmissiveColour(system.workspace.data(), &system.material, kBlue, kAny, kAny, colour, lookup.data()));
    // The texture is read again; the dynamic cluster keeps its colour.
    ASSERT_TRUE(Enlighten::InitialiseEmissiveBufferFromTexture(system.workspace.data(), &system.material, texture, 1.0f, emissive.data()));
    EXPECT_EQ(Enlighten::GetEmissiveEntry(emissive.data(), 0)[0], 0.5f);
    EXPECT_EQ(Enlighten::GetEmissiveEntry(emissive.data(), 1)[0], 2.0f);
    // Blue tells the two sources apart as well: the set colour has 0 where the texture has 0.5.
    EXPECT_EQ(Enlighten::GetEmissiveEntry(emissive.data(), 1)[2], 0.0f);
    EXPECT_EQ(Enlighten::GetEmissiveEntry(emissive.data(), 2), nullptr);
}

TEST(GIKitAlbedo, LocalLightsFallOffAlongTheTable)
{
    Enlighten::LightFalloffTable table;
    Enlighten::FillDefaultLightFalloffTable(table);
    EXPECT_EQ(table.samples[0], 0.0f);
    EXPECT_EQ(table.samples[1], 0.0f);
    EXPECT_EQ(table.samples[15], 1.0f);

    Enlighten::LightRecord light;
    light.kind = Enlighten::kLightPoint;
    light.point = Enlighten::PointLight();
    light.point.colour[0] = 1.0f;
    light.point.range = 4.0f;
    light.point.position[1] = 1.0f;  // 0.25 of the range above the surface: entry 8 exactly
    // The light refers to the local table's samples, so the table must outlive its use.
    light.point.falloffTable = table.samples;
    const float position[3] = { 0, 0, 0 };
    const float up[3] = { 0, 1, 0 };
    const float down[3] = { 0, -1, 0 };
    float rgb[3] = {};
    Enlighten::AccumulateLight(light, position, up, rgb);
    // The light stands straight above an upward surface with red at 1, leaving falloff as the sole
    // factor. The expected value is read from the same table, so this tests the lookup and not the
    // shape of the curve.
    EXPECT_FLOAT_EQ(rgb[0], table.samples[8]);
    float unlit[3] = {};
    Enlighten::AccumulateLight(light, position, down, unlit);
    EXPECT_EQ(unlit[0], 0.0f) << "surfaces facing away get nothing";

    // Directional lights light surfaces facing against the way they shine.
    Enlighten::LightRecord sun;
    sun.kind = Enlighten::kLightDirectional;
    sun.directional = Enlighten::DirectionalLight();
    sun.directional.colour[1] = 1.0f;
    // Shining straight down onto an upward normal gives the full green of 1, with no range or
    // table involved.
    sun.directional.direction[1] = -1.0f;
    float lit[3] = {};
    Enlighten::AccumulateLight(sun, position, up, lit);
    EXPECT_EQ(lit[1], 1.0f);
}
