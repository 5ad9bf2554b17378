/*
 * Exercises how the lightmap tables of several loaded scenes are merged into one current settings
 * object, and how the result reaches renderers, shaders, files and real-time GI. A scoped manager
 * puts a current settings object in its slot, and a helper scene supplies settings of its own plus
 * one lit renderer. The tests then call the static load, unload and active-scene hooks in the
 * order a scene manager would, and compare table sizes and renderer indices. A second fixture
 * brings up a null graphics device so that keywords and bound texture IDs can be read back. Global
 * state, such as the manager slot, the GI interface and the GI output format, is put back by the
 * test that replaces it.
 */
#include "Runtime/Camera/Settings/LightmapSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/NullEnlighten.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// Creates the object through its type record, with T as both the requested and the produced type,
// which is why the unchecked cast holds. Defaults are not applied here, so a caller that depends
// on them calls Reset, and the caller also destroys the object.
template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// The entries are default-initialised and name no textures. That is enough for the merging tests,
// which look at counts and index arithmetic.
dynamic_array<LightmapData> EmptyLightmaps(size_t count)
{
    dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
    lightmaps.resize_initialized(count);
    return lightmaps;
}

// One loaded scene as the scene manager would hand it to the lighting hooks: its own lightmap
// settings and one root with a renderer.
struct TestScene
{
    // Passing `existing` lets the scene use the settings already in the manager slot, as the first
    // loaded scene does. Without it the scene makes its own, which the load hook then has to
    // merge. In both cases the table is replaced by `lightmapCount` empty entries.
    TestScene(int32_t handle, size_t lightmapCount, uint16_t rendererIndex, LightmapSettings* existing = nullptr)
        : ownsSettings(existing == nullptr)
    {
        scene.handle = handle;
        settings = existing != nullptr ? existing : Produce<LightmapSettings>();
        if (ownsSettings)
            settings->Reset();
        settings->SetLightmaps(EmptyLightmaps(lightmapCount));
        // managerIDs starts at the occlusion culling slot, so the slot number is made relative to
        // that one. The hooks receive a scene and find its settings through this ID.
        scene.managerIDs[kLightmapSettingsSlot - kOcclusionCullingSettingsSlot] = settings->GetInstanceID();
        root = CreateGameObject("Lit", "MeshRenderer", nullptr);
        VorelScene::AddRoot(scene, *root->QueryTransform());
        renderer = static_cast<Renderer*>(root->QueryComponentByType(&Renderer::s_TypeRecord));
        // This index is local to the scene's own table, as baked, before a load hook has shifted
        // it.
        renderer->m_LightmapIndex = rendererIndex;
    }
    ~TestScene()
    {
        // An entry under this handle may point at the settings destroyed below, so it has to go
        // first.
        if (SceneLightingRegistry* registry = GetSceneLightingRegistry())
            registry->Unregister(scene.handle);
        DestroyRenderer();
        scene.DetachRoots();
        // Borrowed settings belong to the fixture's scoped manager; destroying them here would
        // free them twice.
        if (ownsSettings)
            Object::DestroySingleObject(settings);
    }
    // As an unload does before it reports the scene.
    void DestroyRenderer()
    {
        // A test may call this early to imitate an unload, and the destructor calls it again. The
        // null root makes the second call do nothing.
        if (root == nullptr)
            return;
        // The scene lets go of its roots before the object dies, so it does not keep a link to a
        // destroyed transform.
        scene.DetachRoots();
        DestroyObjectImmediate(root);
        root = nullptr;
        renderer = nullptr;
    }

    VorelScene scene;
    // True when the constructor produced the settings, and so the destructor has to destroy them.
    bool ownsSettings;
    LightmapSettings* settings = nullptr;
    GameObject* root = nullptr;
    Renderer* renderer = nullptr;
};

// Googletest builds a new fixture for each test, so every test here starts with a fresh settings
// object in the lightmap settings slot, and no merged table carries over from the test before.
class LightmapSettingsTest : public ::testing::Test
{
protected:
    LightmapSettings& Current() { return m_Current.Get(); }

    ScopedManager<LightmapSettings, kLightmapSettingsSlot> m_Current;
};
}

