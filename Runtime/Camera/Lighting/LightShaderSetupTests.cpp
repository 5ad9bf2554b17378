/*
 * Checks the code that turns culled lights into shader constants, keywords and scissor rectangles,
 * largely against numbers worked out by hand. The node tests collect lights in NodeLights, whose
 * Build runs BuildNodeLightSetup and hands back a view into the helper's own buffer. The other
 * tests call the setup functions directly and read back a property sheet, a keyword set, a table
 * or a null device. Lights are reference counted, so a test that makes one by hand also releases
 * it at its end.
 */
#include "Runtime/Camera/Lighting/LightShaderSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
int32_t Id(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// A missing property is recorded as a failure but yields a zero vector, so the calling test goes
// on and reports its other checks too.
Vector4f ReadVector(const ShaderPropertySheet& sheet, const char* name)
{
    Vector4f value(0.0f, 0.0f, 0.0f, 0.0f);
    const int32_t offset = sheet.FindVectorProperty(Id(name));
    EXPECT_GE(offset, 0) << name;
    if (offset >= 0)
        memcpy(&value, sheet.GetValueBuffer() + offset, sizeof(value));
    return value;
}

// Culled point lights of render mode 0 owned by the test, listed with falling weights.
class NodeLights
{
public:
    ~NodeLights()
    {
        lights.Release();
        for (SharedLightData* data : m_Data)
            data->Release();
    }

    SharedLightData& Add(int32_t type, int32_t renderMode = kLightRenderModeAuto)
    {
        SharedLightData* data = NewObjectWithLabel<SharedLightData>(kMemTempAlloc, kMemTempAlloc);
        data->Reset();
        data->type = type;
        data->renderMode = renderMode;
        data->Precalc();
        m_Data.push_back(data);
        CulledLightRecord record;
        data->Retain();
        record.light = data;
        record.type = type;
        record.renderMode = renderMode;
        record.cullingMask = data->cullingMask;
        lights.records.push_back(record);
        // The entry's index equals the record's, since both are appended together, and the weights
        // run 100, 90, 80 and so on, which puts the strongest light first.
        entries.push_back({ static_cast<int32_t>(entries.size()), 100.0f - 10.0f * static_cast<float>(entries.size()) });
        return *data;
    }

    // The result points into m_Buffer, which the next call clears and refills, so read what you
    // need from one result before building again.
    const NodeLightSetup& Build(uint32_t flags, int32_t pixelLimit)
    {
        NodeLightSettings settings;
        settings.flags = flags;
        settings.pixelLightLimit = pixelLimit;
        settings.bounds = &m_Bounds;
        m_Buffer.clear();
        const size_t offset = BuildNodeLightSetup(entries.data(), static_cast<int32_t>(entries.size()), false, lights, settings, m_Buffer);
        return *reinterpret_cast<const NodeLightSetup*>(m_Buffer.data() + offset);
    }

    CulledLights lights;
    std::vector<NodeLightEntry> entries;

private:
    std::vector<SharedLightData*> m_Data;
    dynamic_array<uint8_t, 16> m_Buffer {kMemTempAlloc};
    AABB m_Bounds {Vector3f(0.0f, 0.0f, 5.0f), Vector3f(1.0f, 1.0f, 1.0f)};
};
}

