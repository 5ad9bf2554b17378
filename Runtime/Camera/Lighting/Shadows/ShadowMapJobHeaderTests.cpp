/*
 * Runs the set-up job directly on the calling thread, without scheduling it, and inspects what it
 * wrote into the header. The fixture supplies a camera, a light and two shaders, one with a shadow
 * pass and one without. MakeHeader builds a header for a light type, the test adds nodes to the
 * header's own caster queue, and the test's final Release destroys the header.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMapJobHeader.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Testing/Rendering/RenderPassTestScene.h"
#include "Runtime/Testing/Rendering/ShadowTestScene.h"

namespace
{
// The shadow test camera and light (a camera looking down -z with shadows to 30, a light shining
// straight down).
class ShadowSetupJobRunTest : public RenderPassTest
{
protected:
    void SetUp() override
    {
        RenderPassTest::SetUp();
        // Without a device the light and shaders stay null, which is why TearDown checks the light
        // first.
        if (m_Device == nullptr)
            return;
        m_CullInfo = MakeShadowTestCullInfo();
        m_Light = NewShadowTestLight();
        m_Caster = MakeShader({"FORWARDBASE", "SHADOWCASTER"}, "Opaque");
        m_LitOnly = MakeShader({"FORWARDBASE"}, "Opaque");
    }

    void TearDown() override
    {
        if (m_Light != nullptr)
            m_Light->Release();
        RenderPassTest::TearDown();
    }

    // Changes the type of the shared test light, so a header made earlier would see the new type
    // if its job ran afterwards. The caller owns the one reference to the returned header.
    ShadowMapJobHeader* MakeHeader(int32_t lightType)
    {
        m_Light->type = lightType;
        ShadowMapJobHeader* header = NewObjectWithLabel<ShadowMapJobHeader>(kMemTempJobAlloc, kMemTempJobAlloc, *m_Light, &m_Receivers, m_CullInfo);
        header->width = header->height = 1024;
        header->splits = ComputeShadowCascadeSplits(lightType, m_CullInfo, QualitySetting(), false);
        return header;
    }

    CameraShadowCullInfo m_CullInfo;
    MinMaxAABB m_Receivers {Vector3f(-20.0f, -1.0f, -30.0f), Vector3f(20.0f, 1.0f, 0.0f)};
    SharedLightData* m_Light = nullptr;
    Shader* m_Caster = nullptr;
    Shader* m_LitOnly = nullptr;
};

TEST_F(ShadowSetupJobRunTest, DirectionalLightGetsItsCastersPassesAndAFittedCascade)
{
    ShadowMapJobHeader* header = MakeHeader(kLightDirectional);
    AddNode(header->casterNodes, -5.0f, {{m_Caster, -1}});
    AddNode(header->casterNodes, -6.0f, {{m_LitOnly, -1}});
    RunShadowSetupJob(*header);
    // The light shines straight down, so its forward axis is -y.
    EXPECT_EQ(header->direction, Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(header->position, Vector3f(0.0f, 5.0f, -10.0f));
    ASSERT_EQ(header->casters.size(), 1u);
    EXPECT_EQ(header->casters[0].cascadeMask, 1u);
    EXPECT_EQ(header->passes.size(), 1u);
    // The lit-only node at -6 is left out; the caster at -5 alone gives the edge -5 - 0.5.
    EXPECT_EQ(header->casterBoundsUsed.m_Min.z, -5.5f);
    ASSERT_EQ(header->tiles[0].rendered, 1);
    // The caster's centre falls inside the map.
    const Matrix4x4f& m = header->worldToShadow[0];
    // The centre is (0, 0, -5), so columns 2 and 3 alone contribute. No division by w is needed,
    // as the directional projection is orthographic.
    const float u = m.Get(0, 0) * 0.0f + m.Get(0, 1) * 0.0f + m.Get(0, 2) * -5.0f + m.Get(0, 3);
    const float v = m.Get(1, 0) * 0.0f + m.Get(1, 1) * 0.0f + m.Get(1, 2) * -5.0f + m.Get(1, 3);
    EXPECT_GT(u, 0.0f);
    EXPECT_LT(u, 1.0f);
    EXPECT_GT(v, 0.0f);
    EXPECT_LT(v, 1.0f);
    EXPECT_EQ(header->GetRefCount(), 1);
    header->Release();
    // Destroying the header dropped its reference to the light, which leaves the fixture's own.
    EXPECT_EQ(m_Light->GetRefCount(), 1);
}

TEST_F(ShadowSetupJobRunTest, ADegenerateCascadeIsNotRendered)
{
    // Splits that give the cascade no depth: nothing to fit, and no broken matrix.
    ShadowMapJobHeader* header = MakeHeader(kLightDirectional);
    header->splits = ShadowCascadeSplits();
    AddNode(header->casterNodes, -5.0f, {{m_Caster, -1}});
    RunShadowSetupJob(*header);
    // The caster was found, but the tile could not be fitted, so the nowhere matrix written
    // beforehand stays.
    EXPECT_EQ(header->tiles[0].rendered, 0);
    EXPECT_EQ(header->worldToShadow[0].Get(0, 0), 0.0f);
    EXPECT_EQ(header->worldToShadow[0].Get(3, 3), 1.0f);
    header->Release();
}

TEST_F(ShadowSetupJobRunTest, WithoutCastersEveryCascadeMapsNowhere)
{
    // Covers both light types that fit matrices in the job; each has to stop before fitting when
    // the caster list is empty.
    for (int32_t type : {kLightDirectional, kLightSpot})
    {
        ShadowMapJobHeader* header = MakeHeader(type);
        AddNode(header->casterNodes, -6.0f, {{m_LitOnly, -1}});
        RunShadowSetupJob(*header);
        EXPECT_TRUE(header->casters.empty());
        EXPECT_EQ(header->tiles[0].rendered, 0);
        for (const Matrix4x4f& matrix : header->worldToShadow)
        {
            // The nowhere matrix has no x scale and keeps w at 1, so it can be told from a fitted
            // matrix by these two elements.
            EXPECT_EQ(matrix.Get(0, 0), 0.0f);
            EXPECT_EQ(matrix.Get(3, 3), 1.0f);
        }
        header->Release();
    }
}

TEST_F(ShadowSetupJobRunTest, SpotLightGetsOneMatrixAlongItsAxis)
{
    ShadowMapJobHeader* header = MakeHeader(kLightSpot);
    // The job reads the light when it runs, so values set after MakeHeader still take effect.
    m_Light->range = 20.0f;
    m_Light->spotCotangent = 1.0f;
    AddNode(header->casterNodes, -10.0f, {{m_Caster, -1}});
    RunShadowSetupJob(*header);
    ASSERT_EQ(header->tiles[0].rendered, 1);
    EXPECT_EQ(header->range, 20.0f);
    // The point under the light lands in the middle of the map.
    const Matrix4x4f& m = header->worldToShadow[0];
    // The light stands at (0, 5, -10) and points down, so this point lies 5 units along its axis.
    const Vector3f below(0.0f, 0.0f, -10.0f);
    // A spot projection is a perspective one, so u has to be divided by w, unlike in the
    // directional test.
    const float w = m.Get(3, 0) * below.x + m.Get(3, 1) * below.y + m.Get(3, 2) * below.z + m.Get(3, 3);
    const float u = (m.Get(0, 0) * below.x + m.Get(0, 1) * below.y + m.Get(0, 2) * below.z + m.Get(0, 3)) / w;
    EXPECT_NEAR(u, 0.5f, 1e-4f);
    header->Release();
}
}