// Fills the table to exactly 65533 entries, which is still accepted, and then asks for one more.
// The refusal must be complete: the size stays at 65533 and scene 8 gets no range. With that limit
// the highest valid index is 65532 (0xFFFC), so 0xFFFE and 0xFFFF can never be real entries and
// are free to mean "none".
TEST_F(LightmapSettingsTest, AppendingStopsAtTheLightmapLimitWithAnError)
{
    EXPECT_TRUE(Current().AppendLightmaps(7, EmptyLightmaps(kMaxLightmapCount)));
    EXPECT_EQ(Current().GetLightmaps().size(), size_t(kMaxLightmapCount));
    EXPECT_EQ(Current().GetSharedData().m_LightmapTextures.size(), size_t(kMaxLightmapCount));

    ConsoleCapture console;
    EXPECT_FALSE(Current().AppendLightmaps(8, EmptyLightmaps(1)));
    EXPECT_TRUE(console.Contains("Can't append 1 lightmaps, since that would exceed the 65533 lightmaps limit. ")) << console.Text();
    EXPECT_EQ(Current().GetLightmaps().size(), size_t(kMaxLightmapCount));
    // An assertion rather than an expectation, because the next line indexes the first range.
    ASSERT_EQ(Current().GetLightmapRanges().size(), 1u);
    EXPECT_EQ(Current().GetLightmapRanges()[0].sceneHandle, 7);
}

// With threshold 3 and shift 3, index 2 stays and 3 becomes 6. 0xFFFD still counts as an index:
// 65533 + 3 = 65536, which wraps to 0 in 16 bits. 0xFFFE and 0xFFFF are left alone, since shifting
// them would turn "no lightmap" into a valid index.
TEST_F(LightmapSettingsTest, ShiftsMoveOnlyIndicesFromTheThresholdUpAndNeverTheNoneValues)
{
    struct Case
    {
        uint16_t before;
        uint16_t after;
    };
    const Case cases[] = { { 0, 0 }, { 2, 2 }, { 3, 6 }, { 0xFFFD, 0 }, { 0xFFFE, 0xFFFE }, { 0xFFFF, 0xFFFF } };
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    for (const Case& c : cases)
    {
        Renderer* renderer = Produce<MeshRenderer>();
        renderer->m_LightmapIndex = c.before;
        // Both indices get the same value, so a shift applied to the wrong one shows up in the
        // comparison below.
        renderer->m_LightmapIndexDynamic = c.before;
        renderers.push_back(renderer);
    }
    // The first pair acts on the baked indices and the second on the real-time ones; a pair of
    // zeros changes nothing.
    ShiftRendererLightmapIndices(renderers, { 3, 3 }, { 0, 0 });
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        EXPECT_EQ(renderers[i]->m_LightmapIndex, cases[i].after) << cases[i].before;
        EXPECT_EQ(renderers[i]->m_LightmapIndexDynamic, cases[i].before) << "no real-time shift";
    }
    for (Renderer* renderer : renderers)
        Object::DestroySingleObject(renderer);
}

// The merged table holds entries 0-1 for the first scene, 2-4 for the second and 5-6 for the
// third. Local index 1 of the second scene thus becomes 1 + 2 = 3, and local index 0 of the third
// becomes 0 + 5 = 5.
TEST_F(LightmapSettingsTest, AdditiveScenesShiftTheirRenderersAndUnloadingTheMiddleOneMovesTheLastBack)
{
    // This scene shares the current settings, so its two lightmaps are already at the start of the
    // table and its renderer needs no shift.
    TestScene first(101, 2, 1, &Current());
    LightmapSettings::OnSceneLoaded(&first.scene, kLoadSceneSingle);
    TestScene second(102, 3, 1);
    LightmapSettings::OnSceneLoaded(&second.scene, kLoadSceneAdditive);
    TestScene third(103, 2, 0);
    LightmapSettings::OnSceneLoaded(&third.scene, kLoadSceneAdditive);

    EXPECT_EQ(Current().GetLightmaps().size(), 7u);
    EXPECT_EQ(first.renderer->m_LightmapIndex, 1);
    EXPECT_EQ(second.renderer->m_LightmapIndex, 3);
    EXPECT_EQ(third.renderer->m_LightmapIndex, 5);

    second.DestroyRenderer();
    LightmapSettings::OnSceneUnloaded(&second.scene);
    // The second scene's three entries leave the middle of the table, 7 - 3 = 4. Indices above the
    // gap drop by three, so the third renderer goes from 5 to 2, while the first one lies below
    // the gap and keeps its value.
    EXPECT_EQ(Current().GetLightmaps().size(), 4u);
    EXPECT_EQ(first.renderer->m_LightmapIndex, 1);
    EXPECT_EQ(third.renderer->m_LightmapIndex, 2);

    // The last-loaded scene leaves no renderer behind it to move.
    third.DestroyRenderer();
    LightmapSettings::OnSceneUnloaded(&third.scene);
    EXPECT_EQ(Current().GetLightmaps().size(), 2u);
    EXPECT_EQ(first.renderer->m_LightmapIndex, 1);
}