TEST(LightShaderSetup, FalloffAttenuationFollowsItsCurve)
{
    // Up to 0.64 the numbers fit 1 / (1 + 25x), so 0.5 gives 1 / 13.5 = 0.0741. From there the
    // curve fades to 0 at 1: 0.82 is halfway and gives half of 1 / 21.5, which is 0.0233.
    const float cases[][2] = { { 0.0f, 1.0f }, { 0.5f, 0.0740741f }, { 0.64f, 0.0588235f }, { 0.82f, 0.0232558f }, { 1.2f, 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR(c[1], LightFalloffAttenuation(c[0]), 1e-6f) << c[0];
}

TEST(LightShaderSetup, ANodeSplitsItsLightsByImportanceAndLightmapping)
{
    struct Case
    {
        uint32_t flags;
        int32_t pixel;
        int32_t vertex;
    };
    // With three equal lights and a limit of 1, the first row gives one pixel light and two vertex
    // lights. Without additive passes the pixel light joins the vertex lights, and a lightmapped
    // node keeps the pixel light but gets no vertex lights.
    const Case cases[] = {
        { 0, 1, 2 },
        { kNodeNoAdditivePass, 0, 3 },
        { kNodeLightmapped, 1, 0 },
    };
    NodeLights node;
    for (int i = 0; i < 3; ++i)
        node.Add(kLightPoint);
    for (const Case& c : cases)
    {
        const NodeLightSetup& setup = node.Build(c.flags, 1);
        EXPECT_EQ(c.pixel, setup.pixelLightCount) << c.flags;
        EXPECT_EQ(c.vertex, setup.vertexLightCount) << c.flags;
        EXPECT_EQ(nullptr, setup.mainLight);
    }
}

TEST(LightShaderSetup, AFifthUnimportantLightGoesToTheSphericalHarmonics)
{
    NodeLights node;
    for (int i = 0; i < 4; ++i)
        node.Add(kLightPoint, kLightRenderModeNotImportant);
    // A pixel limit of 4 would have room for these lights, so their render mode is what makes them
    // vertex lights.
    const NodeLightSetup& four = node.Build(0, 4);
    EXPECT_EQ(4, four.vertexLightCount);
    EXPECT_EQ(0.0f, four.sh[0].w) << "four vertex lights leave the SH empty";

    node.Add(kLightPoint, kLightRenderModeNotImportant);
    const NodeLightSetup& five = node.Build(0, 4);
    EXPECT_EQ(4, five.vertexLightCount);
    EXPECT_NE(0.0f, five.sh[0].w) << "the fifth is folded into the SH";
}

TEST(LightShaderSetup, AVertexLitSpotLightHasItsConeTerms)
{
    SharedLightData* spot = NewObjectWithLabel<SharedLightData>(kMemTempAlloc, kMemTempAlloc);
    spot->Reset();
    spot->type = kLightSpot;
    spot->spotAngle = 60.0f;
    spot->Precalc();
    ShaderPropertySheet sheet;
    ShaderKeywordSet keywords;
    const SharedLightData* lights[] = { spot };
    const Vector4f colors[] = { Vector4f(1.0f, 1.0f, 1.0f, 1.0f) };
    SetVertexLightConstants(1, lights, colors, keywords, sheet, Matrix4x4f::identity);
    // Half of the 60 degree angle gives x = cos 30 = 0.8660. y is 1 / (cos 15 - cos 30) = 1 /
    // 0.0999, and z fits 25 / range squared at a range of 10.
    const Vector4f attenuation = ReadVector(sheet, "vorel_LightAtten0");
    EXPECT_NEAR(0.8660254f, attenuation.x, 1e-6f);
    EXPECT_NEAR(10.00997f, attenuation.y, 1e-3f);
    EXPECT_NEAR(0.25f, attenuation.z, 1e-6f);
    EXPECT_EQ(1.0f, ReadVector(sheet, "vorel_VertexLightParams").x);
    EXPECT_EQ(1.0f, ReadVector(sheet, "vorel_LightPosition3").z) << "unused slots point along z";
    EXPECT_TRUE(keywords.IsEnabled(kShaderKeywordSpot));
    spot->Release();
}

TEST(LightShaderSetup, APointLightsCookieSelectsItsKeywordAndTexture)
{
    SharedLightData* point = NewObjectWithLabel<SharedLightData>(kMemTempAlloc, kMemTempAlloc);
    point->Reset();
    point->Precalc();
    TextureBindInfo cookie, spotCookie, attenuation;
    // The three textures have different IDs, so a wrong choice shows which one was bound instead.
    cookie.texture.m_ID = 11;
    cookie.dimension = 4;
    spotCookie.texture.m_ID = 22;
    attenuation.texture.m_ID = 33;
    attenuation.dimension = 2;
    const int32_t texture = Id("_LightTexture0");

    for (const bool hasCookie : { true, false })
    {
        point->hasCookie = hasCookie ? 1 : 0;
        ShaderPropertySheet sheet;
        ShaderKeywordSet keywords;
        // Starts with a stale spot keyword, to prove that setting the type clears it rather than
        // just adding the new one.
        keywords.Enable(kShaderKeywordSpot);
        SetLightTypeKeywords(*point, keywords);
        SetLightColorAndCookie(*point, sheet, cookie, spotCookie, attenuation, 0.5f);
        EXPECT_EQ(hasCookie, keywords.IsEnabled(kShaderKeywordPointCookie));
        EXPECT_EQ(!hasCookie, keywords.IsEnabled(kShaderKeywordPoint));
        EXPECT_FALSE(keywords.IsEnabled(kShaderKeywordSpot));
        const int32_t index = sheet.FindPropertyIndex(texture, kShaderPropertyTexture);
        ASSERT_GE(index, 0);
        EXPECT_EQ(hasCookie ? 11 : 33, sheet.GetTextureRecordAt(index).textureID);
        EXPECT_FLOAT_EQ(0.5f, ReadVector(sheet, "_LightColor0").x) << "colour times fade";
    }
    point->Release();
}

TEST(LightShaderSetup, TheFalloffTableSamplesTheCurveAtItsFixedDistances)
{
    float table[16];
    FillLightFalloffTable(table);
    EXPECT_EQ(0.0f, table[0]);
    EXPECT_EQ(0.0f, table[1]);
    EXPECT_EQ(0.0f, table[15]);
    // Higher entries sample nearer distances: entry 2 reads the curve at about 0.464, entry 14 at
    // 1 / 196, where it is still about 0.887.
    EXPECT_NEAR(LightFalloffAttenuation(1.0f / 2.1538461f), table[2], 1e-7f);
    EXPECT_NEAR(1.0f / (1.0f + 25.0f / 196.0f), table[14], 1e-6f);
}

TEST(LightShaderSetup, ALightScissorsToItsRectangleAndTheCameraGetsItsOwnBack)
{
    GfxDeviceNull device;
    const float rects[2][4] = { { 0.25f, 0.5f, 0.5f, 0.25f }, { 0.0f, 0.0f, 0.0f, 0.0f } };
    SetLightScissor(rects, false, RectInt(10, 20, 200, 100), true, device);
    EXPECT_TRUE(device.IsScissorEnabled());
    const RectInt rect = device.GetScissorRect();
    // x is 10 + 0.25 x 200 and y is 20 + 0.5 x 100; the size is 0.5 x 200 by 0.25 x 100.
    EXPECT_EQ(60, rect.x);
    EXPECT_EQ(70, rect.y);
    EXPECT_EQ(100, rect.width);
    EXPECT_EQ(25, rect.height);

    // A camera without a scissor of its own gets it switched off; otherwise its rectangle is put
    // back.
    RestoreScissor(false, RectInt(), device);
    EXPECT_FALSE(device.IsScissorEnabled());
    RestoreScissor(true, RectInt(1, 2, 3, 4), device);
    EXPECT_EQ(3, device.GetScissorRect().width);
}
