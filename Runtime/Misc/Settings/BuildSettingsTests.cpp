/*
 * Checks BuildSettings through gtest: scene lookup, folder matching, and what survives a trip
 * through the serializers. Tests on the fixture fill the public fields of one fresh object, then
 * query it or write it to bytes and read those into a second object. Objects are compared by
 * flattening each to a string, so a field left out of that string goes unnoticed by the
 * comparison.
 */
#include "Runtime/Misc/Settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// The caller owns the result and ends it with Object::DestroySingleObject. The cast is unchecked
// and relies on the record passed to Produce being that of BuildSettings.
BuildSettings* MakeBuildSettings()
{
    return static_cast<BuildSettings*>(Object::Produce(&BuildSettings::s_TypeRecord, &BuildSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

Hash128 MakeHash(uint64_t first, uint64_t second)
{
    Hash128 hash {};
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = second;
    return hash;
}

// Each item is ended by ";" rather than separated by it, so an empty list gives "" while a list
// holding one empty string gives ";".
std::string Join(const dynamic_array<core::string>& list)
{
    std::string text;
    for (const core::string& item : list)
        text += std::string(item.c_str()) + ";";
    return text;
}

// Lists are written in their stored order, so two objects with the same entries in another order
// describe differently. The sorting check depends on that.
std::string Describe(const BuildSettings& settings)
{
    std::string text = Join(settings.scenes) + "|" + Join(settings.preloadedPlugins) + "|" + Join(settings.enabledVRDevices) + "|" + Join(settings.buildTags) + "|";
    for (uint32_t word : settings.buildGUID.data)
        text += std::to_string(word) + ",";
    for (const BuildSettings::ClassHash& entry : settings.runtimeClassHashes)
        text += std::string(entry.type != nullptr ? entry.type->className : "none") + "=" + Hash128ToString(entry.hash).c_str() + ",";
    for (const BuildSettings::ScriptHash& entry : settings.scriptHashes)
        text += std::string(Hash128ToString(entry.first).c_str()) + ">" + Hash128ToString(entry.second).c_str() + ",";
    // Each flag has a fixed position in the run of digits, so two swapped flags of different value
    // show up as a difference.
    for (bool flag : { settings.enableDynamicBatching, settings.hasShadows, settings.hasSoftShadows, settings.hasLocalLightShadows, settings.isDebugBuild,
             settings.isWsaHolographicRemotingEnabled, settings.usesOnMouseEvents, settings.hasClusterRendering })
        text += flag ? "1" : "0";
    text += std::string("|") + settings.m_AuthToken.c_str() + "|" + settings.m_Version.c_str() + "|";
    for (int32_t api : settings.m_GraphicsAPIs)
        text += std::to_string(api) + ",";
    return text;
}

class BuildSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Settings = MakeBuildSettings(); }
    void TearDown() override { Object::DestroySingleObject(m_Settings); }

    void SetScenes(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths)
            m_Settings->scenes.push_back(core::string(path));
    }

    BuildSettings* m_Settings = nullptr;
};
}

TEST_F(BuildSettingsTest, SceneFileNamesFollowTheScenesAfterAwake)
{
    m_Settings->AwakeFromLoad(0);
    EXPECT_EQ(Join(m_Settings->GetSceneFileNames()), "");

    // File names come from the position, not the path: three scenes give level0 to level2.
    SetScenes({ "Assets/a.level", "Assets/b.level", "Assets/c.level" });
    m_Settings->AwakeFromLoad(0);
    EXPECT_EQ(Join(m_Settings->GetSceneFileNames()), "level0;level1;level2;");
    EXPECT_STREQ(m_Settings->GetScenePathAt(1).c_str(), "Assets/b.level");
    // -1 and 3 lie just outside the valid indexes 0 to 2 and must give an empty path.
    EXPECT_STREQ(m_Settings->GetScenePathAt(-1).c_str(), "");
    EXPECT_STREQ(m_Settings->GetScenePathAt(3).c_str(), "");
}

