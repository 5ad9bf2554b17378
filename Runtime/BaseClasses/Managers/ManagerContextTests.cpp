/*
 * Checks the manager table against real serialized files written to a temporary folder. Store
 * builds objects of given types, writes them to a file and hands back an instance id; the tests
 * then run the loaders on that file and look at the table and the returned text. The table is
 * shared by the whole process, so the fixture copies it before each test and puts it back
 * afterwards, destroying the managers a test left in it. The slot types must already be filled in
 * when these tests start.
 */
#include "Runtime/BaseClasses/Managers/ManagerContext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// Repeats the loader's private list, so a slot added there has to be added here, or its manager is
// not stored and the load fails.
const int32_t kStartupSlots[] = {
    kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
    kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot,
};

// Each test writes files of its own, so the objects stored for one never answer another, and
// leaves the manager table as it found it.
class ManagerContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetManagerTable();
        m_Path = m_Folder.Child("globalgamemanagers");
        m_PreloadPath = m_Path + ".assets";
    }
    void TearDown() override
    {
        ManagerTable& table = GetManagerTable();
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
        {
            // Managers that were there before the test are left alone. Destroying a manager
            // empties its own slots, so one held in two slots is not destroyed twice.
            if (table.managers[slot] != nullptr && table.managers[slot] != m_Saved.managers[slot])
                Object::DestroySingleObject(table.managers[slot]);
        }
        for (Object* object : m_Extra)
            Object::DestroySingleObject(object);
        // Comes last, because destruction writes nulls into the live table.
        table = m_Saved;
    }

    // Adds an object of type at localID to the file at path and writes the file again.
    InstanceID Store(const std::string& path, int64_t localID, const TypeRecord* type)
    {
        // The file is rewritten whole, so earlier entries are remembered for each path: storing id
        // 1 and then id 5 writes a file with both.
        std::map<int64_t, const TypeRecord*>& stored = m_Stored[path];
        stored[localID] = type;
        SerializedFileWriter writer;
        std::vector<Object*> objects;
        for (const auto& entry : stored)
        {
            objects.push_back(Object::Produce(entry.second, entry.second, 0, kMemBaseObject, kCreateObjectDefault));
            // A built player's data carries a data version the engine reads.
            if (objects.back()->IsDerivedFrom(&BuildSettings::s_TypeRecord))
                static_cast<BuildSettings*>(objects.back())->m_Version = "5.0.0a1";
            writer.AddObject(entry.first, *objects.back());
        }
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        // These objects served only as a source for the writer; the loaders create their own from
        // the file.
        for (Object* object : objects)
            Object::DestroySingleObject(object);

        PersistentManager& persistent = GetPersistentManager();
        // A stream still open on this path would describe the file before the rewrite.
        persistent.UnloadStream(path.c_str(), true);
        return persistent.GetInstanceIDFromPathAndLocalID(path.c_str(), localID);
    }
    void StoreStartupManagers()
    {
        for (int32_t slot : kStartupSlots)
            Store(m_Path, slot + 1, GetManagerTable().types[slot]);
    }

    ManagerTable m_Saved;
    TemporaryFolder m_Folder;
    std::map<std::string, std::map<int64_t, const TypeRecord*>> m_Stored;
    std::string m_Path;
    std::string m_PreloadPath;
    std::vector<Object*> m_Extra;  // loaded objects that sit in no slot
};

TEST_F(ManagerContextTest, SlotTypesAreTheBuiltInClassesByName)
{
    const ManagerTable& table = GetManagerTable();
    EXPECT_EQ(table.types[kTagManagerSlot], &TagManager::s_TypeRecord);
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
    {
        SCOPED_TRACE(GetManagerClassName(slot));
        // These five classes are not registered, so the lookup by name finds nothing and their
        // types stay null.
        const bool notBuiltIn = slot == kPhysics2DSettingsSlot || slot == kClusterInputManagerSlot
            || slot == kCrashReportManagerSlot || slot == kStreamingManagerSlot || slot == kOcclusionCullingSettingsSlot;
        if (notBuiltIn)
        {
            EXPECT_EQ(table.types[slot], nullptr);
            continue;
        }
        ASSERT_NE(table.types[slot], nullptr);
        EXPECT_STREQ(table.types[slot]->className, GetManagerClassName(slot));
    }
}

