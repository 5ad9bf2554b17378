/*
 * Checks the parts of the meta pass that need no graphics device: dilation and downsampling of
 * small hand-made images, the failure of an albedo render without a device, and the draw list of a
 * statically batched renderer. The images are row-major with four channels per texel, and alpha
 * decides whether a texel counts as covered. Expected values are worked out by hand, so a change
 * of rounding or weighting shows up here.
 */
#include "Runtime/GI/Enlighten/Update/MetaPass.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/Enlighten/Data/ChartMap.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace
{
typedef std::vector<uint8_t> Texels;

// Alpha 0 in each texel is what makes dilation treat the image as empty until Put covers some of
// it.
Texels Uncovered(int32_t count)
{
    return Texels(size_t(count) * 4, 0);
}

void Put(Texels& image, int32_t width, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* texel = &image[(size_t(y) * size_t(width) + size_t(x)) * 4];
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

const uint8_t* At(const Texels& image, int32_t width, int32_t x, int32_t y)
{
    return &image[(size_t(y) * size_t(width) + size_t(x)) * 4];
}
}

TEST(MetaPassPostProcess, ADownsampleAveragesEachTwoByTwoBlockTruncated)
{
    // 4 x 2 into 2 x 1: every texel covered, so dilation keeps them.
    Texels image = Uncovered(8);
    const uint8_t values[8] = { 10, 11, 12, 13, 200, 201, 202, 250 };
    for (int32_t i = 0; i < 8; ++i)
        Put(image, 4, i % 4, i / 4, values[i], 0, 0, 255);
    // Filled with 0xee so that bytes the call fails to write stand out.
    Texels output(8, 0xee);
    PostProcessRGBA32(image.data(), 4, 2, 1, 1, output.data(), nullptr);
    // The sum is 422, and 422 / 4 = 105.5 is cut to 105; the second block gives 477 / 4 = 119.25,
    // so 119.
    EXPECT_EQ(output[0], (10 + 11 + 200 + 201) >> 2);
    EXPECT_EQ(output[4], (12 + 13 + 202 + 250) >> 2);
    EXPECT_EQ(output[3], 255);
}

TEST(MetaPassPostProcess, DilationFillsUncoveredTexelsFromCoveredNeighbours)
{
    // 3 x 3: the centre column covered; a corner averages its four-texel neighbourhood.
    Texels image = Uncovered(9);
    Put(image, 3, 1, 0, 255, 0, 0, 255);
    Put(image, 3, 1, 1, 0, 255, 0, 255);
    Put(image, 3, 1, 2, 0, 0, 255, 128);
    Texels once(36);
    PostProcessRGBA32(image.data(), 3, 3, 0, 1, once.data(), nullptr);
    const uint8_t* corner = At(once, 3, 0, 0);
    EXPECT_EQ(corner[0], 127);  // trunc(255 x 1 / 2)
    EXPECT_EQ(corner[1], 127);
    EXPECT_EQ(corner[2], 0);
    EXPECT_EQ(corner[3], 255);
    // Weighted by alpha: (0, 255 a1, 255 a2) over a1 + a2 with a1 = 1, a2 = 128 / 255.
    const uint8_t* lower = At(once, 3, 0, 2);
    // The covered neighbours are green at alpha 1 and blue at alpha 0.502. Green becomes 255 /
    // 1.502, cut to 169, and alpha is the plain mean of the two, 191.5 cut to 191.
    EXPECT_EQ(lower[1], uint8_t(255.0f * (1.0f / (1.0f + 128.0f / 255.0f))));
    EXPECT_EQ(lower[3], uint8_t(255.0f * (1.0f + 128.0f / 255.0f) / 2.0f));
    EXPECT_EQ(At(once, 3, 1, 1)[1], 255) << "covered texels stay";

    // A texel with no covered neighbour keeps what the destination held: 0 after the first pass.
    Texels lonely = Uncovered(25);
    Put(lonely, 5, 0, 0, 9, 9, 9, 255);
    Texels out(100, 0xee);
    PostProcessRGBA32(lonely.data(), 5, 5, 0, 1, out.data(), nullptr);
    // The far corner touches no covered texel, while (1, 1) touches (0, 0) diagonally and takes
    // its value.
    EXPECT_EQ(At(out, 5, 4, 4)[3], 0);
    EXPECT_EQ(At(out, 5, 1, 1)[0], 9);
}

TEST(MetaPassPostProcess, AChartMapKeepsDilationInsideEachChart)
{
    Texels image = Uncovered(4);
    Put(image, 2, 0, 0, 200, 0, 0, 255);
    // Row by row, this makes the left column chart 1 and the right column chart 2, so the covered
    // texel may spread down but not sideways.
    uint32_t ids[4] = { 1, 2, 1, 2 };
    ChartMap charts;
    charts.width = 2;
    charts.height = 2;
    charts.values = ids;
    Texels out(16);
    PostProcessRGBA32(image.data(), 2, 2, 0, 1, out.data(), &charts);
    EXPECT_EQ(At(out, 2, 0, 1)[0], 200) << "same chart";
    EXPECT_EQ(At(out, 2, 1, 0)[3], 0) << "another chart only: left unwritten";
    EXPECT_EQ(At(out, 2, 1, 1)[3], 0);

    // A map of another size is not used: dilation runs unrestricted and reads nothing past it.
    charts.width = 1;
    PostProcessRGBA32(image.data(), 2, 2, 0, 1, out.data(), &charts);
    EXPECT_EQ(At(out, 2, 1, 0)[0], 200);
}

TEST(MetaPassPostProcess, HalfFloatEmissionAveragesInFloat)
{
    std::vector<uint16_t> image(16, 0);
    const float values[4] = { 1.0f, 2.0f, 0.5f, 0.25f };
    for (int32_t i = 0; i < 4; ++i)
    {
        image[size_t(i) * 4] = FloatToHalf(values[i]);
        image[size_t(i) * 4 + 3] = FloatToHalf(1.0f);
    }
    std::vector<uint16_t> out(4);
    PostProcessRGBAHalf(image.data(), 2, 2, 1, 1, out.data(), nullptr);
    // (1 + 2 + 0.5 + 0.25) / 4 = 0.9375, which a half float holds exactly, so no tolerance is
    // needed.
    EXPECT_EQ(HalfToFloat(out[0]), 0.9375f);
    EXPECT_EQ(HalfToFloat(out[3]), 1.0f);
}

TEST(MetaPassPostProcess, AlbedoWithoutAGraphicsDeviceFails)
{
    LogRecorder log;
    uint8_t output[16];
    // The missing device is reported even with no entries to draw, and exactly once.
    EXPECT_FALSE(RenderAlbedo(4, 4, nullptr, 0, output, 1, 1, nullptr));
    EXPECT_EQ(log.WithPrefix("Error: Global Illumination requires a graphics device to render albedo.").size(), 1u);
}

TEST(MetaPassDrawList, AStaticallyBatchedRendererRepeatsItsLastSubmesh)
{
    GameObject* gameObject = MakeGameObject("Batched");
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(*gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    renderer->SetMaterialCount(3);
    dynamic_array<MetaDrawItem> items { kMemTempAlloc };
    BuildMetaPassDrawList(*renderer, items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].subMesh, 2);
    EXPECT_EQ(items[2].material, nullptr);
    // The batch covers submeshes 4 and 5; slot 2 would be submesh 6, so it repeats 5.
    renderer->SetStaticBatchInfo(4, 2);
    BuildMetaPassDrawList(*renderer, items);
    ASSERT_EQ(items.size(), 3u) << "refilled, not appended";
    EXPECT_EQ(items[0].subMesh, 4);
    EXPECT_EQ(items[1].subMesh, 5);
    EXPECT_EQ(items[2].subMesh, 5);
    DestroyObjectImmediate(gameObject);
}