// Two scenes are called Main, at 0 and 2, so the bare name must give the lower index. A path query
// has two accepted forms, whole or stripped of both "Assets/" and extension. Removing just one of
// the two, as "Levels/Forest.level" does, finds nothing.
TEST_F(BuildSettingsTest, FindSceneIndexMatchesBareNamesAndPaths)
{
    SetScenes({ "Assets/Scenes/Main.level", "Assets/Levels/Forest.level", "Other/Main.level", "Assets/Scenes/Forest.scene" });
    const struct
    {
        const char* query;
        int32_t index;
    } cases[] = {
        { "main", 0 },                         // bare name, first in build order
        { "FOREST", 1 },
        { "Main.level", -1 },                  // a bare name is compared without extension
        { "Mai", -1 },
        { "assets/levels/forest.level", 1 },   // the full path
        { "Scenes/Forest", 3 },                // without "Assets/" and the extension
        { "Other/Main", 2 },                   // outside "Assets/" only the extension goes
        { "Levels/Forest.level", -1 },
        { "Assets/Scenes/Main", -1 },
        { "", -1 },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(m_Settings->FindSceneIndex(testCase.query), testCase.index) << testCase.query;
}

// Case is ignored and the slash ending the folder is optional, but a match must end at a folder
// border: "AssetsMore/Main" begins with the right letters and is still outside. An empty folder
// contains any path.
TEST(BuildSettings, IsPathInFolder)
{
    const struct
    {
        const char* path;
        const char* prefix;
        bool inside;
    } cases[] = {
        { "Assets/Main", "Assets/", true },
        { "assets/Main", "Assets/", true },
        { "Assets", "Assets/", true },
        { "Assets/", "Assets", true },
        { "AssetsMore/Main", "Assets/", false },
        { "Asset", "Assets/", false },
        { "Other/Main", "Assets/", false },
        { "anything", "", true },
        { "Ab/c", "A/", false },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(IsPathInFolder(testCase.path, testCase.prefix), testCase.inside) << testCase.path << " in " << testCase.prefix;
}

TEST_F(BuildSettingsTest, FieldsSurviveEveryStreamSerializerWithTheClassHashesSorted)
{
    SetScenes({ "Assets/Main.level", "Assets/a scene path longer than sixteen.level" });
    m_Settings->preloadedPlugins.push_back(core::string("plugin"));
    m_Settings->enabledVRDevices.push_back(core::string("None"));
    // An empty tag is still an element and must not be dropped; Join shows it as ";".
    m_Settings->buildTags.push_back(core::string(""));
    m_Settings->buildGUID = GUID { { 1, 0xFFFFFFFFu, 3, 0x80000000u } };
    const TypeRecord* preload = &PreloadData::s_TypeRecord;
    const TypeRecord* build = &BuildSettings::s_TypeRecord;
    // The expected order follows the addresses of the two records, which are not known in advance,
    // so it is worked out at run time.
    const TypeRecord* later = preload < build ? build : preload;
    const TypeRecord* earlier = preload < build ? preload : build;
    // Sorted by class, then by the hash words compared unsigned.
    m_Settings->runtimeClassHashes.push_back({ earlier, MakeHash(2, 3) });
    m_Settings->runtimeClassHashes.push_back({ earlier, MakeHash(2, 9) });
    // Read as signed, this word would be negative and sort before 2. Its place after the two
    // smaller hashes of the same class holds only for an unsigned comparison.
    m_Settings->runtimeClassHashes.push_back({ earlier, MakeHash(0x8000000000000000ull, 0) });
    m_Settings->runtimeClassHashes.push_back({ later, MakeHash(1, 1) });
    // The script hashes are out of order, 9 before 3, and are expected back like that: only the
    // class hashes get sorted.
    m_Settings->scriptHashes.push_back({ MakeHash(9, 9), MakeHash(1, 2) });
    m_Settings->scriptHashes.push_back({ MakeHash(3, 4), MakeHash(5, 6) });
    m_Settings->hasShadows = false;
    m_Settings->hasClusterRendering = true;
    m_Settings->m_AuthToken = "token-123";
    m_Settings->m_Version = "2019.4.1f1";
    for (int32_t api : { 17, 11, -3 })
        m_Settings->m_GraphicsAPIs.push_back(api);
    CheckObjectThroughEverySerializer(*m_Settings, MakeBuildSettings, Describe);

    // Stored out of order, the class hashes come back sorted.
    const std::string sorted = Describe(*m_Settings);
    // The expected text was taken before this reversal, so the comparison below passes only if the
    // trip restores the order.
    std::reverse(m_Settings->runtimeClassHashes.begin(), m_Settings->runtimeClassHashes.end());
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Settings);
    BuildSettings* read = MakeBuildSettings();
    EXPECT_TRUE(ReadBinaryBytes(*read, bytes));
    EXPECT_EQ(Describe(*read), sorted);
    EXPECT_FALSE(read->IsIncompatible());
    Object::DestroySingleObject(read);
}

// An entry with an unregistered class id must come back with the placeholder record, and an entry
// without a type must come back without one.
TEST_F(BuildSettingsTest, ClassIdsResolveThroughTheRegistryWithPlaceholdersForUnknownOnes)
{
    // Written through a stand-in record whose class id is not registered.
    static TypeRecord unknown {};
    unknown.persistentTypeID = 987654;
    unknown.className = "Unknown";
    m_Settings->runtimeClassHashes.push_back({ &unknown, MakeHash(1, 0) });
    m_Settings->runtimeClassHashes.push_back({ nullptr, MakeHash(2, 0) });
    m_Settings->m_Version = "5.0.0a1";
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Settings);

    BuildSettings* read = MakeBuildSettings();
    EXPECT_TRUE(ReadBinaryBytes(*read, bytes));
    ASSERT_EQ(read->runtimeClassHashes.size(), 2u);
    for (const BuildSettings::ClassHash& entry : read->runtimeClassHashes)
    {
        // Reading may reorder the entries, so each is recognised by its hash: first word 2 was
        // written with a null type, 1 with the unknown record.
        if (entry.hash.hashData.u64[0] == 2)
            EXPECT_EQ(entry.type, nullptr);
        else
            EXPECT_EQ(entry.type, FindTypeByPersistentIDOrPlaceholder(987654));
    }
    // Without this check the comparison in the loop would also pass if the lookup gave null on
    // both sides.
    EXPECT_NE(FindTypeByPersistentIDOrPlaceholder(987654), nullptr);
    Object::DestroySingleObject(read);
}

