/*
 * Exercises light components and the reference-counted record behind them: clamping, copying when
 * shared, stored forms and their upgrades, halo and flare handles, the choice of the sun, and
 * animation. The fixture makes lights in two ways, on a game object that TearDown destroys, or
 * detached, in which case the test destroys the light itself. Several tests write to the record
 * directly and then call the step that derives or clamps values, because direct writes skip the
 * setters. Some also change managers or class registration that other tests share, and put them
 * back before they end.
 */
#include "Runtime/Camera/Lighting/Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Testing/Objects/NullAnimation.h"
#include "Runtime/Animation/Bindings/IAnimationBinding.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/FlareManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Lighting/HaloManager.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class LightTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
    }

    // The light belongs to its game object, which goes into m_Created, so tests must not destroy
    // it themselves.
    Light* MakeLight(const char* name, int32_t type = kLightPoint)
    {
        GameObject* gameObject = MakeGameObject(name);
        m_Created.push_back(gameObject);
        Light* light = static_cast<Light*>(AddComponentByType(*gameObject, &Light::s_TypeRecord, nullptr, nullptr));
        light->SetType(type);
        return light;
    }

    // No game object owns this light and TearDown does not know it, so the caller ends it with
    // DestroySingleObject.
    static Light* MakeDetachedLight()
    {
        Light* light = static_cast<Light*>(Object::Produce(&Light::s_TypeRecord, &Light::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        light->Reset();
        return light;
    }

    std::vector<GameObject*> m_Created;
};

// Puts the record's fields into one line of text so that a light and its reloaded copy can be
// compared as strings. A field left out here can be lost in a round trip unnoticed, and %g keeps
// six significant digits, so finer differences do not show. The arguments must stay in the order
// of the format.
std::string DescribeLight(Light& light)
{
    const SharedLightData& d = light.GetLightData();
    char text[512];
    snprintf(text, sizeof(text), "%d (%g %g %g %g) %g %g %g %g shadows %d %d %d %g %g %g %g halo %d bake %d %d %d %d %d mode %d mask %x map %d caster %d area %g %g bounce %g temp %g %d",
        d.type, d.color.r, d.color.g, d.color.b, d.color.a, d.intensity, d.range, d.spotAngle, d.cookieSize, d.shadows.type, d.shadows.resolution,
        d.shadows.customResolution, d.shadows.strength, d.shadows.bias, d.shadows.normalBias, d.shadows.nearPlane, d.drawHalo,
        d.bakingOutput.probeOcclusionLightIndex, d.bakingOutput.occlusionMaskChannel, d.bakingOutput.lightmapBakeMode.lightmapBakeType,
        d.bakingOutput.lightmapBakeMode.mixedLightingMode, d.bakingOutput.isBaked, d.renderMode, d.cullingMask, d.lightmapping, d.shadowCasterMode,
        d.areaSize.x, d.areaSize.y, d.bounceIntensity, d.colorTemperature, d.useColorTemperature);
    return text;
}
}

TEST_F(LightTest, SettersClampAsDocumented)
{
    Light* light = MakeLight("Spot", kLightSpot);
    light->SetSpotAngle(200.0f);
    EXPECT_EQ(179.0f, light->GetSpotAngle());
    light->SetSpotAngle(0.5f);
    EXPECT_EQ(1.0f, light->GetSpotAngle());
    light->SetCookieSize(-3.0f);
    EXPECT_EQ(0.0f, light->GetCookieSize());
    light->SetIntensity(-1.0f);
    EXPECT_EQ(0.0f, light->GetIntensity());
    light->SetRange(-2.0f);
    EXPECT_EQ(0.0f, light->GetRange());
    // The range is 0 by now, so 20 lies far beyond it; the limit is applied in CheckConsistency,
    // as the next test shows.
    light->SetShadowNearPlane(20.0f);
    EXPECT_EQ(20.0f, light->GetLightData().shadows.nearPlane) << "the near-plane setter alone does not clamp";
}

