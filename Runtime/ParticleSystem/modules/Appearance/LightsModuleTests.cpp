/*
 * Exercises the lights module from choosing lit particles to handing node copies to light culling,
 * together with its stored settings. The fixture marks particles as lit, Step makes and values
 * their nodes, and Offered then asks for them as a camera would. Counted references link these
 * calls: a culled-light record keeps its node in use until released, which decides whether the
 * next step can recycle that node. A step must therefore come before an offer, and records that
 * were offered have to be released.
 */
#include "Runtime/ParticleSystem/modules/Appearance/LightsModule.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Adds the default constructor that the module lacks because it needs a memory label. Transfer is
// forwarded unchanged, so the stored fields and the clamping on read are the module's own.
struct LightsNode
{
    LightsModule module { kMemParticles };
    static const char* GetTypeString() { return "LightsModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// A world-space system whose lights module copies a point light of range 10; particles are made
// lit or not by the test.
class LightsModuleTest : public ParticleModuleBindingTest
{
protected:
    void SetUp() override
    {
        ParticleModuleBindingTest::SetUp();
        m_System->GetMainSettings().moveWithTransform = kSimulationSpaceWorld;
        m_Template = MakeTemplate(kLightPoint);
        LightsModule& lights = Lights();
        lights.enabled = true;
        lights.light = m_Template;
        Particles().EnableLightBits();
    }
    void TearDown() override
    {
        // Nodes and the template reference are released while the light objects and the system
        // still exist; the objects go next and the base fixture last.
        Lights().Reset();
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object);
        ParticleModuleBindingTest::TearDown();
    }

    Light* MakeTemplate(int32_t type)
    {
        GameObject* object = CreateGameObject("Template", "Transform", nullptr);
        // TearDown destroys whatever is listed here, so a test that destroys a template itself
        // must also take it off the list.
        m_Objects.push_back(object);
        Light* light = static_cast<Light*>(AddComponentUnchecked(*object, &Light::s_TypeRecord));
        light->SetType(type);
        return light;
    }

    LightsModule& Lights() { return m_System->GetModules().lights; }
    ParticleArrays& Particles() { return m_System->GetParticles(); }

    // `count` particles, all lit, particle i at x = i.
    void MakeLitParticles(size_t count)
    {
        MakeTestParticles(Particles(), count);
        for (size_t index = 0; index < count; ++index)
        {
            // Setting the bit directly bypasses SelectParticles, whose default ratio of 0 would
            // light nothing. The x position later tells which particle a node or record came from.
            Particles().lightBits.Set(index, true);
            Particles().position[0][index] = float(index);
        }
    }

    // The pre-step pass, then the post-step update.
    void Step()
    {
        // The tests never call AcquireTemplateLight themselves; they rely on this call to pick up
        // a changed or vanished template, so it has to precede Update.
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, 0.02f);
        Lights().Update(*job, Particles(), m_System->GetModules());
        DestroyUpdateJobData(job);
    }

    // The point lights one camera that sees everything is offered.
    dynamic_array<CulledLightRecord> Offered(int32_t type = kLightPoint)
    {
        LightCullingCameraParams camera;
        LightCullingViewParams view;
        FillLightCullingViewParams(camera, view);
        dynamic_array<CulledLightRecord> records(kMemTempAlloc);
        int32_t added = 0;
        // Each appended record holds a counted reference to its node. A caller that receives any
        // must pass them to ReleaseRecords, or the nodes stay in use.
        Lights().AddVisibleLights(view, camera, records, added, type);
        EXPECT_EQ(int32_t(records.size()), added);
        return records;
    }

    static void ReleaseRecords(dynamic_array<CulledLightRecord>& records)
    {
        for (CulledLightRecord& record : records)
            record.light->Release();
        records.clear();
    }

    Light* m_Template = nullptr;
    std::vector<GameObject*> m_Objects;
};
}

TEST_F(LightsModuleTest, TheRatioPicksEvenlyOrAtRandom)
{
    struct Case { bool random; float ratio; std::vector<bool> lit; };
    // The even spread adds the ratio per particle and lights one when the sum reaches 1: 0.5 does
    // so at indices 1, 3 and 5, and 0.25 first at index 3, with the next due at index 7. The
    // random rows use only ratios 1 and 0, where the outcome doesn't depend on the numbers drawn.
    const Case cases[] = {
        { false, 0.5f, { false, true, false, true, false, true } },
        { false, 0.25f, { false, false, false, true, false, false } },
        { true, 1.0f, { true, true, true, true, true, true } },
        { true, 0.0f, { false, false, false, false, false, false } },
    };
    for (const Case& c : cases)
    {
        LightsModule& lights = Lights();
        // Starts the even sum over; otherwise a case would inherit a remainder, such as the 0.5
        // that ratio 0.25 leaves after six particles.
        lights.SeedRandom(5);
        lights.randomDistribution = c.random;
        lights.ratio = c.ratio;
        MakeTestParticles(Particles(), 6);
        lights.SelectParticles(Particles(), 0, 6);
        for (size_t index = 0; index < 6; ++index)
            EXPECT_EQ(c.lit[index], Particles().lightBits.Get(index)) << "ratio " << c.ratio << " particle " << index;
    }
}