TEST_F(BuildSettingsTest, DataOlderThan5_0_0a1IsIncompatibleAndTheTokenIsNeverLogged)
{
    const struct
    {
        const char* version;
        bool incompatible;
    } cases[] = {
        { "5.0.0a1", false },
        { "5.0.0b1", false },
        { "2019.4.1f1", false },
        { "4.7.2f1", true },
        { "4.0.0a1", true },
        { "1.6.0", true },
    };
    m_Settings->m_AuthToken = "secret-auth-token";
    for (const auto& testCase : cases)
    {
        m_Settings->m_Version = testCase.version;
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Settings);
        BuildSettings* read = MakeBuildSettings();
        // Created before the read to catch what it logs, and anew for each version so that a
        // message from an earlier case cannot count.
        ConsoleCapture console;
        // Old data still reads successfully; only the flag and the log message tell that it is
        // incompatible.
        EXPECT_TRUE(ReadBinaryBytes(*read, bytes));
        EXPECT_EQ(read->IsIncompatible(), testCase.incompatible) << testCase.version;
        EXPECT_EQ(console.Contains("Incompatible build settings."), testCase.incompatible) << testCase.version;
        EXPECT_FALSE(console.Contains("secret")) << console.Text();
        EXPECT_STREQ(read->m_AuthToken.c_str(), "secret-auth-token");
        Object::DestroySingleObject(read);
    }
}