TEST_F(LightTest, CheckConsistencyClampsEveryField)
{
    struct Case
    {
        int32_t type;
        float range;
        float nearPlane;
        int32_t lightmapping;
        int32_t expectedType;
        float expectedNearPlane;
        int32_t expectedLightmapping;
    };
    // The near plane rows fit a lower limit of 0.1 or a hundredth of the range, whichever is
    // smaller, and an upper limit of the range itself: range 5 gives 0.05, range 50 gives 0.1, and
    // 20 at range 10 becomes 10. The last row shows the order of the steps: type 9 first becomes
    // an area light, and then its lightmapping 1 becomes 2.
    const Case cases[] = {
        { kLightPoint, 5.0f, 0.01f, 3, kLightPoint, 0.05f, 4 },
        { kLightPoint, 50.0f, 0.01f, 1, kLightPoint, 0.1f, 1 },
        { kLightSpot, 10.0f, 20.0f, 2, kLightSpot, 10.0f, 2 },
        { kLightArea, 10.0f, 0.2f, 4, kLightArea, 0.2f, 2 },
        { -4, 10.0f, 0.2f, 4, kLightSpot, 0.2f, 4 },
        { 9, 10.0f, 0.2f, 1, kLightArea, 0.2f, 2 },
    };
    Light* light = MakeDetachedLight();
    for (const Case& c : cases)
    {
        // Writing to the record skips the setters, so out-of-range values really reach
        // CheckConsistency.
        SharedLightData& data = light->GetWritableLightData();
        data.type = c.type;
        data.range = c.range;
        data.shadows.nearPlane = c.nearPlane;
        data.lightmapping = c.lightmapping;
        data.shadows.strength = 3.0f;
        data.shadows.bias = -1.0f;
        data.shadows.normalBias = 7.0f;
        data.areaSize = Vector2f(-1.0f, 2.0f);
        light->CheckConsistency();
        EXPECT_EQ(c.expectedType, data.type) << c.type;
        EXPECT_FLOAT_EQ(c.expectedNearPlane, data.shadows.nearPlane) << c.range << " " << c.nearPlane;
        EXPECT_EQ(c.expectedLightmapping, data.lightmapping) << c.lightmapping;
        EXPECT_EQ(1.0f, data.shadows.strength);
        EXPECT_EQ(0.0f, data.shadows.bias);
        EXPECT_EQ(3.0f, data.shadows.normalBias);
        EXPECT_EQ(0.0f, data.areaSize.x);
    }
    Object::DestroySingleObject(light);
}

TEST_F(LightTest, ARecordHeldByAJobIsCopiedAtTheNextSetter)
{
    Light* light = MakeLight("Held");
    SharedLightData* held = light->GetLightDataPtr();
    // Stands for the job's reference. With two holders the next setter must copy the record
    // instead of writing into it.
    held->Retain();
    light->SetIntensity(3.0f);
    EXPECT_NE(held, light->GetLightDataPtr());
    EXPECT_EQ(1.0f, held->intensity) << "the job's copy keeps the old value";
    EXPECT_EQ(3.0f, light->GetIntensity());
    EXPECT_EQ(1, light->GetLightDataPtr()->GetRefCount());
    // The light gave up its share of this record when it copied, so this drops the remaining
    // reference and held must not be used afterwards.
    held->Release();

    SharedLightData* own = light->GetLightDataPtr();
    light->SetIntensity(4.0f);
    EXPECT_EQ(own, light->GetLightDataPtr()) << "an unshared record is written in place";
}