// The table has 65532 entries and the scene brings two, which would make 65534, one over the
// limit. Leaving the renderer at its local index 1 would show a lightmap of scene 1, so the hook
// sets it to 0xFFFF instead.
TEST_F(LightmapSettingsTest, ARefusedSceneLosesItsBakedLightmapsInsteadOfPointingPastTheTable)
{
    ASSERT_TRUE(Current().AppendLightmaps(1, EmptyLightmaps(kMaxLightmapCount - 1)));
    TestScene loaded(202, 2, 1);
    // Marks the renderer as having no real-time lightmap, so the baked index is the one under
    // test.
    loaded.renderer->m_LightmapIndexDynamic = 0xFFFF;
    ConsoleCapture console;
    LightmapSettings::OnSceneLoaded(&loaded.scene, kLoadSceneAdditive);
    EXPECT_TRUE(console.Contains("Can't append 2 lightmaps")) << console.Text();
    EXPECT_EQ(loaded.renderer->m_LightmapIndex, 0xFFFF);
    EXPECT_EQ(Current().GetLightmaps().size(), size_t(kMaxLightmapCount - 1));
}

TEST_F(LightmapSettingsTest, AnAdditiveLoadWithoutCurrentSettingsIsReportedAndLeavesTheRenderers)
{
    // The slot is emptied by hand and refilled before the fixture's scoped manager is torn down,
    // so the fixture finds its own object there again.
    Object* saved = GetManagerFromContext(kLightmapSettingsSlot);
    SetManagerInContext(kLightmapSettingsSlot, nullptr);
    TestScene loaded(303, 2, 1);
    ConsoleCapture console;
    LightmapSettings::OnSceneLoaded(&loaded.scene, kLoadSceneAdditive);
    // The renderer is still alive here, so the last expectation also covers the unload: without
    // current settings neither hook may touch its index.
    LightmapSettings::OnSceneUnloaded(&loaded.scene);
    SetManagerInContext(kLightmapSettingsSlot, saved);
    EXPECT_TRUE(console.Contains("No current lightmap settings")) << console.Text();
    EXPECT_EQ(loaded.renderer->m_LightmapIndex, 1);
}

// After the switch the next scene's own single lightmap has given way to the three merged ones and
// their range, because renderers of the loaded scenes index into that merged table. The mode is a
// setting of the scene itself and stays as it was set.
TEST_F(LightmapSettingsTest, MakingAnotherSceneActiveCarriesTheMergedLightmapsButNotTheMode)
{
    TestScene previous(401, 0, 0);
    previous.settings->SetLightmaps(EmptyLightmaps(3));
    // Records the whole table as one range owned by scene 401; this is the single range expected
    // in the next scene's settings afterwards.
    previous.settings->InitializeSceneRanges(401);
    TestScene next(402, 1, 0);
    next.settings->SetLightmapsMode(kLightmapsModeNonDirectional);
    LightmapSettings::OnActiveSceneChanged(&previous.scene, &next.scene);
    EXPECT_EQ(next.settings->GetLightmaps().size(), 3u);
    EXPECT_EQ(next.settings->GetLightmapRanges().size(), 1u);
    EXPECT_EQ(next.settings->GetLightmapsMode(), kLightmapsModeNonDirectional);
}

