/*
 * Checks the defaults, the range checks and the stored form of the project's navigation settings.
 * Most comparisons go through Describe, which flattens an object into one line of text, so a whole
 * object can be compared or searched at once. Data as an older or foreign writer would leave it is
 * built in StoredProjectSettings, written to bytes, and read back by both the binary and the
 * converting reader, which must agree on the repaired result.
 */
#include "Modules/AI/NavMeshProjectSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
NavMeshProjectSettings* MakeProjectSettings()
{
    return static_cast<NavMeshProjectSettings*>(Object::Produce(&NavMeshProjectSettings::s_TypeRecord, &NavMeshProjectSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// Owns one produced object for a scope. The class's destructor is protected, so the object has to
// end through DestroySingleObject; a copy of this holder would destroy it a second time.
struct ScopedProjectSettings
{
    NavMeshProjectSettings* object = MakeProjectSettings();
    ~ScopedProjectSettings() { Object::DestroySingleObject(object); }
    NavMeshProjectSettings* operator->() const { return object; }
};

// Gives areas, last agent type ID and agent types in that order. A reset object starts
// "Walkable:1.000000;Not Walkable:1.000000;Jump:2.000000;", goes on with ":1.000000;" for each
// unnamed area, and ends "-887442657;Humanoid=0,0.750000;".
std::string Describe(const NavMeshProjectSettings& settings)
{
    std::string text;
    for (int index = 0; index < NavMeshProjectSettings::kAreaCount; ++index)
        text += std::string(settings.GetAreaName(index).c_str()) + ":" + std::to_string(settings.GetAreaCost(index)) + ";";
    text += std::to_string(settings.GetLastAgentTypeID()) + ";";
    for (int index = 0; index < settings.GetSettingsCount(); ++index)
    {
        const NavMeshBuildSettings& entry = *settings.GetSettingsByIndex(index);
        // GetSettingsName does no range check, so a setting beyond the names is shown as "-".
        const char* name = index < settings.GetSettingNamesCount() ? settings.GetSettingsName(index).c_str() : "-";
        text += std::string(name) + "=" + std::to_string(entry.agentTypeID) + "," + std::to_string(entry.agentClimb) + ";";
    }
    return text;
}

// The stored form written from plain records, as older or foreign data would hold it.
struct StoredProjectSettings
{
    dynamic_array<NavMeshAreaData> areas;
    // Differs from the value Reset gives, so finding ";5;" in a description shows that the ID came
    // from the stored data.
    int32_t lastAgentTypeID = 5;
    dynamic_array<NavMeshBuildSettings> settings;
    dynamic_array<core::string> names;

    static const char* GetTypeString() { return "NavMeshProjectSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // Order, names and alignment follow NavMeshProjectSettings::Transfer. The plain binary
        // reader has no field names to go by, so a difference in order would shift everything
        // after it.
        transfer.Transfer(areas, "areas");
        transfer.Align();
        transfer.Transfer(lastAgentTypeID, "m_LastAgentTypeID");
        transfer.Transfer(settings, "m_Settings");
        transfer.Align();
        transfer.Transfer(names, "m_SettingNames");
        transfer.Align();
    }
};

// Reads stored through both binary readers into reset objects and describes what they hold.
std::vector<std::string> ReadStored(StoredProjectSettings& stored)
{
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    std::vector<std::string> results;
    for (bool converting : {false, true})
    {
        ScopedProjectSettings settings;
        // Fills the whole table first, which makes it visible that a short stored table leaves the
        // later areas alone.
        settings->Reset();
        const bool read = converting ? ReadConvertingBytes(*settings.object, bytes, tree) : ReadBinaryBytes(*settings.object, bytes);
        EXPECT_TRUE(read) << (converting ? "converting" : "binary");
        results.push_back(Describe(*settings.object));
    }
    return results;
}

TEST(NavMeshProjectSettingsTests, Reset_GivesThreeNamedAreasAndTheHumanoid)
{
    ScopedProjectSettings settings;
    settings->Reset();
    EXPECT_STREQ(settings->GetAreaName(0).c_str(), "Walkable");
    EXPECT_STREQ(settings->GetAreaName(1).c_str(), "Not Walkable");
    EXPECT_STREQ(settings->GetAreaName(2).c_str(), "Jump");
    EXPECT_EQ(settings->GetAreaCost(2), 2.0f);
    for (int index = 3; index < NavMeshProjectSettings::kAreaCount; ++index)
    {
        EXPECT_TRUE(settings->GetAreaName(index).empty());
        EXPECT_EQ(settings->GetAreaCost(index), 1.0f);
    }
    ASSERT_EQ(settings->GetSettingsCount(), 1);
    const NavMeshBuildSettings& humanoid = *settings->GetSettingsByIndex(0);
    EXPECT_EQ(humanoid.agentTypeID, 0);
    // Apart from the climb, these values are the defaults of NavMeshBuildSettings, so a change
    // there shows up here.
    EXPECT_EQ(humanoid.agentRadius, 0.5f);
    EXPECT_EQ(humanoid.agentHeight, 2.0f);
    EXPECT_EQ(humanoid.agentSlope, 45.0f);
    EXPECT_EQ(humanoid.agentClimb, 0.75f);
    EXPECT_EQ(humanoid.cellSize, 1.0f / 6.0f);
    EXPECT_EQ(humanoid.tileSize, 256);
    EXPECT_STREQ(settings->GetSettingsName(0).c_str(), "Humanoid");
    EXPECT_EQ(settings->GetLastAgentTypeID(), -887442657);
    // One past the end and one below the start both have to give null.
    EXPECT_EQ(settings->GetSettingsByIndex(1), nullptr);
    EXPECT_EQ(settings->GetSettingsByIndex(-1), nullptr);
}

TEST(NavMeshProjectSettingsTests, GetAreaCost_OutsideTheTableLogsAndGivesZero)
{
    ScopedProjectSettings settings;
    settings->Reset();
    LogRecorder log;
    // 31 is the last valid index and must not log; 32 and -1 lie just outside at either end and
    // log once each.
    EXPECT_EQ(settings->GetAreaCost(31), 1.0f);
    EXPECT_TRUE(log.WithPrefix("Index").empty());
    EXPECT_EQ(settings->GetAreaCost(32), 0.0f);
    EXPECT_EQ(settings->GetAreaCost(-1), 0.0f);
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Index");
    ASSERT_EQ(errors.size(), 2u);
    for (const RecordedLogEntry& entry : errors)
    {
        EXPECT_EQ(entry.message, "Index out of bounds");
        EXPECT_EQ(entry.type, kLogTypeError);
    }
}

TEST(NavMeshProjectSettingsTests, ResetObject_SurvivesEverySerializer)
{
    ScopedProjectSettings settings;
    settings->Reset();
    // The factory makes the objects to read into. Describe is the measure of equality, so a field
    // it does not print is not compared here.
    CheckObjectThroughEverySerializer(*settings.object, MakeProjectSettings, [](NavMeshProjectSettings& value) { return Describe(value); });
}

TEST(NavMeshProjectSettingsTests, Reading_NormalisesAreaZeroNamesAndAgentTypes)
{
    // For "only agent type 7" the default entry is put in front of the stored one, giving types 0
    // and 7. There is still just one name, so "Big" is shown with type 0 and type 7 gets "-". The
    // inserted entry has a climb of 0.75, whereas entries built by the test keep the plain default
    // of 0.4, which tells the two apart.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> areas;
        std::vector<int32_t> agentTypes;
        std::vector<const char*> names;
        const char* expectedPrefix;  // areas 0-2
        const char* expectedAgents;  // the agent-type part of the description
    } cases[] = {
        {"area 0 Default", {{"Default", 1.0f}}, {0}, {"Humanoid"}, "Walkable:1.000000;Not Walkable:1.000000;Jump:2.000000;", "Humanoid=0,0.400000;"},
        {"area 0 default", {{"default", 1.0f}}, {0}, {"Humanoid"}, "default:1.000000;Not Walkable:1.000000;", "Humanoid=0,0.400000;"},
        {"only agent type 7", {}, {7}, {"Big"}, "Walkable:", "Big=0,0.750000;-=7,0.400000;"},
        {"no names", {}, {0}, {}, "Walkable:", "Humanoid=0,0.400000;"},
        {"empty first name", {}, {0, 3}, {"", "Big"}, "Walkable:", "Humanoid=0,0.400000;Big=3,0.400000;"},
        {"fewer than 32 areas", {{"Grass", 3.0f}, {"Mud", 4.0f}}, {0}, {"Humanoid"}, "Grass:3.000000;Mud:4.000000;Jump:2.000000;", "Humanoid=0,0.400000;"},
    };
    for (const Case& testCase : cases)
    {
        StoredProjectSettings stored;
        // Just the listed areas are stored, not all 32, so these cases also cover a table shorter
        // than the object's.
        for (const auto& [areaName, cost] : testCase.areas)
            stored.areas.push_back({core::string(areaName), cost});
        for (int32_t id : testCase.agentTypes)
        {
            NavMeshBuildSettings entry;
            entry.agentTypeID = id;
            stored.settings.push_back(entry);
        }
        for (const char* settingName : testCase.names)
            stored.names.push_back(core::string(settingName));
        for (const std::string& description : ReadStored(stored))
        {
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means the description begins with the prefix.
            EXPECT_EQ(description.rfind(testCase.expectedPrefix, 0), 0u) << testCase.name << ": " << description;
            // The leading ";5;" ties the match to the place right after the last agent type ID, so
            // the agent part has to begin with the first setting.
            EXPECT_NE(description.find(";5;" + std::string(testCase.expectedAgents)), std::string::npos) << testCase.name << ": " << description;
        }
    }
}

TEST(NavMeshProjectSettingsTests, Reading_AnAgentType7EntryPutsTheDefaultsInFront)
{
    StoredProjectSettings stored;
    NavMeshBuildSettings entry;
    entry.agentTypeID = 7;
    stored.settings.push_back(entry);
    stored.names.push_back(core::string("Seven"));
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    ScopedProjectSettings settings;
    // The test does not call Reset before this read, so the default entry checked below has to
    // come from the repair during the read.
    ASSERT_TRUE(ReadBinaryBytes(*settings.object, bytes));
    ASSERT_EQ(settings->GetSettingsCount(), 2);
    EXPECT_EQ(settings->GetSettingsByIndex(0)->agentTypeID, 0);
    EXPECT_EQ(settings->GetSettingsByIndex(0)->agentClimb, 0.75f);
    EXPECT_EQ(settings->GetSettingsByIndex(1)->agentTypeID, 7);
    // The names are not shifted when the default entry goes in, so the stored name stays at index
    // 0.
    EXPECT_STREQ(settings->GetSettingsName(0).c_str(), "Seven");
}

TEST(NavMeshProjectSettingsTests, BuildSettings_Stream56BytesWithTheFlagsByteAligned)
{
    NavMeshBuildSettings settings;
    // A pattern of mixed bits, so a lost or moved bit in the flags byte would show.
    settings.debug.m_Flags = 0xA5;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(settings);
    // 52 bytes of fields, one byte of flags at offset 52 and three bytes of padding up to the next
    // multiple of four.
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes[52], 0xA5);
    // The three bytes combined are 0 only if each of them is 0.
    EXPECT_EQ(bytes[53] | bytes[54] | bytes[55], 0);
    float cellSize;
    // Copied out rather than read through a float pointer, since the array holds plain bytes.
    memcpy(&cellSize, &bytes[36], 4);
    EXPECT_EQ(cellSize, 1.0f / 6.0f);

    TypeTree tree;
    BuildTypeTree(settings, tree);
    NavMeshBuildSettings back;
    // Cleared so that the value checked below can only have come from the stream.
    back.debug.m_Flags = 0;
    ASSERT_TRUE(ReadConvertingBytes(back, bytes, tree));
    EXPECT_EQ(back.debug.m_Flags, 0xA5);
}
}