TEST_F(LightTest, StoredFormRoundTripsAndUpgradesOlderVersions)
{
    auto make = [] { return MakeDetachedLight(); };
    Light* source = make();
    SharedLightData& data = source->GetWritableLightData();
    data.type = kLightSpot;
    data.color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    data.intensity = 0.5f;
    data.spotAngle = 40.0f;
    data.shadows.type = 2;
    data.shadows.nearPlane = 0.3f;
    data.drawHalo = 1;
    data.bakingOutput.lightmapBakeMode.lightmapBakeType = kLightBakeMixed;
    data.bakingOutput.isBaked = 1;
    data.cullingMask = 0x00F0u;
    data.areaSize = Vector2f(2.0f, 3.0f);
    data.colorTemperature = 4000.0f;
    data.useColorTemperature = 1;
    CheckObjectThroughEverySerializer(*source, make, DescribeLight);

    TypeTree tree;
    BuildTypeTree(*source, tree);
    EXPECT_EQ(8, tree.Root().GetNode().m_Version);
    EXPECT_STREQ("BitField", FindTypeTreeNode(tree, "m_CullingMask").Type());
    EXPECT_STREQ("PPtr<Flare>", FindTypeTreeNode(tree, "m_Flare").Type());

    struct Upgrade
    {
        int32_t colorSpace;
        float storedIntensity;
        float expected;
    };
    // The upgrade doubles the stored intensity and, in colour space 1, then converts it from
    // linear to gamma: 0.25 becomes 0.5 and then 0.7354. A stored 0.5 ends at 1.0 in both spaces,
    // because the conversion leaves 1 alone, so the last row is the one that shows the conversion.
    const Upgrade upgrades[] = { { 0, 0.5f, 1.0f }, { 1, 0.5f, 1.0f }, { 1, 0.25f, 0.7353569f } };
    for (const Upgrade& upgrade : upgrades)
    {
        ScopedPlayerSettings settings;
        settings.Get().m_ActiveColorSpace = upgrade.colorSpace;
        source->GetWritableLightData().intensity = upgrade.storedIntensity;
        const dynamic_array<uint8_t> oldBytes = WriteBinaryBytes(*source);
        // The bytes keep the current layout and just the version number in the tree is lowered,
        // which is enough to send the read through the upgrade steps.
        tree.GetNode(tree.Root()).m_Version = 5;
        Light* upgraded = make();
        ASSERT_TRUE(ReadConvertingBytes(*upgraded, oldBytes, tree));
        EXPECT_NEAR(upgrade.expected, upgraded->GetIntensity(), 1e-4f) << upgrade.colorSpace << " " << upgrade.storedIntensity;
        // The bytes carry the source's 4000, so reading 6570 shows that the upgrade replaced the
        // stored value.
        EXPECT_EQ(6570.0f, upgraded->GetLightData().colorTemperature) << "version 7 and older had no colour temperature";
        Object::DestroySingleObject(upgraded);
    }
    Object::DestroySingleObject(source);
}

TEST_F(LightTest, HaloAndFlareEntriesFollowTheLightsState)
{
    Light* light = MakeLight("Halo");
    light->SetDrawHalo(true);
    // A halo handle of 0 means no halo, while a flare handle uses -1 for none.
    const int32_t handle = light->GetHaloHandle();
    ASSERT_NE(0, handle);
    const HaloRecord* record = GetHaloManager().FindHalo(handle);
    ASSERT_NE(nullptr, record);
    EXPECT_FLOAT_EQ(0.5f * 10.0f, record->size) << "halo strength x range";

    light->SetEnabled(false);
    EXPECT_EQ(0, light->GetHaloHandle());
    EXPECT_EQ(-1, light->GetFlareHandle());
    EXPECT_EQ(nullptr, GetHaloManager().FindHalo(handle));
    EXPECT_FALSE(light->IsInList());

    light->SetEnabled(true);
    EXPECT_NE(0, light->GetHaloHandle());
    EXPECT_TRUE(light->IsInList());
    // The light's own ID names an object that exists but is no flare, so the handle must stay at
    // -1.
    light->SetFlare(light->GetInstanceID());
    light->Precalc();
    EXPECT_EQ(-1, light->GetFlareHandle()) << "no flare asset class is built in, so nothing resolves to a flare";
}

// The halo and flare managers come and go with the graphics-settings class hooks; a light that
// outlives them lets its handles go, and takes a new one from the next managers.
TEST_F(LightTest, HaloAndFlareManagersLiveBetweenTheGraphicsSettingsHooks)
{
    ASSERT_NE(nullptr, GetHaloManagerPtr()) << "made at start-up";
    ASSERT_NE(nullptr, GetFlareManagerPtr()) << "made at start-up";
    Light* light = MakeLight("Halo");
    light->SetDrawHalo(true);
    ASSERT_NE(0, light->GetHaloHandle());
    // Adds a slot so that the count of zero further down proves a new manager rather than an old
    // one that was empty all along.
    GetFlareManager().AddFlare();

    RenderManager::CleanupClass();
    EXPECT_EQ(nullptr, GetHaloManagerPtr());
    EXPECT_EQ(nullptr, GetFlareManagerPtr());
    // The light still holds a handle here while no halo manager exists; disabling must clear it
    // without needing one.
    light->SetEnabled(false);
    EXPECT_EQ(0, light->GetHaloHandle());

    RenderManager::InitializeClass();
    ASSERT_NE(nullptr, GetHaloManagerPtr());
    ASSERT_NE(nullptr, GetFlareManagerPtr());
    EXPECT_EQ(0u, GetHaloManager().GetHaloCount()) << "a fresh manager";
    EXPECT_EQ(0u, GetFlareManager().GetSlotCount()) << "a fresh manager";
    HaloManager* halos = GetHaloManagerPtr();
    RenderManager::InitializeClass();
    EXPECT_EQ(halos, GetHaloManagerPtr()) << "a second set-up keeps the managers";
    light->SetEnabled(true);
    const int32_t handle = light->GetHaloHandle();
    EXPECT_NE(nullptr, GetHaloManager().FindHalo(handle));
}

