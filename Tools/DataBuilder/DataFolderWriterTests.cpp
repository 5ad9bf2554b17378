/*
 * Drives the folder writer end to end: objects are produced in memory, written into a temporary
 * folder, and then either loaded back through the persistent manager or checked as raw bytes. The
 * fixture keeps the pointers of the objects it makes, and the tests add the objects they load
 * back, so that one teardown destroys them. Names, slot handling, the build settings version,
 * failed writes and the packed archive are covered in turn.
 */
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Misc/Resources/ResourceManager.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/ArchiveWriter.h"

namespace
{
template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so a caller cannot tell a missing file
    // from an empty one.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class DataFolderWriterTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Objects loaded back from the file are in this list too, so they are destroyed before the
        // stream they came from is unloaded. The temporary folder is a member and still exists at
        // this point.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        GetPersistentManager().UnloadStream(m_Writer.PathOf(DataFolderWriter::kGlobalGameManagersName).c_str(), true);
    }

    template<class T>
    T* Make()
    {
        T* object = Produce<T>();
        // The fixture owns the object from here on. The writer is handed plain references and
        // pointers, so the object has to live until the write is done, which destroying it in
        // TearDown ensures.
        m_Objects.push_back(object);
        return object;
    }

    TemporaryFolder m_Folder;
    // Must stay declared after m_Folder, because members are initialized in declaration order and
    // this initializer reads the folder's path.
    DataFolderWriter m_Writer { m_Folder.Path() };
    std::vector<Object*> m_Objects;
};
}

TEST(DataFolderWriter, FileNamesFollowTheBuildIndex)
{
    const struct
    {
        int32_t index;
        const char* level;
        const char* sharedAssets;
    } cases[] = { { 0, "level0", "sharedassets0.assets" }, { 3, "level3", "sharedassets3.assets" }, { 12, "level12", "sharedassets12.assets" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ(DataFolderWriter::LevelName(c.index), c.level);
        EXPECT_EQ(DataFolderWriter::SharedAssetsName(c.index), c.sharedAssets);
    }
    EXPECT_EQ(DataFolderWriter("Data").PathOf("level0"), "Data/level0");
    // An empty folder gives the bare name, without a leading slash that would turn it into an
    // absolute path.
    EXPECT_EQ(DataFolderWriter("").PathOf("level0"), "level0");
}

TEST_F(DataFolderWriterTest, GlobalManagersAreStoredAtTheirSlotPlusOneAndTheLastOfASlotWins)
{
    BuildSettings* replaced = Make<BuildSettings>();
    replaced->scenes.push_back(core::string("Assets/Replaced.scene"));
    BuildSettings* build = Make<BuildSettings>();
    for (const char* path : { "Assets/A.scene", "Assets/B.scene", "Assets/C.scene" })
        build->scenes.push_back(core::string(path));
    // The two build settings are added with another manager between them, so the replacement has
    // to be found by slot and not just by looking at the last entry.
    m_Writer.AddGlobalManager(kBuildSettingsSlot, *replaced);
    m_Writer.AddGlobalManager(kResourceManagerSlot, *Make<ResourceManager>());
    m_Writer.AddGlobalManager(kBuildSettingsSlot, *build);
    ASSERT_TRUE(m_Writer.WriteGlobalGameManagers());

    const std::string path = m_Writer.PathOf(DataFolderWriter::kGlobalGameManagersName);
    EXPECT_EQ(path, m_Folder.Child("globalgamemanagers"));
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    GetPersistentManager().ListObjectsAndTypesInFile(path.c_str(), localIDs, types);
    // Three additions, two of them for the same slot, leave two objects.
    ASSERT_EQ(localIDs.size(), 2u);
    EXPECT_EQ(localIDs[0], kBuildSettingsSlot + 1);
    EXPECT_EQ(types[0], &BuildSettings::s_TypeRecord);
    EXPECT_EQ(localIDs[1], kResourceManagerSlot + 1);
    EXPECT_EQ(types[1], &ResourceManager::s_TypeRecord);

    Object* stored = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), kBuildSettingsSlot + 1));
    ASSERT_NE(stored, nullptr);
    // Registered before the remaining checks, since a failing ASSERT returns from the test at once
    // and TearDown must still destroy the object.
    m_Objects.push_back(stored);
    const BuildSettings& read = static_cast<const BuildSettings&>(*stored);
    ASSERT_EQ(read.scenes.size(), 3u);
    EXPECT_STREQ(read.scenes[2].c_str(), "Assets/C.scene");
    // The test sets no version itself, so the value read back is the stamp given by the writer.
    EXPECT_STREQ(read.m_Version.c_str(), BuildSettings::kOldestReadableVersion);
    EXPECT_FALSE(read.IsIncompatible());
}

TEST_F(DataFolderWriterTest, BuildSettingsVersionSetAfterAddingIsWritten)
{
    BuildSettings* build = Make<BuildSettings>();
    m_Writer.AddGlobalManager(kBuildSettingsSlot, *build);
    // Replaces the stamp after the object was added. The change reaches the file only because the
    // writer refers to the object itself and serializes it later.
    build->m_Version = "2019.4.1f1";
    ASSERT_TRUE(m_Writer.WriteGlobalGameManagers());

    const std::string path = m_Writer.PathOf(DataFolderWriter::kGlobalGameManagersName);
    Object* stored = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), kBuildSettingsSlot + 1));
    ASSERT_NE(stored, nullptr);
    m_Objects.push_back(stored);
    EXPECT_STREQ(static_cast<const BuildSettings&>(*stored).m_Version.c_str(), "2019.4.1f1");
}

TEST_F(DataFolderWriterTest, MissingObjectOrUnwritableFolderFails)
{
    // One null object fails the whole write, even though the object before it is valid. The next
    // check accepts either no file or an empty one, but no partial content.
    EXPECT_FALSE(m_Writer.WriteLevel(0, { { 1, Make<BuildSettings>() }, { 2, nullptr } }));
    EXPECT_EQ(ReadAll(m_Folder.Child("level0")), "");
    // The subfolder is named but not created, so both writing a file into it and listing it for
    // packing have to fail.
    DataFolderWriter nowhere(m_Folder.Child("absent"));
    EXPECT_FALSE(nowhere.WriteSharedAssets(0, { { 1, Make<BuildSettings>() } }));
    EXPECT_EQ(nowhere.PackArchive(ArchiveWriterSettings()), "");
}

TEST_F(DataFolderWriterTest, PackedArchiveLiesBesideTheFilesAndHoldsThem)
{
    ASSERT_TRUE(m_Writer.WriteLevel(0, { { 1, Make<BuildSettings>() } }));
    ASSERT_TRUE(m_Writer.WriteDefaultResources({ { 1, Make<ResourceManager>() } }));
    const std::string archive = m_Writer.PackArchive(ArchiveWriterSettings());
    EXPECT_EQ(archive, m_Folder.Child("data.vorel3d"));
    const std::string bytes = ReadAll(archive);
    EXPECT_EQ(bytes.compare(0, 7, "VorelFS"), 0);
    // The directory is stored uncompressed by default; packing again leaves the archive out.
    const std::string again = ReadAll(m_Writer.PackArchive(ArchiveWriterSettings()));
    for (const char* name : { "level0", "vorel default resources" })
        EXPECT_NE(again.find(name), std::string::npos) << name;
    EXPECT_EQ(again.find("data.vorel3d"), std::string::npos);
}