TEST_F(ManagerContextTest, DestroyingAManagerEmptiesItsSlots)
{
    Object* manager = Object::Produce(&TagManager::s_TypeRecord, &TagManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(manager, nullptr);
    SetManagerInContext(kTagManagerSlot, manager);
    // A second slot, of another kind, shows that clean-up goes through the whole table.
    SetManagerInContext(kRenderSettingsSlot, manager);
    EXPECT_TRUE(HasManagerInContext(kTagManagerSlot));
    EXPECT_STREQ(manager->GetName(), "TagManager");

    Object::DestroySingleObject(manager);
    EXPECT_FALSE(HasManagerInContext(kTagManagerSlot));
    EXPECT_FALSE(HasManagerInContext(kRenderSettingsSlot));
    // 27 and -1 lie just outside the valid range of 0 to 26.
    EXPECT_EQ(GetManagerFromContext(kManagerCount), nullptr);
    EXPECT_EQ(GetManagerFromContext(-1), nullptr);
}

TEST_F(ManagerContextTest, LoadGlobalManagersFillsTheStartupSlots)
{
    StoreStartupManagers();
    ConsoleCapture console;
    EXPECT_STREQ(LoadGlobalManagers(m_Path.c_str()).c_str(), "");
    EXPECT_EQ(console.Text(), "");
    for (int32_t slot : kStartupSlots)
    {
        SCOPED_TRACE(slot);
        Object* manager = GetManagerFromContext(slot);
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->IsDerivedFrom(GetManagerTable().types[slot]));
    }
}

TEST_F(ManagerContextTest, LoadGlobalManagersNamesTheSlotThatFailed)
{
    const char* const kTail = ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.";
    StoreStartupManagers();
    // Local id 2 holds the input manager's place with an object of another class.
    Store(m_Path, 2, &TagManager::s_TypeRecord);
    EXPECT_STREQ(LoadGlobalManagers(m_Path.c_str()).c_str(), (std::string("Failed to load InputManager (internal index #1") + kTail).c_str());
    // The object of the wrong class stays in its slot, where TearDown finds and destroys it.
    ASSERT_NE(GetManagerFromContext(kInputManagerSlot), nullptr);

    // Nothing stored at all: the first slot fails and stays empty.
    m_Extra.push_back(GetManagerFromContext(kPlayerSettingsSlot));
    // This load overwrites the slot with null, so the manager loaded earlier is kept in m_Extra
    // for TearDown.
    EXPECT_STREQ(LoadGlobalManagers("no-such-globalgamemanagers").c_str(), (std::string("Failed to load PlayerSettings (internal index #0") + kTail).c_str());
    EXPECT_FALSE(HasManagerInContext(kPlayerSettingsSlot));
}

TEST_F(ManagerContextTest, LoadAllGlobalManagersLoadsMaskedBuiltInSlotsAndThePreloadFile)
{
    // Neither file exists yet. Missing managers are not an error to this loader, so the first
    // failure it reports is the preload object.
    EXPECT_STREQ(LoadAllGlobalManagers(m_Path.c_str(), m_PreloadPath.c_str(), ~0u).c_str(), "PreloadData is missing. It should always be there.");

    Store(m_Path, kTagManagerSlot + 1, &TagManager::s_TypeRecord);
    Store(m_Path, kTimeManagerSlot + 1, GetManagerTable().types[kTimeManagerSlot]);
    // Slot 14 has no type, so the object stored at local id 15 must not be loaded into it.
    Store(m_Path, kPhysics2DSettingsSlot + 1, &TagManager::s_TypeRecord);
    const InstanceID preloadID = Store(m_PreloadPath, 1, &PreloadData::s_TypeRecord);
    const InstanceID assetID = Store(m_PreloadPath, 5, &TagManager::s_TypeRecord);
    PreloadData* preload = static_cast<PreloadData*>(Object::IDToPointer(preloadID));
    ASSERT_NE(preload, nullptr);
    m_Extra.push_back(preload);
    // Added in memory and not in the file, so the loader sees it only by getting this same object
    // back.
    preload->m_Assets.push_back(assetID);

    // Bit 7 is cleared, so the time manager stored at local id 8 is skipped.
    const uint32_t mask = ~(1u << kTimeManagerSlot);
    ConsoleCapture console;
    EXPECT_STREQ(LoadAllGlobalManagers(m_Path.c_str(), m_PreloadPath.c_str(), mask).c_str(), "");
    // Every stored object reads back whole.
    EXPECT_EQ(console.Text(), "");
    EXPECT_NE(GetManagerFromContext(kTagManagerSlot), nullptr);
    EXPECT_NE(GetManagerFromContext(kTagManagerSlot), m_Saved.managers[kTagManagerSlot]);
    EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), m_Saved.managers[kTimeManagerSlot]);
    EXPECT_EQ(GetManagerFromContext(kPhysics2DSettingsSlot), nullptr);
    // Looked up without loading, so a result shows that the loader had already brought the asset
    // in.
    Object* asset = Object::IDToPointerThreadSafe(assetID, kIDToPointerNoLoad);
    ASSERT_NE(asset, nullptr);
    m_Extra.push_back(asset);
}
}