TEST_F(LightsModuleTest, AtMostMaxLightsOfTheNewestNodesAreOffered)
{
    // Ten more than the default maxLights of 20, so the limit drops indices 0 to 9 and the offer
    // runs from 29 down to 10.
    MakeLitParticles(30);
    Step();
    ASSERT_EQ(30u, Lights().GetActiveNodeCount());
    dynamic_array<CulledLightRecord> records = Offered();
    ASSERT_EQ(20u, records.size());
    for (size_t index = 0; index < records.size(); ++index)
        EXPECT_FLOAT_EQ(float(29 - index), records[index].position.x);  // the highest particle indices
    EXPECT_TRUE(Offered(kLightSpot).empty());  // only the template's own type

    // Held by the camera, they stay in use over the next step; released, they are reused.
    const size_t pool = Lights().GetActiveNodeCount() + Lights().GetFreeNodeCount();
    // The 20 nodes held by records can't be recycled, but the other 10 can. The 30 lit particles
    // take those 10 and 20 newly made ones, giving 20 held plus 30 current, or 50 active.
    Step();
    EXPECT_EQ(50u, Lights().GetActiveNodeCount());
    ReleaseRecords(records);
    for (int frame = 0; frame < 3; ++frame)
    {
        Step();
        EXPECT_EQ(30u, Lights().GetActiveNodeCount());
    }
    EXPECT_EQ(pool + 20, Lights().GetActiveNodeCount() + Lights().GetFreeNodeCount());  // no node made after those

    // The limit applies to the offer alone: the 30 nodes are still active when nothing is handed
    // out.
    Lights().maxLights = 0;
    EXPECT_TRUE(Offered().empty());
}

TEST_F(LightsModuleTest, NodesTakeTheParticlesColourSizeAndAge)
{
    MakeLitParticles(1);
    // Alpha is the top byte and blue the next, so 0x80 gives an intensity of 128 / 255, about
    // 0.502, and red is 0.
    Particles().color[0] = 0x80FF0000u;  // blue, half alpha
    Particles().startSize[0][0] = 2.0f;
    Particles().invStartLifetime[0] = __builtin_huge_valf();  // start lifetime 0
    // Contradicts the zero lifetime on purpose: the infinite inverse lifetime must win and read
    // the curve at time 0, where it is 3. The range is then 10 * 2 * 3 = 60, whereas half way
    // along the falling curve it would be smaller.
    Particles().agePercent[0] = 50.0f;
    Lights().rangeCurve.Reset(kMinMaxCurveSingleCurve, 1.0f);
    AssignKeys(Lights().rangeCurve.GetMaxCurve(), { Keyframe(0.0f, 3.0f), Keyframe(1.0f, 0.0f) });
    // The keys were replaced directly on the curve, so its built form is made again and the
    // optimized flag takes the result.
    Lights().rangeCurve.SetOptimized(Lights().rangeCurve.BuildCurves());
    Step();
    ASSERT_EQ(1u, Lights().GetActiveNodeCount());
    const ParticleLightNode& node = Lights().GetActiveNode(0);
    EXPECT_NEAR(1.0f, node.color.b, 1e-6f);
    EXPECT_EQ(0.0f, node.color.r);
    EXPECT_NEAR(128.0f / 255.0f, node.intensity, 1e-6f);
    EXPECT_NEAR(10.0f * 2.0f * 3.0f, node.range, 1e-4f);  // the curve at age 0, the size 2
    EXPECT_EQ(kLightPoint, node.type);
}

TEST_F(LightsModuleTest, ASpotOnAParticleAtRestPointsAlongTheSystemsX)
{
    m_Template = MakeTemplate(kLightSpot);
    Lights().light = m_Template;
    // Replaces the fixture's world space, so that the system's own rotation decides where the spot
    // points.
    m_System->GetMainSettings().moveWithTransform = 0;
    // The system turned a quarter about y: its x lies along the world's z.
    const float half = std::sqrt(0.5f);
    Matrix4x4f& toWorld = m_System->GetState().m_EmitterMatrix;
    // The sine and cosine of 45 degrees, half the quarter turn, both equal the square root of 0.5.
    QuaternionToMatrix4x4(Quaternionf(0.0f, half, 0.0f, half), &toWorld);
    const Vector3f systemX = MultiplyVector3(toWorld, Vector3f(1.0f, 0.0f, 0.0f));
    ASSERT_NEAR(1.0f, std::fabs(systemX.z), 1e-5f);
    MakeLitParticles(1);
    Step();
    // Column 2 is the node's z axis, the direction a spot shines in.
    const Vector3f forward = GetMatrixColumn(Lights().GetActiveNode(0).localToWorld, 2);
    EXPECT_NEAR(0.0f, forward.x, 1e-5f);
    EXPECT_NEAR(systemX.z, forward.z, 1e-5f);
}

