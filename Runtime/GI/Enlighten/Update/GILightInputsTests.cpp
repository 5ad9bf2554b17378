/*
 * Checks which lights are collected, what changes a light's key, how colours and spot angles are
 * converted, and what a frame sends to the solver. The fixture owns a runtime manager and looks at
 * the results in the kit's worker. UpdateLights only queues commands, so tests reach the worker
 * through Worker or Sent, which flush the queue and wait first. Since a key follows from the
 * light's content, a test computes it again after each change to find the record.
 */
#include "Runtime/GI/Enlighten/Update/GILightInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/Enlighten/Update/LightSet.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Scene lights with real-time GI on and a manager of the test's own with a live kit.
class GILightInputsTest : public ::testing::Test
{
protected:
    GILightInputsTest()
    {
        // Made by the first test that needs it and left in place, so later fixtures find it and
        // skip this.
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        m_Manager = NewObjectWithLabel<EnlightenRuntimeManager>(kMemGI);
        m_Manager->SyncSceneGI(0, true, "");
    }
    ~GILightInputsTest() override
    {
        // This body runs before the members are destroyed, so the lights and then the manager go
        // while the scripting, graphics and lightmap scopes still stand.
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        DeleteObjectWithLabel(m_Manager, kMemGI);
    }

    Light* MakeLight(int32_t type, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = MakeGameObject("Light");
        // Recorded before the component is added, so the fixture destroys the object however the
        // test ends.
        m_Created.push_back(gameObject);
        Light* light = static_cast<Light*>(AddComponentByType(*gameObject, &Light::s_TypeRecord, nullptr, nullptr));
        light->SetType(type);
        gameObject->QueryTransform()->SetPosition(position);
        return light;
    }
    std::vector<Light*> Collected()
    {
        // Copied to a std::vector below so that EXPECT_EQ can compare content and order in one
        // step.
        dynamic_array<Light*> lights { kMemTempAlloc };
        CollectRealtimeGILights(lights);
        return std::vector<Light*>(lights.begin(), lights.end());
    }
    Enlighten::MultithreadCpuWorker& Worker()
    {
        // Without the wait the kit thread could still be working through the queue while the test
        // reads the worker.
        m_Manager->GetUpdateManager()->QueueFlushAndWait();
        return *m_Manager->GetUpdateManager()->GetWorker();
    }
    // Splits the key into two words just as QueueLightUpdate builds its guid; the result is null
    // when the solver has no light under that key.
    const Enlighten::LightRecord* Sent(const Hash128& key) { return Worker().FindLight({ key.hashData.u64[0], key.hashData.u64[1] }); }

    ScopedFixtureMonoManager m_Scripting;  // real-time GI on: the features support real-time lightmaps
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> m_Graphics;
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> m_Lightmaps;
    EnlightenRuntimeManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Created;
};
}

TEST_F(GILightInputsTest, OnlyLitRealtimeSceneLightsAreCollected)
{
    Light* unbaked = MakeLight(kLightPoint);
    Light* dark = MakeLight(kLightPoint);
    dark->SetIntensity(0.0f);
    Light* bakedRealtime = MakeLight(kLightSpot);
    // Marked as baked with the bake type left at its default; such a light is still expected to
    // count as real time.
    bakedRealtime->GetWritableLightData().bakingOutput.isBaked = 1;
    Light* baked = MakeLight(kLightPoint);
    baked->GetWritableLightData().bakingOutput.isBaked = 1;
    baked->GetWritableLightData().bakingOutput.lightmapBakeMode.lightmapBakeType = kLightBakeBaked;
    // Enabled and left at its default intensity, so its type is what keeps it out.
    Light* area = MakeLight(kLightArea);
    Light* disabled = MakeLight(kLightPoint);
    disabled->SetEnabled(false);
    (void)area;
    // The comparison covers order too: the light manager's order is expected to match that of
    // creation here.
    EXPECT_EQ(Collected(), (std::vector<Light*> { unbaked, bakedRealtime }));
}