TEST_F(LightTest, MovingALightReachesItsRecordAfterSync)
{
    Light* light = MakeLight("Moving", kLightSpot);
    Transform* transform = light->GetGameObject().QueryTransform();
    transform->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The new position is passed to the record in this step, so the record is fetched after it.
    light->SyncTransformChanges();
    const SharedLightData& data = light->GetLightData();
    EXPECT_FLOAT_EQ(1.0f, data.shaderConstants.position.x);
    EXPECT_FLOAT_EQ(3.0f, data.shaderConstants.position.z);
    EXPECT_FLOAT_EQ(2.0f, data.localToWorld.Get(1, 3));
}

TEST_F(LightTest, SharedDataDerivesItsValues)
{
    Light* light = MakeDetachedLight();
    SharedLightData& data = light->GetWritableLightData();
    data.Reset();
    data.Precalc();
    // These are cot 15 and 1 / cos 15, from a default angle of 30 degrees. The area range fits
    // sqrt(1 / 0.005 - 1) / 2 at intensity 1.
    EXPECT_NEAR(3.7320509f, data.spotCotangent, 1e-5f);
    EXPECT_NEAR(1.0352762f, data.spotSecant, 1e-6f);
    EXPECT_NEAR(7.0533f, data.areaRange, 1e-3f);
    EXPECT_EQ(1.0f, data.shaderConstants.color.x);

    data.spotAngle = 90.0f;
    data.Precalc();
    EXPECT_NEAR(1.0f, data.spotCotangent, 1e-6f);
    EXPECT_NEAR(1.4142135f, data.spotSecant, 1e-6f);

    data.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    data.intensity = 2.0f;
    // With true the grey 0.5 is first made linear, about 0.2140, and then multiplied by the
    // intensity of 2; with false it is just 0.5 x 2.
    data.UpdateFinalColor(true);
    EXPECT_NEAR(0.4280f, data.finalColor.r, 1e-4f);
    data.UpdateFinalColor(false);
    EXPECT_EQ(1.0f, data.finalColor.r);

    // Below intensity 0.005 an area light reaches nowhere instead of producing a NaN.
    data.type = kLightArea;
    // Here 0.001 / 0.005 - 1 is -0.8, which has no real square root, so this case needs its own
    // answer of 0.
    data.intensity = 0.001f;
    data.Precalc();
    EXPECT_EQ(0.0f, data.areaRange);
    EXPECT_EQ(0.0f, data.shaderConstants.range);
    Object::DestroySingleObject(light);
}

TEST_F(LightTest, SunSearchPicksTheEarliestOfTheBrightest)
{
    Light* first = MakeLight("First", kLightDirectional);
    Light* second = MakeLight("Second", kLightDirectional);
    EXPECT_EQ(first, GetLightManager().FindMainLight(true));
    second->SetIntensity(2.0f);
    EXPECT_EQ(second, GetLightManager().FindMainLight(true));
    // Shadows lift the first light from 1 to 16, which beats the second light's 2.
    first->GetWritableLightData().shadows.type = 1;
    EXPECT_EQ(first, GetLightManager().FindMainLight(true)) << "shadows count 16 times";
    first->SetEnabled(false);
    second->GetWritableLightData().renderMode = kLightRenderModeNotImportant;
    EXPECT_EQ(nullptr, GetLightManager().FindMainLight(true)) << "a render-mode-2 light is never the sun";
}

