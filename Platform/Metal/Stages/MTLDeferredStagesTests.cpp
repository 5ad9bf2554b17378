#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/Metal/Stages/MTLGameStages.h"
#include "Platform/Metal/Stages/MTLStageMaths.h"

using namespace mtlstage;

// The screen-space shadows rebuild the point each pixel sees from the stored reversed depth as it
// is (the camera's _ZBufferParams describe it), read where the quad's bottom-up texture
// coordinate lies in the top-down depth texture: of a camera (near 1, far 100) seeing 10 units
// ahead at the top of the screen and 50 at the bottom, only the bottom lies past the caster the
// map holds at 30 units and is lit.
TEST(MTLDeferredStages, ScreenSpaceShadowsRebuildThePointFromTheStoredDepthWhereThePixelLies)
{
    MTLRegisterGameStages();
    const auto fragment = MTLSoftwareStages::FindFragment("screenSpaceShadowsFragment");
    ASSERT_NE(fragment, nullptr);
    struct Globals
    {
        float4 _ZBufferParams;
        float4x4 vorel_CameraToWorld;
        float4x4 vorel_WorldToShadow[4];
        float4 _LightSplitsNear, _LightSplitsFar;
        float4 vorel_ShadowSplitSpheres[4];
        float4 vorel_ShadowSplitSqRadii, vorel_ShadowFadeCenterAndType, _LightShadowData;
    };
    const float nearPlane = 1.0f, farPlane = 100.0f, k = farPlane / nearPlane;
    Globals globals = {};
    globals._ZBufferParams = { k - 1.0f, 1.0f, (k - 1.0f) / farPlane, 1.0f / farPlane };
    globals.vorel_CameraToWorld = { { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } };
    // The first cascade alone, mapping a point to the map's centre at depth z / 100.
    globals.vorel_WorldToShadow[0] = { { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0.01f, 0 }, { 0.5f, 0.5f, 0, 1 } } };
    globals._LightSplitsNear = { 0.0f, 1e6f, 1e6f, 1e6f };
    globals._LightSplitsFar = { 1e6f, 1e6f, 1e6f, 1e6f };
    MTLSoftwareStageResources resources;
    resources.buffers[0] = std::make_shared<MTLBuffer>(nullptr, sizeof(globals), 0);
    std::memcpy(resources.buffers[0]->Contents(), &globals, sizeof(globals));
    // Stored reversed depth of view depth z: 1 / ((k - 1) d + 1) = z / far.
    const auto stored = [&](float z) { return (farPlane / z - 1.0f) / (k - 1.0f); };
    const float depths[2] = { stored(10.0f), stored(50.0f) };
    resources.textures[0] = std::make_shared<MTLTexture>(MTLTextureDescriptor::Texture2D(MTLPixelFormatDepth32Float, 1, 2));
    resources.textures[0]->ReplaceRegion(0, 0, 1, 2, depths, 4);
    const float caster = 0.3f;
    resources.textures[1] = std::make_shared<MTLTexture>(MTLTextureDescriptor::Texture2D(MTLPixelFormatDepth32Float, 1, 1));
    resources.textures[1]->ReplaceRegion(0, 0, 1, 1, &caster, 4);

    for (const float v : { 0.25f, 0.75f })
    {
        // TEXCOORD0, then TEXCOORD1: the ray to the far plane straight ahead; the stage reads
        // its varyings' tail padding too, as the rasteriser hands it over.
        const float varyings[8] = { 0.5f, v, 0.0f, 0.0f, farPlane };
        MTLSoftwareFragmentIn in = {};
        in.varyings = varyings;
        in.resources = &resources;
        MTLSoftwareFragmentOut out = {};
        ASSERT_TRUE((*fragment)(in, out));
        EXPECT_NEAR(out.colors[0][0], v < 0.5f ? 1.0f : 0.0f, 1e-5f) << v;
    }
}
