/*
 * Checks the pure decisions behind deferred light drawing: volume shape, stencil test, shadow
 * type, point mesh, and the layer bits that objects and lights share. The stencil tests belong
 * together, since the bits written by GetObjectStencilRef are the ones MakeLightStencil compares.
 * No device is touched, so expected values are plain flags and masks.
 */
#include "Runtime/Camera/RenderLoops/DeferredLights.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

namespace
{
// Sets just the fields ChooseLightVolume is tested on; the rest of the record keeps its defaults.
CulledLightRecord MakeLight(int32_t type, bool nearPlane, bool farPlane, int32_t bakeKind = 0)
{
    CulledLightRecord light;
    light.type = type;
    light.crossesNearPlane = nearPlane ? 1 : 0;
    light.crossesFarPlane = farPlane ? 1 : 0;
    light.bakeKind = bakeKind;
    return light;
}
}

TEST(DeferredLights, EachLightCoversItsPixelsWithTheVolumeItsPlaneCrossingsAllow)
{
    struct Case
    {
        const char* what;
        CulledLightRecord light;
        LightVolumeChoice expected;
    };
    // The expected braces read asQuad, twoPass, frontFaces. Stencil marking is expected only with
    // no plane crossed and bake kind 0.
    const Case cases[] = {
        { "point light inside the view depth", MakeLight(kLightPoint, false, false), { false, true, false } },
        { "point light crossing the near plane", MakeLight(kLightPoint, true, false), { false, false, true } },
        { "point light crossing both planes", MakeLight(kLightPoint, true, true), { true, false, false } },
        { "spot light crossing the far plane", MakeLight(kLightSpot, false, true), { false, false, false } },
        { "directional light", MakeLight(kLightDirectional, false, false), { true, false, false } },
        { "baked-shadow point light", MakeLight(kLightPoint, false, false, 1), { false, false, false } },
    };
    for (const Case& test : cases)
    {
        const LightVolumeChoice choice = ChooseLightVolume(test.light);
        EXPECT_EQ(choice.asQuad, test.expected.asQuad) << test.what;
        EXPECT_EQ(choice.twoPass, test.expected.twoPass) << test.what;
        EXPECT_EQ(choice.frontFaces, test.expected.frontFaces) << test.what;
    }
}

TEST(DeferredLights, LightStencilTestsDrawnPixelsOfLitLayersInsideTheMarkedVolume)
{
    // Layer bit 0x4 enters the read mask but not the reference: 0x80 compared under 0x84 passes
    // only where the drawn bit is set and the excluded layer's bit is clear.
    const LightStencil plain = MakeLightStencil(0, 0x4, false);
    EXPECT_EQ(plain.ref, 0x80);
    EXPECT_EQ(plain.desc.readMask, 0x84);
    EXPECT_EQ(plain.desc.front.func, kCompareEqual);
    EXPECT_EQ(plain.desc.front.passOp, kStencilKeep);

    // Marking adds 0x10 to both reference and read mask. The write mask is 0x10 alone, so zeroing
    // clears the mark and leaves the drawn and layer bits intact.
    const LightStencil marked = MakeLightStencil(0, 0x4, true);
    EXPECT_EQ(marked.ref, 0x90);
    EXPECT_EQ(marked.desc.readMask, 0x94);
    EXPECT_EQ(marked.desc.writeMask, 0x10);
    EXPECT_EQ(marked.desc.front.passOp, kStencilZero);
    EXPECT_EQ(marked.desc.back.zFailOp, kStencilZero);

    // Bake kind 1 lights only the pixels of objects without static lightmaps.
    const LightStencil baked = MakeLightStencil(1, 0, false);
    EXPECT_EQ(baked.ref, 0xC0);
    EXPECT_EQ(baked.desc.readMask, 0xC0);
}

TEST(DeferredLights, QualityHardOnlyMakesSoftShadowsHardAndPointMeshFollowsScreenHeight)
{
    EXPECT_EQ(EffectiveShadowType(2, 1), 1);
    EXPECT_EQ(EffectiveShadowType(2, 2), 2);
    EXPECT_EQ(EffectiveShadowType(0, 1), 0);
    EXPECT_EQ(ChoosePointLightMesh(0.26f), DeferredLightMeshKind::Icosphere);
    EXPECT_EQ(ChoosePointLightMesh(0.25f), DeferredLightMeshKind::Icosahedron);
}

TEST(DeferredLights, OnlyTheFourLowestExcludedLayersGetStencilBits)
{
    LayerStencilMap layers;
    // Layers take bits from 3 downwards in ascending order, so the fifth excluded layer, 20, gets
    // -1.
    layers.Build((1u << 2) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 20));
    EXPECT_EQ(layers.count, 5);
    EXPECT_EQ(layers.bit[2], 3);
    EXPECT_EQ(layers.bit[5], 2);
    EXPECT_EQ(layers.bit[8], 1);
    EXPECT_EQ(layers.bit[9], 0);
    EXPECT_EQ(layers.bit[20], -1);
    EXPECT_EQ(layers.bit[0], -1);
    // A light excluding layers 5 and 20 tests only layer 5's bit: layer 20 stays lit.
    EXPECT_EQ(layers.ExcludedBits(~((1u << 5) | (1u << 20))), 4u);
    // A mask with every layer set excludes nothing, hence no bits.
    EXPECT_EQ(layers.ExcludedBits(0xFFFFFFFFu), 0u);
}

TEST(DeferredLights, ObjectsWriteTheirDrawnLightmapAndLayerStencilBits)
{
    LayerStencilMap layers;
    layers.Build(1u << 8);
    RenderNode node;
    node.layer = 8;
    node.lightmapIndex = 0xFFFF;
    // 0xC8 is 0x80 for drawn, 0x40 for no lightmap and 0x08 for layer 8, the sole mapped layer.
    // With 4 as the second argument the 0x40 bit is absent.
    EXPECT_EQ(GetObjectStencilRef(node, 1, layers), 0xC8u);
    EXPECT_EQ(GetObjectStencilRef(node, 4, layers), 0x88u);
    node.lightmapIndex = 3;
    node.layer = 0;
    EXPECT_EQ(GetObjectStencilRef(node, 0, layers), 0x80u);
}