TEST_F(GILightInputsTest, KeysFollowWhatTheSolverSees)
{
    Light* sun = MakeLight(kLightDirectional);
    Light* point = MakeLight(kLightPoint);
    Light* twin = MakeLight(kLightPoint);
    // These keys are taken before any change and serve as the baselines for the whole test.
    const Hash128 sunKey = ComputeGILightKey(*sun);
    const Hash128 pointKey = ComputeGILightKey(*point);
    EXPECT_EQ(ComputeGILightKey(*twin), pointKey) << "identical lights share one key";

    sun->GetGameObject().QueryTransform()->SetPosition(Vector3f(5, 1, 2));
    EXPECT_EQ(ComputeGILightKey(*sun), sunKey) << "a directional light does not hash its position";
    point->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 1, 0));
    EXPECT_NE(ComputeGILightKey(*point), pointKey);
    // The point light has moved by now, but pointKey still holds the key both lights had at first,
    // so the mixed mode alone makes the difference.
    twin->GetWritableLightData().bakingOutput.lightmapBakeMode.mixedLightingMode = 0;
    EXPECT_NE(ComputeGILightKey(*twin), pointKey) << "the mixed lighting mode is part of the key";
    // A quarter turn about Y. It changes the rotation part of the matrix, which is hashed even for
    // a directional light.
    sun->GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    EXPECT_NE(ComputeGILightKey(*sun), sunKey);
}

TEST_F(GILightInputsTest, SpotAnglesAndColourRules)
{
    Light* spot = MakeLight(kLightSpot);
    spot->SetSpotAngle(90.0f);
    // Half of 90 degrees has a tangent of 1, which leaves 2 atan(0.71875), about 1.2464 radians or
    // 71.4 degrees.
    EXPECT_NEAR(ComputeSpotInnerAngle(spot->GetLightData()), 2.0f * std::atan(0.71875f), 1e-6f);
    EXPECT_NEAR(ComputeSpotInnerAngle(spot->GetLightData()), 1.2464f, 1e-4f);
    EXPECT_EQ(ComputeSpotInnerAngle(MakeLight(kLightPoint)->GetLightData()), 0.0f);

    // Gamma rule: each of red, green and blue linearised after colour x intensity x bounce.
    Light* light = MakeLight(kLightPoint);
    // Green above 1 shows that the gamma rule does not clamp: 2 to the power 2.2 is about 4.595.
    light->SetColor(ColorRGBAf(1.0f, 2.0f, 0.5f, 1.0f));
    light->SetIntensity(1.0f);
    const ColorRGBAf gamma = ComputeGILightColor(light->GetLightData());
    EXPECT_EQ(gamma.r, 1.0f);
    EXPECT_NEAR(gamma.g, std::pow(2.0f, 2.2f), 1e-4f);
    EXPECT_NEAR(gamma.g, 4.595f, 1e-3f);
    EXPECT_EQ(gamma.a, 1.0f);
    light->GetWritableLightData().bounceIntensity = 2.0f;
    // Alpha is 1 x intensity 1 x bounce 2 = 2; converted like the other channels it would be about
    // 4.595.
    EXPECT_EQ(ComputeGILightColor(light->GetLightData()).a, 2.0f) << "alpha is scaled but not converted";

    // Linear rule: the final colour times the bounce.
    m_Graphics.Get().SetLightsUseLinearIntensity(true);
    SharedLightData& data = light->GetWritableLightData();
    // Written straight into the shared data. With the bounce still at 2, red becomes 0.25 x 2 =
    // 0.5 and blue 1 x 2 = 2, whatever the light's own colour.
    data.finalColor = ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f);
    const ColorRGBAf linear = ComputeGILightColor(data);
    EXPECT_EQ(linear.r, 0.5f);
    EXPECT_EQ(linear.b, 2.0f);
}

TEST_F(GILightInputsTest, TheFalloffTableIsSharedWithLightsAndEndsAtOne)
{
    VorelInputLightFalloffTable* table = GetFalloffTable(*m_Manager);
    ASSERT_NE(table, nullptr);
    // The second call must return the stored table, not build another.
    EXPECT_EQ(GetFalloffTable(*m_Manager), table);
    float engine[16];
    FillLightFalloffTable(engine);
    EXPECT_EQ(table->values[0], 0.0f);
    EXPECT_EQ(table->values[1], 0.0f);
    // Samples up to 14 come from the engine's curve. Sample 15 is not copied from it and keeps the
    // kit's end value, checked below.
    for (int32_t i = 2; i < 15; ++i)
        EXPECT_EQ(table->values[i], engine[i]) << i;
    EXPECT_EQ(table->values[15], 1.0f);
    EXPECT_NE(MakeLight(kLightPoint)->GetLightData().falloffTable, nullptr) << "lights made while the runtime exists hold the running table";
}