// Covers copy-on-write: while somebody else holds a reference, a setter must work on a new copy.
// The holder keeps reading the directional mode it acquired, and the settings object moves on to
// different shared data.
TEST_F(LightmapSettingsTest, SharedDataIsCopiedBeforeAChangeWhileARenderHoldsIt)
{
    SharedLightmapSettingsData* held = Current().AcquireSharedData();
    Current().SetLightmapsMode(kLightmapsModeNonDirectional);
    EXPECT_EQ(held->m_LightmapsMode, kLightmapsModeDirectional);
    EXPECT_EQ(Current().GetLightmapsMode(), kLightmapsModeNonDirectional);
    EXPECT_NE(held, &Current().GetSharedData());
    // Pairs with AcquireSharedData; the settings object has switched to its copy, so this
    // reference must be given back here.
    held->Release();
}

namespace
{
// The stored form of version 8, which kept the shadow-mask mode as an integer and allowed
// lightmaps modes above 1.
struct OldLightmapSettings
{
    EnlightenSceneMapping m_EnlightenSceneMapping;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps { kMemTempAlloc };
    // Above the range of current modes; the reader is expected to turn it into the directional
    // mode.
    int32_t m_LightmapsMode = 3;
    GISettings m_GISettings;
    int32_t m_ShadowMaskMode = 2;
    // When false, the field is left out of both the type tree and the bytes, which imitates a file
    // that never stored it.
    bool withShadowMaskMode = true;

    // The old layout presents itself under the real class name, so its type tree describes a
    // LightmapSettings object.
    static const char* GetTypeString() { return "LightmapSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version recorded in the type tree is what lets the reader see that the data needs
        // converting.
        transfer.SetVersion(8);
        transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
        transfer.Transfer(m_LightProbes, "m_LightProbes");
        transfer.Transfer(m_Lightmaps, "m_Lightmaps");
        transfer.Align();
        transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
        transfer.Align();
        transfer.Transfer(m_GISettings, "m_GISettings");
        if (withShadowMaskMode)
            transfer.Transfer(m_ShadowMaskMode, "m_ShadowMaskMode");
    }
};
}

TEST_F(LightmapSettingsTest, OldFilesReadTheirShadowMaskModeAndLightmapsMode)
{
    // A stored shadow-mask mode of 2 must come out as true, and a file without the field as false.
    // The stored lightmaps mode of 3 must become directional in both passes.
    for (const bool withMode : { true, false })
    {
        OldLightmapSettings old;
        old.withShadowMaskMode = withMode;
        TypeTree tree;
        // The tree and the bytes come from the same Transfer method with the same flag, so they
        // agree on whether the shadow-mask field is present.
        BuildTypeTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
        LightmapSettings* read = Produce<LightmapSettings>();
        read->Reset();
        EXPECT_TRUE(ReadConvertingBytes(*read, bytes, tree));
        EXPECT_EQ(read->m_UseShadowmask, withMode) << withMode;
        EXPECT_EQ(read->GetLightmapsMode(), kLightmapsModeDirectional);
        Object::DestroySingleObject(read);
    }
}

