/*
 * Drives a runtime GI manager through syncing, updating and leaving a small scene, and checks what
 * it keeps live, publishes and logs. The fixture describes the scene once, then turns that
 * description into data files in a temporary folder, a mapping in the lightmap settings and a list
 * of probe sets in the light probes; a sync combines the three. Editing the description alone
 * changes nothing for the manager: a test has to write the files or fill the mapping again. After
 * a sync, tests run frames, which update the manager and wait for its worker, before they read
 * atlas pixels or probe output. The output format and the current manager are process-wide, so the
 * fixture saves and restores both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "Platform/GIKit/GIKitSolver.h"
#include "Platform/GIKit/GIKitTesting.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Platform/iOS/System/MachTime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/AtlasedSystem.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIWorkerCommands.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/Enlighten/Data/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIDataTesting.h"
#include "Runtime/GI/Enlighten/Update/GISystemTextures.h"
#include "Runtime/GI/Enlighten/Debug/GITextureJob.h"
#include "Runtime/GI/Enlighten/OutputTextureRecord.h"
#include "Runtime/GI/Enlighten/Data/RadiosityData.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The two-system scene written to a scene's GI folder, its mapping in the lightmap settings and
// light probes listing its probe sets, with a manager of the test's own.
class GISceneSyncTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the scripting manager, the folder and the
    // lightmap settings already exist when this body runs, and they outlive the destructor's body.
    GISceneSyncTest() : m_SavedFormat(GetGIOutputTextureFormat())
    {
        // The runtime is created at most once and is not torn down by the fixture, so later tests
        // find it already running.
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        // The test's scene goes at the end; the engine's own manager is kept out of it.
        m_SavedGI = GetIEnlighten();
        SetIEnlighten(nullptr);
        SetGIOutputTextureFormat(4);
        // Counted after the runtime exists, so its own blocks are part of the baseline, and before
        // the test's manager allocates any; the destructor can then demand exactly the same
        // number.
        m_LiveAtStart = GeoLiveAllocationCount();
        m_Scene = GetSceneManager().CreateScene();
        // The GI folder is derived from this path, so the path has to be set before the folder is
        // asked for and the files are written.
        m_Scene->path = core::string((m_Folder.Path() + "/Levels/Demo.vscene").c_str());
        m_GIFolder = GetSceneGIFolder(m_Scene->path);
        m_Source = MakeTwoSystemGIScene();
        // A second set of two probes joins the source's set of four. Together they take six
        // probes: 0 to 3 for the first set and 4 to 5 for this one.
        m_Source.probeSets.push_back({ GITestHash(0xb2, 2), { 0x62, 2 }, 2 });
        EXPECT_TRUE(WriteGISceneData(m_Source, m_GIFolder));
        FillEnlightenSceneMapping(m_Source, m_Scene->handle, Mapping());
        m_Probes = static_cast<LightProbes*>(Object::Produce(&LightProbes::s_TypeRecord, &LightProbes::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        ListProbeSets({ 0, 1 });
        // The settings only point at the probes; the fixture still owns them and destroys them
        // itself.
        m_Lightmaps.Get().m_LightProbes = m_Probes;
        m_Manager = NewObjectWithLabel<EnlightenRuntimeManager>(kMemGI);
    }
    ~GISceneSyncTest() override
    {
        // The manager goes first, while the probes, the scene and the settings it was synced with
        // still exist.
        DeleteObjectWithLabel(m_Manager, kMemGI);
        Object::DestroySingleObject(m_Probes);
        GetSceneManager().UnloadScene(m_Scene);
        // Restored only after the scene is unloaded, so the engine's own manager is not the
        // current one at any time while the test's scene exists.
        SetIEnlighten(m_SavedGI);
        SetGIOutputTextureFormat(m_SavedFormat);
        // Checks every test for kit blocks left behind, including those that provoke refusals; it
        // has to follow the manager's deletion, which releases what the manager still holds.
        EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);
    }

    EnlightenSceneMapping& Mapping() { return m_Lightmaps.Get().GetEnlightenSceneMapping(); }
    // The light probes hold the listed probe sets of the source, one after the other.
    void ListProbeSets(const std::vector<size_t>& indices)
    {
        // The indices refer to the source as it stands now, and their order decides the first
        // probe of each set. With { 0, 1 } the second set starts at probe 4, with { 1 } alone it
        // starts at probe 0.
        GISceneSource listed;
        for (size_t index : indices)
            listed.probeSets.push_back(m_Source.probeSets[index]);
        ListGISceneProbeSets(listed, m_Probes->m_Data);
    }
    // The flag is false for a full sync, which also drops what the mapping no longer lists; a test
    // that wants a single-scene sync calls the manager directly.
    void Sync() { m_Manager->SyncSceneGI(m_Scene->handle, false, m_GIFolder.c_str()); }
    void Step()
    {
        // One frame. The update manager is fetched after the update, not before, because an update
        // may replace it, as it does after a change of output format. The flush then makes the
        // worker's results safe to read from the test's thread.
        m_Manager->Update();
        m_Manager->GetUpdateManager()->QueueFlushAndWait();
    }
    // Kind 0 is the irradiance, 1 the directional and 2 the RGBX texture. The lookup goes through
    // system 0, so it serves tests in which that system is live; both systems share the atlas, so
    // one lookup covers both.
    Texture2D* AtlasTexture(int32_t kind) { return GetSystemOutputTexture(*m_Manager, m_Source.systems[0].dataHash, kind); }
    // Rewrites a system's data files from its pieces as the case changes them.
    void WriteSystem(size_t index, const std::function<void(GISystemSource&)>& change)
    {
        const GISceneSource::System& system = m_Source.systems[index];
        // The pieces start out matching the source, so whatever the case changes is the only
        // disagreement in the files.
        GISystemSource pieces(system.guid, system.width, system.height, system.pointCount);
        change(pieces);
        // Written under the system's unchanged data hash, so the mapping still leads to the
        // altered files. A failed assertion here leaves only this helper; the calling test carries
        // on with the failure recorded.
        ASSERT_TRUE(WriteGISystemFiles(m_GIFolder, system.dataHash, pieces.Files()));
    }
    void RenewManager()
    {
        // A new manager starts with an empty data cache, so files rewritten under the same hash
        // are read from disk again instead of being served from memory.
        DeleteObjectWithLabel(m_Manager, kMemGI);
        m_Manager = NewObjectWithLabel<EnlightenRuntimeManager>(kMemGI);
    }
    // The systems the kit holds; read after a flush, while its worker waits.
    int32_t KitSystemCount()
    {
        m_Manager->GetUpdateManager()->QueueFlushAndWait();
        // This is the kit's own list, not the manager's map of live systems. Comparing the two
        // shows a system that was dropped from one but left in the other.
        return m_Manager->GetUpdateManager()->GetWorker()->GetSystems().GetSize();
    }
    // The scene's lighting data goes: a full sync against an empty mapping and folder.
    void LeaveScene()
    {
        // Only the mapping is cleared; the source description stays whole, so a test can fill the
        // mapping from it again for its next case.
        Mapping().Clear();
        m_Manager->SyncSceneGI(m_Scene->handle, false, "");
    }
    std::string HashText(const Hash128& hash) const { return Hash128ToString(hash).c_str(); }

    ScopedFixtureMonoManager m_Scripting;  // real-time GI on: the features support real-time lightmaps
    TemporaryFolder m_Folder;
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> m_Lightmaps;
    int32_t m_SavedFormat;
    IEnlighten* m_SavedGI = nullptr;
    int64_t m_LiveAtStart = 0;
    VorelScene* m_Scene = nullptr;
    core::string m_GIFolder;
    // What the tests edit. Files and mapping are made from it on request, and the atlas lookup
    // reads system 0's hash from it directly.
    GISceneSource m_Source;
    // Owned by the fixture. After a sync it refers to the manager's probe output instead of
    // holding a copy.
    LightProbes* m_Probes = nullptr;
    // Owned by the fixture and replaced by several tests, so a pointer or reference obtained from
    // it must not be kept across a replacement.
    EnlightenRuntimeManager* m_Manager = nullptr;
};
}

TEST_F(GISceneSyncTest, SyncingTheSceneMakesItsSystemsAndProbeSetsLiveAndPublishesItsAtlas)
{
    Sync();
    ASSERT_NE(m_Manager->GetUpdateManager(), nullptr);
    EXPECT_EQ(m_Manager->GetLiveSystems().Size(), 2u);
    EXPECT_EQ(m_Manager->GetSystemByGuid().size(), 2u);
    EXPECT_EQ(m_Manager->GetLiveProbeSets().Size(), 2u);
    EXPECT_EQ(m_Manager->GetProbeSetByGuid().size(), 2u);
    // Systems and probe sets share this one map from GUID to data hash: two of each make four
    // entries.
    EXPECT_EQ(m_Manager->GetDataHashByGuid().size(), 4u);
    for (const GISceneSource::System& system : m_Source.systems)
    {
        // The maps are followed in a circle: data hash to GUID through the live systems, then GUID
        // back to data hash. Both must agree for every system.
        const SortedHashMapEntry* live = m_Manager->GetLiveSystems().Find(system.dataHash);
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->value, ToHash128(system.guid));
        EXPECT_EQ(m_Manager->GetDataHashByGuid().at(live->value), system.dataHash);
        EXPECT_TRUE(m_Manager->GetUpdateManager()->HasSystem(system.guid));
        EXPECT_TRUE(IsSystemLive(*m_Manager, system.dataHash));
    }
    // The addresses are compared, not the values: the probes read the manager's own output, so new
    // results reach them without another assignment.
    EXPECT_EQ(m_Probes->GetRealtimeCoefficients(), &m_Manager->GetProbeOutput());
    EXPECT_EQ(m_Manager->GetProbeOutput().size(), 6u);
    // Two systems but one record, because both lie in the same atlas.
    EXPECT_EQ(m_Manager->GetOutputTextureRecords().size(), 1u);

    const dynamic_array<LightmapTextureIDs>& published = m_Lightmaps.Get().GetSharedData().m_RealtimeLightmapTextures;
    ASSERT_EQ(published.size(), 1u);
    ASSERT_NE(AtlasTexture(0), nullptr);
    EXPECT_EQ(published[0].lightmap, AtlasTexture(0)->GetTextureID());
    EXPECT_EQ(published[0].directional, AtlasTexture(1)->GetTextureID());
    EXPECT_EQ(AtlasTexture(0)->GetDataWidth(), 64);

    // Output: a uniform environment seen by upward texels fills both systems' rectangles.
    const float colour[3] = { 0.5f, 0.25f, 1.0f };
    // Four floats per texel, of which the loop fills the first three; the fourth stays zero.
    std::vector<float> cube(size_t(Enlighten::EnvironmentFloatCount(2)), 0.0f);
    for (size_t texel = 0; texel < cube.size() / 4; ++texel)
        std::memcpy(&cube[texel * 4], colour, sizeof(colour));
    m_Manager->GetUpdateManager()->QueueEnvironmentUpdate(m_Manager->GetEnvironmentId(), 2, cube.data());
    // The environment is only queued and no frame has run since the sync, so nothing is solved
    // yet.
    EXPECT_FALSE(m_Manager->AreSystemsDataReady());
    // Three frames on a quiet machine; a busy one may leave work to later frames of the update.
    const auto solved = [&] { return m_Manager->AreSystemsDataReady() && AtlasTexture(0)->GetSharedTextureData()->pixels[3] != 0; };
    // At least three frames run even if the result is there earlier, and at most 300, so a solve
    // that never finishes fails the checks below instead of hanging.
    for (int32_t step = 0; step < 300 && (step < 3 || !solved()); ++step)
        Step();
    m_Manager->GetUpdateManager()->QueueFlushAndWait();
    EXPECT_TRUE(m_Manager->AreSystemsDataReady());

    // Solved values are stored multiplied by this factor, so green, for instance, is expected at
    // 0.25 times the scale and not at 0.25.
    const float scale = m_Manager->GetWorkerProperties().m_IndirectOutputScale;
    const uint8_t* pixels = AtlasTexture(0)->GetSharedTextureData()->pixels.data();
    // Samples every seventh row and fifth column. Rows 0 to 28 fall in the systems and rows 35 to
    // 63 below them; columns 0 to 30 fall in the first system and 35 to 60 in the second.
    for (int32_t y = 0; y < 64; y += 7)
    {
        for (int32_t x = 0; x < 64; x += 5)
        {
            const uint8_t* texel = pixels + (size_t(y) * 64 + size_t(x)) * 4;
            // Both systems are 32 texels high and start at row 0, so the lower half of the
            // 64-texel atlas belongs to neither and must stay zero in all four bytes.
            if (y >= 32)
            {
                EXPECT_EQ(texel[0] | texel[1] | texel[2] | texel[3], 0) << x << "," << y;
                continue;
            }
            float rgb[3];
            Enlighten::DecodeRGBM(texel, rgb);
            for (int32_t channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(rgb[channel], colour[channel] * scale, 0.03f) << x << "," << y;
        }
    }
    // The RGBX atlas holds each system's precomputed texels at its offset.
    const uint32_t* rgbx = reinterpret_cast<const uint32_t*>(AtlasTexture(2)->GetSharedTextureData()->pixels.data());
    // Column 32 of row 1 is the second system's own texel (0, 1). At 32 texels a row that is its
    // texel number 32, the value expected in the low bits; a wrong offset or row pitch would bring
    // up another number.
    EXPECT_EQ(rgbx[32 + 64 * 1], 0xff000000u | 32u);
}

TEST(GISceneFolder, IsTheGIFolderBesideTheSceneNamedAfterIt)
{
    // The extension is cut from the last part of the path only. In "Assets/v1.2/Demo" the last dot
    // belongs to a directory, and cutting there would leave "Assets/v1".
    const struct
    {
        const char* scene;
        const char* folder;
    } cases[] = {
        { "Assets/Levels/Demo.vscene", "Assets/Levels/GI/Demo" },
        { "Demo.vscene", "GI/Demo" },
        { "Assets/v1.2/Demo", "Assets/v1.2/GI/Demo" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetSceneGIFolder(core::string(c.scene)).c_str(), c.folder) << c.scene;
}

TEST_F(GISceneSyncTest, LoadingTheScenesGIFindsItsFolderFromItsPath)
{
    // No folder is passed, so it has to be worked out from the path the fixture gave the scene.
    // Finding both systems and both sets shows that it is the folder the files were written to.
    m_Manager->LoadSceneGI(m_Scene->handle, 0);
    EXPECT_EQ(m_Manager->GetLiveSystems().Size(), 2u);
    EXPECT_EQ(m_Manager->GetLiveProbeSets().Size(), 2u);
}

TEST_F(GISceneSyncTest, ASingleSceneSyncOfAnUnknownSceneAddsNoSystem)
{
    // The shifted handle matches no scene in the mapping, so the single-scene sync selects no
    // system. Probe sets are not chosen by scene here, and both still go live.
    m_Manager->SyncSceneGI(m_Scene->handle + 1000, true, m_GIFolder.c_str());
    EXPECT_EQ(m_Manager->GetLiveSystems().Size(), 0u);
    EXPECT_EQ(m_Manager->GetLiveProbeSets().Size(), 2u);
    // Published anyway: black, with the warning of an atlas without output.
    ASSERT_EQ(m_Lightmaps.Get().GetSharedData().m_RealtimeLightmapTextures.size(), 1u);
    EXPECT_EQ(m_Lightmaps.Get().GetSharedData().m_RealtimeLightmapTextures[0].lightmap, GetBlackTextureID());
}

TEST_F(GISceneSyncTest, AFullSyncWithAnEmptyFolderDropsWhatTheMappingNoLongerLists)
{
    Sync();
    // Both hashes are copied because the source entry of the second system is removed before they
    // are used.
    const Hash128 kept = m_Source.systems[0].dataHash;
    const Hash128 gone = m_Source.systems[1].dataHash;
    m_Source.systems.pop_back();
    FillEnlightenSceneMapping(m_Source, m_Scene->handle, Mapping());
    LogRecorder log;
    m_Manager->SyncSceneGI(m_Scene->handle, false, "");
    EXPECT_TRUE(log.WithPrefix("Failed").empty()) << "nothing is read";
    EXPECT_NE(m_Manager->GetLiveSystems().Find(kept), nullptr);
    EXPECT_EQ(m_Manager->GetLiveSystems().Find(gone), nullptr);
    // Leaving the live set is not enough: the cached data of the dropped system goes too, while
    // that of the kept one stays although nothing is read again.
    EXPECT_EQ(m_Manager->GetDataCache().FindSystemData(gone), nullptr);
    EXPECT_NE(m_Manager->GetDataCache().FindSystemData(kept), nullptr);
    // The removed system's GUID is no longer in the test's source, so it is taken from a freshly
    // made scene, which gives its systems the same GUIDs each time.
    EXPECT_FALSE(m_Manager->GetUpdateManager()->HasSystem(GISceneSource(MakeTwoSystemGIScene()).systems[1].guid));
}

TEST_F(GISceneSyncTest, ProbeSetsFollowTheLightProbesList)
{
    Sync();
    // Two frames run on the old layout first, so that work queued for it has passed through the
    // worker before the probes are moved.
    Step();
    Step();
    // Removing the first set: the other comes back at its new first probe over a zeroed output.
    ListProbeSets({ 1 });
    // Erased only after the list above was made, because that list picks the set by its old index
    // 1, which no longer exists once the first set is gone.
    m_Source.probeSets.erase(m_Source.probeSets.begin());
    FillEnlightenSceneMapping(m_Source, m_Scene->handle, Mapping());
    LogRecorder log;
    Sync();
    EXPECT_EQ(m_Manager->GetLiveProbeSets().Size(), 1u);
    // Only the two probes of the remaining set are left. It moves from first probe 4 to first
    // probe 0, so values solved for the old layout would belong to other probes.
    ASSERT_EQ(m_Manager->GetProbeOutput().size(), 2u);
    for (const SphericalHarmonicsL2& probe : m_Manager->GetProbeOutput())
        for (float coefficient : probe.sh)
            EXPECT_EQ(coefficient, 0.0f);
    EXPECT_EQ(m_Probes->GetRealtimeCoefficients(), &m_Manager->GetProbeOutput());

    // A set the light probes do not list stays out, silently.
    m_Source.probeSets = MakeTwoSystemGIScene().probeSets;
    FillEnlightenSceneMapping(m_Source, m_Scene->handle, Mapping());
    ListProbeSets({});
    // Drops the entries of the earlier sync, so that the error check below speaks only for the
    // next one.
    log.entries.clear();
    Sync();
    EXPECT_EQ(m_Manager->GetLiveProbeSets().Size(), 0u);
    EXPECT_TRUE(log.OfType(kLogTypeError).empty());
}

TEST_F(GISceneSyncTest, RefusalsAndMissingDataAreReportedAndRetriedAtTheNextSync)
{
    const std::string system = Hash128ToString(m_Source.systems[0].dataHash).c_str();
    const struct
    {
        const char* name;
        int refusal;
        const char* message;
    } cases[] = {
        { "creation", kRefuseSystemCreation, "Failed to allocate system." },
        { "addition", kRefuseSystemAddition, "Failed to add system to manager." },
        { "solution space", kRefuseSolutionSpace, "Failed to allocate system solution space." },
    };
    for (const auto& c : cases)
    {
        DeleteObjectWithLabel(m_Manager, kMemGI);
        m_Manager = NewObjectWithLabel<EnlightenRuntimeManager>(kMemGI);
        // Built before the refusal is armed, so the refusal meets the sync's first addition, which
        // is system 0, the one the expected message names.
        m_Manager->RebuildUpdateManager();
        GIKitRefuseNext(GIKitRefusal(c.refusal));
        LogRecorder log;
        Sync();
        const std::string expected = "Error adding Enlighten system " + system + ": " + c.message;
        // Exactly one entry: the first attempt fails and the retry succeeds, since only the next
        // request is refused. Data that is itself wrong is reported twice, as later tests show.
        EXPECT_EQ(log.WithPrefix(expected).size(), 1u) << c.name;
        // The wanted set still lists it, so the sync with the cache that ends the call tries
        // again; a refused object is not lost (the fixture counts the kit's blocks).
        EXPECT_NE(m_Manager->GetLiveSystems().Find(m_Source.systems[0].dataHash), nullptr) << c.name;
        EXPECT_TRUE(m_Manager->GetUpdateManager()->HasSystem(m_Source.systems[0].guid)) << c.name;
        EXPECT_EQ(m_Manager->GetLiveSystems().Size(), 2u) << c.name;
    }

    // Missing files: the system's load is reported, the probe set's addition too.
    DeleteObjectWithLabel(m_Manager, kMemGI);
    m_Manager = NewObjectWithLabel<EnlightenRuntimeManager>(kMemGI);
    // The files go while the new manager's cache is still empty, so the sync has to look for them
    // on disk. One file each is enough to make the second system and the first probe set fail.
    std::filesystem::remove(std::string(m_GIFolder.c_str()) + "/" + BuildGIDataFilePath(m_Source.systems[1].dataHash, "caw").c_str());
    std::filesystem::remove(std::string(m_GIFolder.c_str()) + "/" +
                            BuildGIDataFilePath(m_Source.probeSets[0].dataHash, GIDataPlatformExtension("rpc", -1).c_str()).c_str());
    LogRecorder log;
    Sync();
    EXPECT_EQ(log.WithPrefix("Failed loading Enlighten system data for hash: 0x" + std::string(Hash128ToString(m_Source.systems[1].dataHash).c_str())).size(), 1u);
    EXPECT_EQ(log.WithPrefix("Error adding Enlighten probeset " + std::string(Hash128ToString(m_Source.probeSets[0].dataHash).c_str()) + ": Data not available.").size(), 1u);
    // One missing set does not hold back the other.
    EXPECT_EQ(m_Manager->GetLiveProbeSets().Size(), 1u);
}

TEST_F(GISceneSyncTest, PiecesOfAnotherSystemAreRefusedAndLeavingTheSceneFreesNothingInUse)
{
    const Geo::GeoGuid stranger { 0x99, 9 };
    const Geo::GeoGuid first = m_Source.systems[0].guid;
    // The first two cases make one piece disagree with the rest of its own system. In the third
    // all pieces agree with each other but carry the GUID of system 0, which is live by the time
    // system 1 is added.
    const struct
    {
        const char* name;
        size_t system;  // the one whose files change
        std::function<void(GISystemSource&)> change;
    } cases[] = {
        { "input workspace of another system", 0, [&](GISystemSource& pieces) { pieces.workspace.guid = stranger; } },
        { "material data of another system", 0, [&](GISystemSource& pieces) { pieces.material.guid = stranger; } },
        { "the GUID of a live system", 1, [&](GISystemSource& pieces) { pieces.workspace.guid = pieces.core.guid = pieces.material.guid = first; } },
    };
    // The scene runs, then goes or the manager shuts down under it; nothing the worker reads may
    // be freed while it still holds it.
    for (const bool leave : { true, false })
    {
        for (const auto& c : cases)
        {
            // Writes every file afresh, which undoes the previous case's damage before this case
            // does its own; otherwise both systems could end up broken.
            ASSERT_TRUE(WriteGISceneData(m_Source, m_GIFolder));
            WriteSystem(c.system, c.change);
            FillEnlightenSceneMapping(m_Source, m_Scene->handle, Mapping());
            // Renewed after the files are in place, because the data cached by the last manager
            // would hide the change.
            RenewManager();
            LogRecorder log;
            Sync();
            const GISceneSource::System& refused = m_Source.systems[c.system];
            // The other one of the two: 1 - 0 gives system 1 and 1 - 1 gives system 0.
            const GISceneSource::System& kept = m_Source.systems[1 - c.system];
            // Refused at the addition and again at the sync with the cache that ends the call.
            EXPECT_EQ(log.WithPrefix("Error adding Enlighten system " + HashText(refused.dataHash) + ": Failed to allocate system.").size(), 2u) << c.name;
            EXPECT_EQ(m_Manager->GetLiveSystems().Find(refused.dataHash), nullptr) << c.name;
            EXPECT_NE(m_Manager->GetLiveSystems().Find(kept.dataHash), nullptr) << c.name;
            EXPECT_EQ(KitSystemCount(), 1) << c.name << ": the kit holds only what the manager knows";
            for (int32_t step = 0; step < 3; ++step)
                Step();
            if (!leave)
                continue;  // the next case's new manager shuts this one down
            LeaveScene();
            EXPECT_EQ(KitSystemCount(), 0) << c.name;
            // The cached data may go only once the kit has let go of the systems that use it,
            // which the count above has just shown.
            EXPECT_TRUE(m_Manager->GetDataCache().m_SystemData.empty()) << c.name;
            for (int32_t step = 0; step < 3; ++step)
                Step();
        }
    }
}

TEST_F(GISceneSyncTest, ASystemRefusedItsSolutionSpaceLeavesTheKit)
{
    Sync();
    // The rebuilt update manager adds the cached systems once; the first gets no solution space.
    GIKitRefuseNext(kRefuseSolutionSpace);
    // The fixture set format 4, so 22 differs from what the update manager was built for and the
    // next update rebuilds it. The refusal is armed after the sync, so the sync itself does not
    // use it up.
    SetGIOutputTextureFormat(22);
    LogRecorder log;
    Step();
    // Reported once: unlike a sync, the rebuild is not followed by a second attempt, so the system
    // stays out.
    EXPECT_EQ(log.WithPrefix("Error adding Enlighten system " + HashText(m_Source.systems[0].dataHash) + ": Failed to allocate system solution space.").size(), 1u);
    EXPECT_EQ(m_Manager->GetLiveSystems().Find(m_Source.systems[0].dataHash), nullptr);
    EXPECT_FALSE(m_Manager->GetUpdateManager()->HasSystem(m_Source.systems[0].guid));
    // The system had already been added when its solution space was refused, so it has to be taken
    // out of the kit again; only the second system remains.
    EXPECT_EQ(KitSystemCount(), 1);
    LeaveScene();
    EXPECT_EQ(KitSystemCount(), 0);
    for (int32_t step = 0; step < 3; ++step)
        Step();
}

TEST_F(GISceneSyncTest, AProbeSetWhosePositionsDisagreeWithItsCoreIsRefused)
{
    const GISceneSource::ProbeSet& set = m_Source.probeSets[0];  // four probes
    const std::string expected = "Error adding Enlighten probe set: Failed to allocate probe set " + HashText(set.dataHash) + ".";
    // None, one too few and one too many. The core is still built for the set's four probes, so
    // each of these counts contradicts it.
    for (const size_t positions : { size_t(0), size_t(3), size_t(5) })
    {
        GIProbeSetSource pieces(set.guid, set.probeCount);
        pieces.positions.resize(positions);
        ASSERT_TRUE(pieces.Write(m_GIFolder, set.dataHash));
        RenewManager();
        LogRecorder log;
        Sync();
        // Two entries, from the addition and from the retry at the end of the sync: the same data
        // fails the same way both times.
        EXPECT_EQ(log.WithPrefix(expected).size(), 2u) << positions << " positions";
        EXPECT_EQ(m_Manager->GetLiveProbeSets().Find(set.dataHash), nullptr) << positions;
        EXPECT_EQ(m_Manager->GetLiveProbeSets().Size(), 1u) << positions;
    }
}

TEST_F(GISceneSyncTest, AnAtlasWithoutIrradianceWarnsAndPublishesBlack)
{
    // The atlas's first system has no data files: it never becomes live.
    m_Source.systems[0].dataHash = GITestHash(0xdead, 1);
    // Only the mapping is filled again. The files on disk keep the old hash, so nothing is found
    // under the new one.
    FillEnlightenSceneMapping(m_Source, m_Scene->handle, Mapping());
    LogRecorder log;
    Sync();
    const std::vector<RecordedLogEntry> warnings = log.WithPrefix("GI output for inputsystem: ");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find(Hash128ToString(GITestHash(0xdead, 1)).c_str()), std::string::npos);
    EXPECT_EQ(m_Lightmaps.Get().GetSharedData().m_RealtimeLightmapTextures[0].lightmap, GetBlackTextureID());
}

namespace
{
// The platform clock stands still for a scope, so that a budget is spent exactly.
struct ScopedHeldClock
{
    ScopedHeldClock() { HoldAbsoluteTime(); }
    // Releasing in the destructor lets the clock run again even when a failed assertion leaves the
    // test early.
    ~ScopedHeldClock() { ReleaseAbsoluteTime(); }
};
}

TEST_F(GISceneSyncTest, PreloadingCachesWithinTheBudget)
{
    const ScopedHeldClock held;
    m_Manager->BeginSceneLoad();
    for (size_t call = 1; call <= 3; ++call)
    {
        // With a budget of 0 and a clock that stands still, each call still gets one piece of work
        // done. The cached systems go 1, 2, 2: the third call has no system left to load, yet the
        // preload is not finished.
        EXPECT_FALSE(m_Manager->PreloadSceneGIData(0, m_Scene->handle, &m_Lightmaps.Get())) << call;
        EXPECT_EQ(m_Manager->GetDataCache().m_SystemData.size(), std::min<size_t>(call, 2)) << call;
    }
    EXPECT_TRUE(m_Manager->IsSceneLoadInProgress());
    // No time passes while the clock is held, so the budget of 100 cannot run out and this one
    // call completes the rest, which also ends the scene load.
    EXPECT_TRUE(m_Manager->PreloadSceneGIData(100, m_Scene->handle, &m_Lightmaps.Get()));
    EXPECT_FALSE(m_Manager->IsSceneLoadInProgress());
    EXPECT_EQ(m_Manager->GetDataCache().m_ProbeSetData.size(), 2u);
}

TEST_F(GISceneSyncTest, DebugTexturesShowTheLitInputPointsAndKeysFollowTheApplyPasses)
{
    // Ten points do not fill a rectangle evenly: the debug texture below is 3 by 4, which leaves
    // two of its twelve texels unused. The files are rewritten before the sync so that it reads
    // the new count.
    m_Source.systems[0].pointCount = 10;
    ASSERT_TRUE(WriteGISceneData(m_Source, m_GIFolder));
    Sync();
    Enlighten::DirectionalLight light {};
    light.colour[0] = 0.5f;
    light.colour[1] = 0.25f;
    light.colour[2] = 1.0f;
    // The light shines straight down, along negative Y.
    light.direction[1] = -1.0f;
    QueueLightCommand(m_Manager->GetUpdateManager(), light, { 77, 1 });
    const Hash128 guid = ToHash128(m_Source.systems[0].guid);
    // Both keys are taken before any frame runs. The charting is precomputed, so its key must
    // survive the solve, while the irradiance key has to change for a viewer to notice new output.
    const Hash128 chartingKey = GetGITextureKey(*m_Manager, guid, 0);
    const Hash128 irradianceKey = GetGITextureKey(*m_Manager, guid, 3);
    Step();
    Step();
    EXPECT_EQ(GetGITextureKey(*m_Manager, guid, 0), chartingKey);
    EXPECT_NE(GetGITextureKey(*m_Manager, guid, 3), irradianceKey);

    Texture2D* points = dynamic_cast<Texture2D*>(Object::IDToPointer(CreateGITexture(*m_Manager, guid, 7)));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetDataWidth(), 3);
    EXPECT_EQ(points->GetDataHeight(), 4);
    std::vector<PackedColorRGBA> texels(12);
    ASSERT_TRUE(points->GetPixels32(0, texels.data(), 12));
    // The last of the ten points sits at index 9. Its bytes are the light's colour in 8 bits: 0.5
    // * 255 = 127.5 rounds to 128, 0.25 * 255 = 63.75 to 64, and 1.0 gives 255.
    EXPECT_EQ(texels[9].r, 128);
    EXPECT_EQ(texels[9].g, 64);
    EXPECT_EQ(texels[9].b, 255);
    EXPECT_EQ(texels[9].a, 255);
    for (size_t i = 10; i < 12; ++i)
        EXPECT_EQ(texels[i].r | texels[i].g | texels[i].b | texels[i].a, 0) << i;
    // The texture belongs to whoever asked for it, so the test destroys it.
    Object::DestroySingleObject(points);

    // A system the mapping does not know, or a type without a size, gives nothing.
    EXPECT_EQ(CreateGITexture(*m_Manager, GITestHash(5, 5), 7), 0);
    EXPECT_EQ(CreateGITexture(*m_Manager, guid, 8), 0);
}

TEST_F(GISceneSyncTest, AStaleDirectionalityBlocksReadinessOnlyInDirectionalMode)
{
    for (const int32_t mode : { 1, 0 })
    {
        DeleteObjectWithLabel(m_Manager, kMemGI);
        m_Manager = NewObjectWithLabel<EnlightenRuntimeManager>(kMemGI);
        // Set before the sync, so that the new manager sets up its output in the mode under test.
        m_Lightmaps.Get().SetLightmapsMode(mode);
        Sync();
        for (int32_t step = 0; step < 3; ++step)
            Step();
        ASSERT_TRUE(m_Manager->AreSystemsDataReady()) << mode;
        // The scene has a single atlas, so the first record is the one both systems write to.
        OutputTextureRecord& record = *m_Manager->GetOutputTextureRecords().begin()->second;
        // Index 1 is the directional texture, made to look as if an update were due and not yet
        // written. Only mode 1 uses it, so only there does readiness fall.
        record.pending[1] = 1;
        record.written[1] = 0;
        EXPECT_EQ(m_Manager->AreSystemsDataReady(), mode == 0) << mode;
        // Index 0 is the irradiance, which both modes need, so this blocks readiness in either.
        record.pending[0] = 1;
        EXPECT_FALSE(m_Manager->AreSystemsDataReady()) << mode;
        record.pending[0] = 0;
    }
}

TEST_F(GISceneSyncTest, ASystemReachingPastItsAtlasGetsNoOutputTextures)
{
    // 32 x 40 texels from (32, 32) of a 64-texel atlas: the last rows would lie past the texture.
    m_Source.systems[1].height = 40;
    // Row 32 plus 40 rows ends at 72, eight rows beyond the atlas.
    m_Source.systems[1].atlasOffsetY = 32;
    ASSERT_TRUE(WriteGISceneData(m_Source, m_GIFolder));
    FillEnlightenSceneMapping(m_Source, m_Scene->handle, Mapping());
    LogRecorder log;
    Sync();
    EXPECT_EQ(log.WithPrefix("GI system " + std::string(Hash128ToString(m_Source.systems[1].dataHash).c_str()) + " of 32x40 texels does not fit").size(), 1u);
    // The system is still live and found by its GUID; it only lacks a record and textures, so code
    // that uses a system has to cope with both being null.
    AtlasedSystem* system = m_Manager->FindSystemByGuid(ToHash128(m_Source.systems[1].guid));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->m_OutputTextureRecord, nullptr);
    EXPECT_EQ(system->m_OutputTextures[0], nullptr);
    EXPECT_EQ(m_Manager->GetOutputTextureRecords().begin()->second->userCount.load(), 2);  // the first system's two uses
    for (int32_t step = 0; step < 3; ++step)
        Step();
    // A system without output textures has nothing to wait for and must not keep the scene from
    // becoming ready.
    EXPECT_TRUE(m_Manager->AreSystemsDataReady());
}

TEST_F(GISceneSyncTest, AProbeSetReachingPastTheLightProbesIsRefused)
{
    // The second set claims probes 4 and 5 of light probes that have only five.
    m_Probes->m_Data.m_Positions.resize_initialized(5);
    LogRecorder log;
    Sync();
    const std::string hash = Hash128ToString(m_Source.probeSets[1].dataHash).c_str();
    EXPECT_EQ(log.WithPrefix("Error adding Enlighten probe set: Failed to allocate probe set " + hash + ".").size(), 2u)
        << "the addition and the sync with the cache that ends the call";
    EXPECT_EQ(m_Manager->GetLiveProbeSets().Size(), 1u);
    // The output is sized by the light probes' five positions, not by the sets that went live,
    // which would make four.
    EXPECT_EQ(m_Manager->GetProbeOutput().size(), 5u);
}

TEST_F(GISceneSyncTest, ARebuiltUpdateManagerRepublishesTheAtlasTextures)
{
    Sync();
    // Stale ids stand where the lightmap settings name the atlas before the rebuild.
    LightmapTextureIDs stale;
    stale.lightmap.m_ID = 9001;
    stale.directional.m_ID = 9002;
    stale.shadowMask.m_ID = 9003;
    m_Lightmaps.Get().SetRealtimeLightmaps(&stale, 1);
    SetGIOutputTextureFormat(22);
    // Confirms that the changed format really asks for a rebuild; without one the stale ids would
    // not be put to the test.
    ASSERT_TRUE(m_Manager->NeedsUpdateManagerRebuild());
    Step();
    const dynamic_array<LightmapTextureIDs>& after = m_Lightmaps.Get().GetSharedData().m_RealtimeLightmapTextures;
    ASSERT_EQ(after.size(), 1u);
    ASSERT_NE(AtlasTexture(0), nullptr);
    EXPECT_EQ(after[0].lightmap, AtlasTexture(0)->GetTextureID());
    EXPECT_EQ(after[0].directional, AtlasTexture(1)->GetTextureID());
}

namespace
{
// At namespace scope because the callback is a plain function and cannot carry state of its own.
int32_t s_ProbesChangedCalls = 0;
void CountProbesChanged()
{
    ++s_ProbesChangedCalls;
}

// The solved irradiance of system 0's first texel.
void FirstTexel(Texture2D& atlas, float rgb[3])
{
    // Reads the very first texel of the atlas, which is system 0's because that system starts at
    // the atlas origin. The atlas must be in the RGBM format.
    Enlighten::DecodeRGBM(atlas.GetSharedTextureData()->pixels.data(), rgb);
}
}

TEST_F(GISceneSyncTest, TheSceneAmbientAndLightsReachTheAtlasAndProbes)
{
    ScopedManager<RenderSettings, kRenderSettingsSlot> render;
    // Flat ambient light comes from the sky colour alone, so one assignment controls the whole
    // environment.
    render.Get().m_AmbientMode = kAmbientFlat;
    render.Get().m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    Sync();
    GetGlobalCallbacks().lightsAndProbesChanged.Register(CountProbesChanged);
    // Reset because the counter outlives a single run of the test.
    s_ProbesChangedCalls = 0;
    for (int32_t frame = 0; frame < 3; ++frame)
        Step();
    float grey[3];
    FirstTexel(*AtlasTexture(0), grey);
    EXPECT_GT(grey[0], 0.1f);
    // A grey sky must give equal channels, so red and blue are compared with each other and not
    // with a fixed brightness.
    EXPECT_NEAR(grey[0], grey[2], 0.05f);
    const float greyProbe = m_Manager->GetProbeOutput()[0].sh[0];
    EXPECT_GT(s_ProbesChangedCalls, 0);

    render.Get().m_AmbientSkyColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    for (int32_t frame = 0; frame < 3; ++frame)
        Step();
    float red[3];
    FirstTexel(*AtlasTexture(0), red);
    EXPECT_GT(red[0], grey[0] + 0.1f);
    // The new sky has no blue, so what is left of the grey must fade almost to zero. This also
    // gives the lamp below a dark channel to show up in.
    EXPECT_LT(red[2], 0.02f);
    EXPECT_NE(m_Manager->GetProbeOutput()[0].sh[0], greyProbe);

    // A point light above the upward-facing texels raises them.
    GameObject* lamp = MakeGameObject("Lamp");
    Light* light = static_cast<Light*>(AddComponentByType(*lamp, &Light::s_TypeRecord, nullptr, nullptr));
    light->SetType(kLightPoint);
    light->SetRange(100.0f);
    // Pure blue against a pure red sky: any gain in the blue channel can come only from this lamp.
    light->SetColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    lamp->QueryTransform()->SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    for (int32_t frame = 0; frame < 3; ++frame)
        Step();
    float lit[3];
    FirstTexel(*AtlasTexture(0), lit);
    EXPECT_GT(lit[2], red[2] + 0.1f);
    DestroyObjectImmediate(lamp);
    // The callback list is global, so the function has to be taken off again or later tests would
    // go on calling it.
    GetGlobalCallbacks().lightsAndProbesChanged.Unregister(CountProbesChanged);
}

// The first frame after the scene's systems and probe sets went live waits for their solve,
// whatever the albedo budget: the scene's first picture shows its indirect light and its probes.
// The frames after it keep to the budget.
TEST_F(GISceneSyncTest, TheFirstFrameAfterTheSceneWentLiveBringsItsSolveIn)
{
    ScopedManager<RenderSettings, kRenderSettingsSlot> render;
    render.Get().m_AmbientMode = kAmbientFlat;
    render.Get().m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    Sync();
    m_Manager->SetAlbedoRebuildBudget(0);  // every rebuild pass runs out of time
    // Update alone, without the flush that the frame helper adds: the update itself has to wait
    // for the solve and bring the results in.
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->AreSystemsDataReady());
    float grey[3];
    FirstTexel(*AtlasTexture(0), grey);
    EXPECT_GT(grey[0], 0.1f);
    EXPECT_GT(m_Manager->GetProbeOutput()[0].sh[0], 0.1f);

    const uint64_t steps = m_Manager->GetUpdateSteps();
    m_Manager->RequestAlbedoUpdateForAllSystems();
    m_Manager->Update();
    // The step count stands still because the pending rebuild gets no time, so this update ends
    // before it takes another step. Only the first frame after going live is exempt from the
    // budget.
    EXPECT_EQ(m_Manager->GetUpdateSteps(), steps) << "a rebuild out of time ends the frame again";
}

TEST_F(GISceneSyncTest, AFastEmissionUpdateLightsItsMaterialsTexelsWithoutDrawing)
{
    // System 0's one material cluster belongs to the renderer's material (its instance hash).
    GameObject* gameObject = MakeGameObject("Glowing");
    Renderer* renderer = static_cast<Renderer*>(AddComponentByType(*gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    EnlightenRendererInformation information;
    information.renderer = renderer->GetInstanceID();
    information.systemId = 0;
    information.instanceHash = ToHash128(m_Source.systems[0].guid);
    Mapping().m_Renderers.push_back(information);
    // The system's renderers are a range in the mapping's renderer list, here the single entry at
    // index 0.
    Mapping().m_Systems[0].rendererIndex = 0;
    Mapping().m_Systems[0].rendererSize = 1;
    // Renderers are looked up through this index, so it has to be rebuilt after the list changes
    // and before the emission update asks for one.
    Mapping().BuildRendererIndex();
    Sync();
    for (int32_t frame = 0; frame < 3; ++frame)
        Step();
    float before[3];
    // Taken as a baseline after the first frames, so the checks below measure only what the
    // emission adds.
    FirstTexel(*AtlasTexture(0), before);

    const float colour[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
    ASSERT_TRUE(m_Manager->UpdateRendererEmission(renderer, colour));
    EXPECT_EQ(m_Manager->GetPendingAlbedoIssues().size(), 1u);
    const uint32_t issues = m_Manager->GetAlbedoIssuePasses();
    for (int32_t frame = 0; frame < 3; ++frame)
        Step();
    EXPECT_TRUE(m_Manager->GetPendingAlbedoIssues().empty());
    // Three frames but one pass: the queued issue is carried out once and not repeated each frame.
    EXPECT_EQ(m_Manager->GetAlbedoIssuePasses(), issues + 1);
    float glowing[3];
    FirstTexel(*AtlasTexture(0), glowing);
    EXPECT_GT(glowing[0], before[0] + 0.5f);
    // The emission is pure red, so green must stay where it was.
    EXPECT_NEAR(glowing[1], before[1], 0.05f);

    // Without a system in the mapping nothing is queued.
    GameObject* other = MakeGameObject("Plain");
    Renderer* plain = static_cast<Renderer*>(AddComponentByType(*other, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    EXPECT_FALSE(m_Manager->UpdateRendererEmission(plain, colour));
    EXPECT_FALSE(m_Manager->RequestAlbedoUpdate(plain->GetInstanceID()));
    EXPECT_TRUE(m_Manager->GetPendingAlbedoIssues().empty());
    EXPECT_TRUE(m_Manager->GetPendingAlbedoRequests().empty());
    DestroyObjectImmediate(other);
    DestroyObjectImmediate(gameObject);
}

TEST_F(GISceneSyncTest, RebuildsAndIssuesWithoutTheirInputsFailAndAreRetried)
{
    Sync();
    // Without a graphics device every rebuild is dropped with the meta pass's error.
    LogRecorder log;
    m_Manager->RequestAlbedoUpdateForAllSystems();
    m_Manager->RequestAlbedoUpdateForAllSystems();
    EXPECT_EQ(m_Manager->GetPendingAlbedoRequests().size(), 2u) << "one entry per system";
    // A busy machine may spend a frame's rebuild time on the first; a few frames take both.
    Step();
    // The request list is the stop condition, with a limit of five extra frames so that requests
    // that are never taken end in a failed check and not in an endless loop.
    for (int32_t step = 0; step < 5 && !m_Manager->GetPendingAlbedoRequests().empty(); ++step)
        Step();
    EXPECT_TRUE(m_Manager->GetPendingAlbedoRequests().empty());
    // A dropped rebuild must not leave an issue behind, since there is no new albedo to hand over.
    EXPECT_TRUE(m_Manager->GetPendingAlbedoIssues().empty());
    // One error per system although everything was requested twice, because the second request
    // joined the first.
    EXPECT_EQ(log.WithPrefix("Error: Global Illumination requires a graphics device to render albedo.").size(), 2u);

    // A system whose buffers are gone fails to issue and stays queued, reported once, without
    // holding up the system behind it or spending each frame's time on it.
    const Hash128 guid = ToHash128(m_Source.systems[0].guid);
    // Points into the manager's cache, so it is the data the running system uses; it stays valid
    // because no sync or rebuild happens until the test is done with it.
    RadiosityData* data = m_Manager->GetDataCache().FindSystemData(m_Source.systems[0].dataHash);
    ASSERT_NE(data, nullptr);
    const float colour[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    std::vector<Renderer*> renderers;
    for (int32_t system = 0; system < 2; ++system)
    {
        renderers.push_back(static_cast<Renderer*>(AddComponentByType(*MakeGameObject("Glowing"), &MeshRenderer::s_TypeRecord, nullptr, nullptr)));
        EnlightenRendererInformation information;
        information.renderer = renderers.back()->GetInstanceID();
        information.systemId = system;
        information.instanceHash = ToHash128(m_Source.systems[size_t(system)].guid);
        Mapping().m_Renderers.push_back(information);
    }
    Mapping().BuildRendererIndex();
    // The queue keeps the order of these calls, so system 0, whose buffer is taken away below,
    // stands in front of the working one.
    for (Renderer* renderer : renderers)
        ASSERT_TRUE(m_Manager->UpdateRendererEmission(renderer, colour));
    ASSERT_EQ(m_Manager->GetPendingAlbedoIssues().size(), 2u);
    ASSERT_EQ(m_Manager->GetPendingAlbedoIssues()[0], guid) << "the failing system comes first";
    // The buffer is only unhooked, not freed. This pointer is kept to put it back, since the data
    // needs it again for the retry.
    void* albedo = data->albedoBuffer;
    data->albedoBuffer = nullptr;
    // A busy machine may spend a frame's budget before the second; a few frames issue it.
    for (int32_t step = 0; step < 5 && m_Manager->GetPendingAlbedoIssues().size() > 1; ++step)
        Step();
    // One more frame with only the failing system queued: it is tried again, yet the counts below
    // still allow a single report.
    Step();
    ASSERT_EQ(m_Manager->GetPendingAlbedoIssues().size(), 1u);
    EXPECT_EQ(m_Manager->GetPendingAlbedoIssues()[0], guid);
    EXPECT_EQ(log.WithPrefix("ApplyAlbedo: missing buffer... albedo:").size(), 1u);
    EXPECT_EQ(log.WithPrefix("Failed to issue albedo update.").size(), 1u);
    data->albedoBuffer = albedo;
    Step();
    EXPECT_TRUE(m_Manager->GetPendingAlbedoIssues().empty());
    // The record of the failure is cleared once the issue succeeds, not just the queue entry.
    EXPECT_TRUE(m_Manager->GetReportedAlbedoFailures().empty());
    for (Renderer* renderer : renderers)
        DestroyObjectImmediate(renderer->GetGameObjectPtr());
}