TEST_F(GILightInputsTest, TheFrameSendsOnlyWhatChanged)
{
    Light* point = MakeLight(kLightPoint, Vector3f(0, 2, 0));
    point->SetRange(4.0f);
    Light* spot = MakeLight(kLightSpot);
    spot->SetSpotAngle(90.0f);
    Light* area = MakeLight(kLightArea);
    // Even with the baked mark cleared, the area light must stay out of the light set.
    area->GetWritableLightData().bakingOutput.isBaked = 0;
    (void)area;
    m_Manager->UpdateLights();
    EXPECT_EQ(m_Manager->GetLightSet().GetEntries().size(), 2u) << "area lights are baked in effect";
    EXPECT_EQ(Worker().GetLightCount(), 2);
    const Hash128 pointKey = ComputeGILightKey(*point);
    const Enlighten::LightRecord* sent = Sent(pointKey);
    ASSERT_NE(sent, nullptr);
    ASSERT_EQ(sent->kind, Enlighten::kLightPoint);
    EXPECT_EQ(sent->point.position[1], 2.0f);
    EXPECT_EQ(sent->point.range, 4.0f);
    // Compares addresses: the record points at the light's table and holds no copy of the samples.
    EXPECT_EQ(sent->point.falloffTable, point->GetLightData().falloffTable->values);
    const Enlighten::LightRecord* cone = Sent(ComputeGILightKey(*spot));
    ASSERT_NE(cone, nullptr);
    // The record holds the full cone in radians, so 90 degrees is pi / 2; the inner cone is
    // narrower, about 1.2464.
    EXPECT_FLOAT_EQ(cone->spot.coneAngle, 3.1415927f / 2.0f);
    EXPECT_NEAR(cone->spot.innerConeAngle, 1.2464f, 1e-4f);

    // Unchanged: nothing queued at all (counted once the kit thread runs the queue).
    m_Manager->GetUpdateManager()->RunUpdateStep();
    // Taken after a flush, so the commands of the first update are already counted. The flushes
    // that Worker makes must not raise the count themselves, or the check below would fail.
    const uint64_t committed = Worker().GetCommandQueue().GetCommittedCount();
    m_Manager->UpdateLights();
    EXPECT_EQ(Worker().GetCommandQueue().GetCommittedCount(), committed);

    // Moved: the old key leaves and the new one arrives in the same frame.
    point->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 3, 0));
    m_Manager->UpdateLights();
    // The position is part of a point light's key, so the record under the old key has to be gone.
    EXPECT_EQ(Sent(pointKey), nullptr);
    ASSERT_NE(Sent(ComputeGILightKey(*point)), nullptr);
    EXPECT_EQ(Sent(ComputeGILightKey(*point))->point.position[1], 3.0f);
    // Still two: the point light under its new key and the untouched spot light.
    EXPECT_EQ(Worker().GetLightCount(), 2);
    // One removal and one addition for the moved light; the unchanged spot light adds no command.
    EXPECT_EQ(Worker().GetCommandQueue().GetCommittedCount(), committed + 2);
}

TEST_F(GILightInputsTest, AZeroBounceLightIsTrackedButNotSent)
{
    Light* light = MakeLight(kLightPoint);
    // Collection looks at the intensity and not at the bounce, so the light gets an entry, while
    // QueueLightUpdate returns before sending it.
    light->GetWritableLightData().bounceIntensity = 0.0f;
    m_Manager->UpdateLights();
    ASSERT_EQ(m_Manager->GetLightSet().GetEntries().size(), 1u);
    EXPECT_EQ(Worker().GetLightCount(), 0);
    // The bounce is hashed, so raising it to 1.5 gives a new key, and that makes the next update
    // send the light for the first time.
    const Hash128 dark = ComputeGILightKey(*light);
    light->GetWritableLightData().bounceIntensity = 1.5f;
    m_Manager->UpdateLights();
    // Still one entry, because the new key replaces the old one.
    ASSERT_EQ(m_Manager->GetLightSet().GetEntries().size(), 1u);
    EXPECT_NE(m_Manager->GetLightSet().GetEntries()[0].key, dark);
    EXPECT_NE(Sent(ComputeGILightKey(*light)), nullptr);
    EXPECT_EQ(Worker().GetLightCount(), 1);

    // Gone from the scene: its key is removed from the solver.
    light->SetEnabled(false);
    // A disabled light is no longer collected, so the update finds its key in the set without a
    // light behind it.
    m_Manager->UpdateLights();
    EXPECT_TRUE(m_Manager->GetLightSet().GetEntries().empty());
    EXPECT_EQ(Worker().GetLightCount(), 0);
}