// A round trip through the data builder's writer and the persistent manager's reader, so both must
// agree on the layout, including the nested GI mapping arrays.
TEST_F(LightmapSettingsTest, SettingsFromTheDataBuilderReadBackWithTheirMapping)
{
    LightmapSettings* written = Produce<LightmapSettings>();
    written->Reset();
    written->SetLightmapsMode(kLightmapsModeNonDirectional);
    written->m_UseShadowmask = false;
    written->SetLightmaps(EmptyLightmaps(2));
    EnlightenSceneMapping& mapping = written->GetEnlightenSceneMapping();
    mapping.m_Renderers.resize_initialized(2);
    // Values go into the second elements because those read back correctly only if the first
    // element was read at its full size.
    mapping.m_Renderers[1].systemId = 1;
    mapping.m_Systems.resize_initialized(2);
    mapping.m_Systems[1].rendererIndex = 1;
    mapping.m_Systems[1].rendererSize = 1;
    mapping.m_SystemAtlases.resize_initialized(1);
    GISettings gi;
    gi.m_IndirectOutputScale = 0.25f;
    written->SetGISettings(gi);

    TemporaryFolder folder;
    const std::string path = folder.Child("lighting.assets");
    SerializedFileWriter writer;
    writer.AddObject(1, *written);
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    // Destroyed before the read, so the values checked below can only come from the file. The
    // local ID 1 given to the writer is the one looked up next.
    Object::DestroySingleObject(written);
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1);
    LightmapSettings* read = dynamic_cast<LightmapSettings*>(GetPersistentManager().ReadObject(id));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLightmapsMode(), kLightmapsModeNonDirectional);
    EXPECT_FALSE(read->m_UseShadowmask);
    EXPECT_EQ(read->GetLightmaps().size(), 2u);
    // The shared texture list has to be filled during loading too, one entry for each lightmap,
    // since that is what rendering uses.
    EXPECT_EQ(read->GetSharedData().m_LightmapTextures.size(), 2u);
    EXPECT_FLOAT_EQ(read->GetGISettings().m_IndirectOutputScale, 0.25f);
    EXPECT_EQ(read->GetEnlightenSceneMapping().GetSystemCount(), 2);
    EXPECT_EQ(read->GetEnlightenSceneMapping().m_Systems[1].rendererIndex, 1u);
    Object::DestroySingleObject(read);
    // The stream is unloaded while the temporary folder still exists; the folder goes when the
    // test's scope ends.
    GetPersistentManager().UnloadStream(path.c_str(), true);
}

namespace
{
// Gives each test a null graphics device and the built-in textures, which need the device.
// Teardown therefore runs in the opposite order, textures first.
class NodeLightmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
        CreateBuiltinTextures();
    }
    void TearDown() override
    {
        CleanupBuiltinTextures();
        DestroyGfxDevice();
    }

    // Looks up the built-in slot by name and returns its first word, which holds the bound texture
    // ID; 0 means nothing is bound. The name has to be that of a built-in texture.
    static uint32_t BoundTexture(const char* name)
    {
        int32_t index = -1;
        FindBuiltinTexture(name, &index);
        return static_cast<uint32_t>(GetGfxDevice().GetBuiltinParamValues().textures[index].words[0]);
    }
};
}

TEST_F(NodeLightmapTest, KeywordsFollowTheIndicesAndTheMode)
{
    SharedLightmapSettingsData data(kMemTempAlloc);
    // Distinct IDs make it visible which texture went to which slot: 21 is expected as the
    // lightmap and 22 as the directional one.
    data.m_LightmapTextures.push_back({ TextureID { 21 }, TextureID { 22 }, TextureID { 23 } });
    struct Case
    {
        uint32_t staticIndex;
        uint32_t realtimeIndex;
        int32_t mode;
        bool lightmapOn;
        bool directional;
        bool dynamicOn;
    };
    // Either "none" value switches its keyword off. Index 0 is a valid lightmap, not an empty
    // value. The directional keyword needs the directional mode and at least one lightmap, baked
    // or real-time, as the last row shows with a real-time one alone.
    const Case cases[] = {
        { 0xFFFE, 0xFFFF, kLightmapsModeDirectional, false, false, false },
        { 0xFFFF, 0xFFFE, kLightmapsModeDirectional, false, false, false },
        { 0, 0xFFFF, kLightmapsModeDirectional, true, true, false },
        { 0, 0xFFFF, kLightmapsModeNonDirectional, true, false, false },
        { 0xFFFF, 0, kLightmapsModeDirectional, false, true, true },
    };
    for (const Case& c : cases)
    {
        data.m_LightmapsMode = c.mode;
        ShaderKeywordSet keywords;
        // All three keywords start enabled, so the function must also switch off those that do not
        // apply, not merely enable the others.
        keywords.Enable(kShaderKeywordLightmapOn);
        keywords.Enable(kShaderKeywordDirLightmapCombined);
        keywords.Enable(kShaderKeywordDynamicLightmapOn);
        SetupNodeLightmaps(data, c.staticIndex, c.realtimeIndex, keywords);
        EXPECT_EQ(keywords.IsEnabled(kShaderKeywordLightmapOn), c.lightmapOn) << c.staticIndex << " " << c.realtimeIndex;
        EXPECT_EQ(keywords.IsEnabled(kShaderKeywordDirLightmapCombined), c.directional) << c.staticIndex << " " << c.mode;
        EXPECT_EQ(keywords.IsEnabled(kShaderKeywordDynamicLightmapOn), c.dynamicOn) << c.realtimeIndex;
    }
    ShaderKeywordSet keywords;
    SetupNodeLightmaps(data, 0, 0xFFFF, keywords);
    EXPECT_EQ(BoundTexture("vorel_Lightmap"), 21u);
    EXPECT_EQ(BoundTexture("vorel_LightmapInd"), 22u);
    // Past the table: nothing bound rather than another scene's lightmap.
    SetupNodeLightmaps(data, 5, 0xFFFF, keywords);
    // The slot still held 21 from the call before, so reading 0 shows that it was cleared.
    EXPECT_EQ(BoundTexture("vorel_Lightmap"), 0u);
}