TEST_F(LightTest, OldBakingFieldsAreReadIntoTheBakingOutput)
{
    auto make = [] { return MakeDetachedLight(); };
    Light* source = make();
    SharedLightData& data = source->GetWritableLightData();
    data.spotAngle = 40.0f;
    data.cookieSize = 5.0f;

    // Version 6 kept one bool, "m_ActuallyLightmapped", where the halo flag now is.
    data.drawHalo = 1;
    TypeTree tree;
    BuildTypeTree(*source, tree);
    // Renaming the nodes changes how the reader sees the bytes, not the bytes themselves. The halo
    // flag of 1 is then read as the old bool, and the baking output goes by a name the reader does
    // not look for, so it must be derived from that bool.
    tree.SetName(FindTypeTreeNode(tree, "m_DrawHalo"), "m_ActuallyLightmapped");
    tree.SetName(FindTypeTreeNode(tree, "m_BakingOutput"), "m_NotYetStored");
    tree.GetNode(tree.Root()).m_Version = 6;
    Light* lightmapped = make();
    ASSERT_TRUE(ReadConvertingBytes(*lightmapped, WriteBinaryBytes(*source), tree));
    const LightBakingOutput& baked = lightmapped->GetLightData().bakingOutput;
    EXPECT_EQ(kLightBakeBaked, baked.lightmapBakeMode.lightmapBakeType);
    EXPECT_EQ(1, baked.isBaked);
    EXPECT_EQ(-1, baked.probeOcclusionLightIndex);
    EXPECT_EQ(5.0f, lightmapped->GetCookieSize());

    // Lowering the version further brings in the older cookie rule: the stored 5 is ignored and
    // the result is 2 x 40, from the spot angle. The version 6 read above kept the 5.
    tree.GetNode(tree.Root()).m_Version = 2;
    Light* ancient = make();
    ASSERT_TRUE(ReadConvertingBytes(*ancient, WriteBinaryBytes(*source), tree));
    EXPECT_EQ(80.0f, ancient->GetCookieSize()) << "cookie size was twice the spot angle";

    // Baking output version 1 kept a mask where the probe index now is.
    struct Case
    {
        int32_t mask;
        int32_t bakeType;
        int32_t mixedMode;
        uint8_t isBaked;
    };
    // A mask other than 0 counts as baked. Bit 17 turns mask 1 from realtime into mixed mode 0,
    // while 4 and 8 give mixed modes 1 and 2. Rows that are not mixed still expect mode 2.
    const Case cases[] = {
        { 1, kLightBakeRealtime, 2, 1 },
        { 1 | (1 << 17), kLightBakeMixed, 0, 1 },
        { 2, kLightBakeBaked, 2, 1 },
        { 4, kLightBakeMixed, 1, 1 },
        { 8, kLightBakeMixed, 2, 1 },
        { 0, kLightBakeRealtime, 2, 0 },
    };
    // A fresh tree is needed because the first one has renamed nodes and root version 2; here just
    // the version of the nested baking output is lowered.
    TypeTree current;
    BuildTypeTree(*source, current);
    current.SetName(FindTypeTreeNode(current, "probeOcclusionLightIndex"), "lightmapBakeMask");
    current.GetNode(FindTypeTreeNode(current, "m_BakingOutput")).m_Version = 1;
    for (const Case& c : cases)
    {
        // The mask travels in the field that now holds the probe index, and the upgraded light
        // must have -1 there so that the mask is not taken for an index.
        data.bakingOutput.probeOcclusionLightIndex = c.mask;
        Light* upgraded = make();
        ASSERT_TRUE(ReadConvertingBytes(*upgraded, WriteBinaryBytes(*source), current));
        const LightBakingOutput& output = upgraded->GetLightData().bakingOutput;
        EXPECT_EQ(c.bakeType, output.lightmapBakeMode.lightmapBakeType) << c.mask;
        EXPECT_EQ(c.mixedMode, output.lightmapBakeMode.mixedLightingMode) << c.mask;
        EXPECT_EQ(c.isBaked, output.isBaked) << c.mask;
        EXPECT_EQ(-1, output.probeOcclusionLightIndex) << c.mask;
        Object::DestroySingleObject(upgraded);
    }
    for (Light* light : { source, lightmapped, ancient })
        Object::DestroySingleObject(light);
}