TEST_F(LightsModuleTest, AnotherTemplateReleasesEveryNode)
{
    MakeLitParticles(4);
    Step();
    EXPECT_EQ(4u, Lights().GetActiveNodeCount());
    Lights().light = MakeTemplate(kLightPoint);
    // With no particles left, the step makes no nodes for the new template, so a total of 0 shows
    // that the old ones were released and not just moved to the free list.
    Particles().Resize(0);
    Step();
    EXPECT_EQ(0u, Lights().GetActiveNodeCount() + Lights().GetFreeNodeCount());

    // A template that is gone makes and offers nothing.
    DestroyObjectImmediate(m_Objects.back());
    // Already destroyed above, so TearDown must not find it again.
    m_Objects.pop_back();
    MakeLitParticles(4);
    Step();
    EXPECT_EQ(nullptr, Lights().GetTemplate());
    EXPECT_EQ(0u, Lights().GetActiveNodeCount());
    EXPECT_TRUE(Offered().empty());
}

TEST_F(LightsModuleTest, StoppingAndClearingReleasesTheLightsOnlyOnceEmittingStopped)
{
    // The false pass runs first and leaves its four nodes in the pool. The second pass still
    // expects exactly four active, because the step recycles idle nodes before placing new ones.
    for (const bool stopEmitting : { false, true })
    {
        SCOPED_TRACE(stopEmitting);
        MakeLitParticles(4);
        Step();
        ASSERT_EQ(4u, Lights().GetActiveNodeCount());
        m_System->GetState().m_StopEmitting = stopEmitting;
        m_System->StopAndClear();
        EXPECT_EQ(0u, Particles().Count());
        EXPECT_EQ(stopEmitting ? 0u : 4u, Lights().GetActiveNodeCount() + Lights().GetFreeNodeCount());
        EXPECT_EQ(stopEmitting, Lights().GetTemplate() == nullptr);
    }
}

TEST(LightsModule, StoredValuesAreClamped)
{
    LightsNode stored;
    // Assigned straight to the fields, these skip the clamping that goes with a transfer: -3
    // becomes 0, 1.5 becomes 1 and the scalar -2 becomes 0.
    stored.module.maxLights = -3;
    stored.module.ratio = 1.5f;
    stored.module.rangeCurve.Reset(kMinMaxCurveScalar, -2.0f);
    LightsNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, WriteBinaryBytes(stored)));
    EXPECT_EQ(0, read.module.maxLights);
    EXPECT_EQ(1.0f, read.module.ratio);
    EXPECT_EQ(0.0f, read.module.rangeCurve.scalar);
    // The values are in range by now, so every serializer has to return them unchanged.
    CheckThroughEverySerializer(read, [](const LightsNode& a, const LightsNode& b) {
        EXPECT_EQ(a.module.maxLights, b.module.maxLights);
        EXPECT_EQ(a.module.randomDistribution, b.module.randomDistribution);
        EXPECT_EQ(a.module.ratio, b.module.ratio);
    });
}

TEST_F(LightsModuleTest, CamerasCullingTheirLightsGetTheNodesOfListedSystems)
{
    // A disabled light still serves as a template. Left enabled, it could be culled as a fourth
    // point light and upset the count of 3.
    m_Template->SetEnabled(false);  // only the particles' copies light the scene
    MakeLitParticles(3);
    m_System->GetState().m_PlayState = kPlaying;
    // Culling reaches the nodes through the callback, which visits playing systems that are
    // listed, so both this and the play state are needed.
    m_System->AddToManager();
    Step();
    LightCullingCameraParams camera;
    CulledLights culled;
    CullLights(camera, culled);
    EXPECT_EQ(3, culled.visiblePointCount);
    ASSERT_EQ(3u, culled.records.size());
    EXPECT_EQ(&Lights().GetActiveNode(0), culled.records[0].light);
    // Drops the references taken by culling before Reset releases the module's own.
    culled.Release();

    // Without a template the systems leave light culling alone.
    Lights().Reset();
    EXPECT_FALSE(GetLightCullingCallbacks().IsRegistered(AddParticleSystemLights));
    m_System->RemoveFromManager();
}