TEST_F(NodeLightmapTest, AnUnresolvedLightmapBindsTheBlackTexture)
{
    ASSERT_NE(GetBlackTexture(), nullptr);
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> settings;
    settings.Get().SetLightmaps(EmptyLightmaps(1));
    ShaderKeywordSet keywords;
    SetupNodeLightmaps(settings.Get().GetSharedData(), 0, 0xFFFF, keywords);
    EXPECT_EQ(BoundTexture("vorel_Lightmap"), GetBlackTextureID().m_ID);
    // Without this check the comparison above would also pass if the slot were empty and the black
    // texture's ID were 0.
    EXPECT_NE(GetBlackTextureID().m_ID, 0u);
    EXPECT_EQ(settings.Get().GetSharedData().m_HasShadowMask, 0);
}

// The real-time lightmaps decode as the GI writes them: shared-exponent texels are the light, RGBM
// ones scale their colour by alpha times 5; in gamma space the light is raised to 1 / 2.2.
TEST(LightmapDecode, RealtimeDecodeFollowsTheGIOutputFormatAndTheColourSpace)
{
    struct Case
    {
        int32_t outputFormat;
        int32_t colorSpace;
        Vector4f decode;
    };
    // The first component is the multiplier and the second the exponent. Colour space 0 is gamma
    // and 1 is linear, so format 4 in gamma space gives 5 and 1 / 2.2 = 0.4545, while in linear
    // space the exponent is 1.
    const Case cases[] = {
        { 22, 0, Vector4f(1.0f, 0.45454547f, 0.0f, 0.0f) },
        { 22, 1, Vector4f(1.0f, 1.0f, 0.0f, 0.0f) },
        { 4, 0, Vector4f(5.0f, 0.45454547f, 0.0f, 0.0f) },
        { 4, 1, Vector4f(5.0f, 1.0f, 0.0f, 0.0f) },
    };
    // The output format is global, so the value found here is put back after the loop.
    const int32_t saved = GetGIOutputTextureFormat();
    for (const Case& c : cases)
    {
        ScopedPlayerSettings settings;
        settings.Get().m_ActiveColorSpace = c.colorSpace;
        SetGIOutputTextureFormat(c.outputFormat);
        EXPECT_EQ(LightmapSettings::GetRealtimeLightmapDecodeValues(), c.decode) << c.outputFormat << " " << c.colorSpace;
    }
    SetGIOutputTextureFormat(saved);
}