namespace
{
// Keeps the binding a class registers with the animation module.
class RecordingAnimation : public NullAnimation
{
public:
    void RegisterBindingInterface(const TypeRecord* type, int32_t bindingKind, IAnimationBinding* registered) override
    {
        EXPECT_EQ(&Light::s_TypeRecord, type);
        EXPECT_EQ(kLightBindingKind, bindingKind);
        binding = registered;
    }

    IAnimationBinding* binding = nullptr;
};

// Runs the class's clean-up and initialisation with the given animation module in place.
void ReinitializeLightClassWith(IAnimation* animation)
{
    // The order matters: the class registers its binding while it is initialised, so the module
    // has to be in place by then. It is removed right after, so the test's module is not left
    // installed.
    Light::CleanupClass();
    SetIAnimation(animation);
    Light::InitializeClass();
    SetIAnimation(nullptr);
}
}

TEST_F(LightTest, AnimationReachesTheLightsProperties)
{
    RecordingAnimation animation;
    ReinitializeLightClassWith(&animation);
    ASSERT_NE(nullptr, animation.binding);
    const IAnimationBinding& binding = *animation.binding;
    Light* light = MakeLight("Animated", kLightArea);
    // Goes through both steps of using the binding: the path becomes a generic binding, and that
    // becomes a bound value. The target object is filled in here, and the returned type tells
    // which kind of value was bound.
    const auto bind = [&](const char* path, BoundValue& bound) {
        GenericBinding generic;
        EXPECT_TRUE(binding.GenerateBinding(path, false, generic)) << path;
        const TypeRecord* type = binding.BindValue(*light, generic, bound);
        bound.targetObject = light;
        return type;
    };
    BoundValue halo, green, range;
    EXPECT_EQ(&PlainTypes::Bool, bind("m_DrawHalo", halo));
    binding.SetFloatValue(halo, 0.5f);
    EXPECT_TRUE(light->GetDrawHalo());
    EXPECT_EQ(1.0f, binding.GetFloatValue(halo));
    // A bool is driven by a float with a small threshold: 0.5 switches it on and reads back as 1,
    // but 0.0005 counts as off although it is not 0.
    binding.SetFloatValue(halo, 0.0005f);
    EXPECT_FALSE(light->GetDrawHalo());

    EXPECT_EQ(&PlainTypes::Float, bind("m_Color.g", green));
    binding.SetFloatValue(green, 0.25f);
    EXPECT_EQ(0.25f, light->GetColor().g);
    EXPECT_EQ(1.0f, light->GetColor().r);

    bind("m_Range", range);
    EXPECT_NEAR(7.0533f, binding.GetFloatValue(range), 1e-3f) << "an area light animates its area range";
    // Registers the class again without a module, before the animation object on the stack goes
    // away.
    ReinitializeLightClassWith(nullptr);
}

TEST_F(LightTest, SwitchingToLinearIntensityRecolorsEveryLight)
{
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> settings;
    Light* light = MakeLight("Grey");
    light->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    light->SetIntensity(2.0f);
    EXPECT_EQ(1.0f, light->GetLightData().finalColor.r);
    // No setter of the light runs after this, so the settings must make the light compute its
    // colour again: 0.2140 x 2 replaces 0.5 x 2.
    settings.Get().SetLightsUseLinearIntensity(true);
    EXPECT_NEAR(0.4280f, light->GetLightData().finalColor.r, 1e-4f);
}

TEST_F(LightTest, RenderSettingsWithoutASunTakeTheBrightestDirectionalLight)
{
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(&RenderSettings::s_TypeRecord, &RenderSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    EXPECT_EQ(nullptr, settings->GetSun());
    MakeLight("Point");
    Light* dim = MakeLight("Dim", kLightDirectional);
    Light* bright = MakeLight("Bright", kLightDirectional);
    bright->SetIntensity(3.0f);
    EXPECT_EQ(bright, settings->GetSun());
    // The dim light has a third of the bright one's intensity, so it wins here just by being
    // stored.
    settings->m_Sun = PPtr<Light>(dim->GetInstanceID());
    EXPECT_EQ(dim, settings->GetSun()) << "a stored sun that resolves wins";
    Object::DestroySingleObject(settings);
}