TEST_F(LightmapSettingsTest, ScenesWithAnotherSkyboxAreReportedOnce)
{
    ScopedManager<RenderSettings, kRenderSettingsSlot> currentRender;
    RenderSettings* other = Produce<RenderSettings>();
    Material* sky = Produce<Material>();
    Material* otherSky = Produce<Material>();
    currentRender.Get().m_SkyboxMaterial = sky;
    other->m_SkyboxMaterial = otherSky;
    LightmapSettings* otherLightmaps = Produce<LightmapSettings>();

    SceneLightingRegistry* registry = GetSceneLightingRegistry();
    ASSERT_NE(registry, nullptr);
    ConsoleCapture console;
    // A single scene has nothing to disagree with, so no message may appear yet.
    registry->Register(501, &Current(), &currentRender.Get());
    EXPECT_FALSE(console.Contains("inconsistent Lighting settings")) << console.Text();
    registry->Register(502, otherLightmaps, other);
    EXPECT_TRUE(console.Contains("Your current multi-scene setup has inconsistent Lighting settings")) << console.Text();
    // One of the two registered scenes differs from the current skybox, hence 1/2. The check after
    // this one makes sure that a category without differences is left out of the message.
    EXPECT_TRUE(console.Contains("1/2 scenes use different skyboxes.\n")) << console.Text();
    EXPECT_FALSE(console.Contains("Realtime GI")) << console.Text();
    // The registry was handed plain pointers, so both entries go before the objects behind them
    // are destroyed.
    registry->Unregister(501);
    registry->Unregister(502);
    // The list type is spelled out because the four pointers have different static types, from
    // which a braced list could not deduce one.
    for (Object* object : std::initializer_list<Object*> { other, sky, otherSky, otherLightmaps })
        Object::DestroySingleObject(object);
}

namespace
{
// Real-time GI that records the scene calls the lighting hooks make.
class SceneCallsGI : public NullEnlighten
{
public:
    void LoadSceneGI(int32_t handle, int32_t mode) override { calls.push_back("load " + std::to_string(handle) + " " + std::to_string(mode)); }
    // Puts the folder in quotes so that an empty one still shows in the recorded text, as ''.
    void SyncSceneGI(int32_t handle, bool single, const char* folder) override
    {
        calls.push_back("sync " + std::to_string(handle) + (single ? " single " : " all ") + "'" + folder + "'");
    }
    std::vector<std::string> calls;
};

// Adds a system together with its atlas, which makes the mapping count as having GI of its own.
// Default contents suffice, since the calls are recorded and not carried out.
void AddOneGISystem(LightmapSettings& settings)
{
    EnlightenSceneMapping& mapping = settings.GetEnlightenSceneMapping();
    mapping.m_Systems.push_back(EnlightenSystemInformation {});
    mapping.m_SystemAtlases.push_back(EnlightenSystemAtlasInformation { 64, Hash128 {}, 0 });
}
}

// A scene whose lighting data becomes current hands it to real-time GI (the additive one for its
// own systems, by its load mode); unloading a scene that brought GI systems syncs GI with what
// the remaining mapping lists.
TEST_F(LightmapSettingsTest, LoadsAndUnloadsReachRealtimeGI)
{
    // The recorder is a local object, so the previous interface must be back in place before this
    // test returns.
    IEnlighten* previous = GetIEnlighten();
    SceneCallsGI gi;
    SetIEnlighten(&gi);
    {
        // The inner block ends the scenes' lifetime while the recorder is still installed, so
        // their cleanup also runs against it.
        TestScene first(601, 0, 0xFFFF, &Current());
        AddOneGISystem(Current());
        LightmapSettings::OnSceneLoaded(&first.scene, kLoadSceneSingle);
        TestScene second(602, 0, 0xFFFF);
        AddOneGISystem(*second.settings);
        LightmapSettings::OnSceneLoaded(&second.scene, kLoadSceneAdditive);
        second.DestroyRenderer();
        LightmapSettings::OnSceneUnloaded(&second.scene);
        // A scene without systems of its own leaves GI as it is when it goes.
        TestScene third(603, 0, 0xFFFF);
        LightmapSettings::OnSceneLoaded(&third.scene, kLoadSceneAdditive);
        third.DestroyRenderer();
        LightmapSettings::OnSceneUnloaded(&third.scene);
    }
    SetIEnlighten(previous);
    // The number after the handle is the load mode, 0 for single and 1 for additive. Scene 602
    // brought a system, so its unload is followed by a sync; scene 603 brought none, so only its
    // load appears.
    const std::vector<std::string> expected { "load 601 0", "load 602 1", "sync 602 all ''", "load 603 1" };
    EXPECT_EQ(gi.calls, expected);
}
