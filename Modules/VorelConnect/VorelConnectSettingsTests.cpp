/*
 * Checks the connect settings as a whole: defaults, the rule between purchasing and analytics,
 * Reset, storage, and the user id lookup. The settings tests share a fixture that creates a
 * manager for each test and destroys it afterwards. Describe flattens a manager into one string,
 * so a single comparison covers its switches and texts, and the serializer check receives it
 * together with MakeSettings. The lookup tests use a fixture of their own, with a sandboxed folder
 * and scoped player settings.
 */
#include "Modules/VorelConnect/VorelConnectSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// Goes through the type record, as the object system creates it, and not through the constructor
// directly. The caller has to destroy the result.
VorelConnectSettings* MakeSettings()
{
    return static_cast<VorelConnectSettings*>(Object::Produce(&VorelConnectSettings::s_TypeRecord, &VorelConnectSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// Every switch as one digit, then every text.
std::string Describe(const VorelConnectSettings& s)
{
    std::string text;
    // The digit order is fixed by this list, and the expected strings below depend on it. Digits 7
    // and 10 are the startup switches of analytics and ads, so a fresh manager gives 000000100100.
    // A new switch belongs here too, or the tests will not notice when it is lost.
    for (bool flag : { s.m_Enabled, s.m_TestMode, s.crashReportingSettings.m_Enabled, s.purchasingServiceSettings.m_Enabled,
             s.purchasingServiceSettings.m_TestMode, s.analyticsSettings.m_Enabled, s.analyticsSettings.m_InitializeOnStartup,
             s.analyticsSettings.m_TestMode, s.adsServiceSettings.m_Enabled, s.adsServiceSettings.m_InitializeOnStartup,
             s.adsServiceSettings.m_TestMode, s.performanceReportingSettings.m_Enabled })
        text += flag ? "1" : "0";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    text += "|" + std::to_string(s.m_TestInitMode);
#pragma GCC diagnostic pop
    // Each text is preceded by a bar even when empty, so seven empty texts give seven bars and a
    // value that lands in the wrong field changes the string.
    for (const core::string* field : { &s.m_TestEventUrl, &s.m_TestConfigUrl, &s.crashReportingSettings.m_EventUrl, &s.crashReportingSettings.m_NativeEventUrl,
             &s.analyticsSettings.m_TestEventUrl, &s.analyticsSettings.m_TestConfigUrl, &s.adsServiceSettings.m_GameId })
        text += std::string("|") + field->c_str();
    return text;
}

class VorelConnectSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Settings = MakeSettings(); }
    // The manager's destructor is protected, so a plain delete would not compile here.
    void TearDown() override { Object::DestroySingleObject(m_Settings); }

    VorelConnectSettings* m_Settings = nullptr;
};
}

TEST_F(VorelConnectSettingsTest, FreshManagerHasOnlyTheStartupSwitchesOnAndListsItsRecordsInOrder)
{
    EXPECT_EQ(Describe(*m_Settings), "000000100100|0|||||||");
    const dynamic_array<BaseConnectSettings*>& records = m_Settings->GetServiceSettings();
    ASSERT_EQ(records.size(), 5u);
    // Comparing addresses proves that the list refers to the embedded records themselves and not
    // to copies.
    EXPECT_EQ(records[0], &m_Settings->crashReportingSettings);
    EXPECT_EQ(records[1], &m_Settings->purchasingServiceSettings);
    EXPECT_EQ(records[2], &m_Settings->analyticsSettings);
    EXPECT_EQ(records[3], &m_Settings->adsServiceSettings);
    EXPECT_EQ(records[4], &m_Settings->performanceReportingSettings);
}

TEST_F(VorelConnectSettingsTest, PurchasingCannotBeOnWhileAnalyticsIsOff)
{
    // Only purchasing is switched, yet analytics has to follow through the owner pointer.
    m_Settings->purchasingServiceSettings.SetEnabled(true);
    EXPECT_TRUE(m_Settings->analyticsSettings.GetEnabled());
    EXPECT_TRUE(m_Settings->purchasingServiceSettings.GetEnabled());

    m_Settings->analyticsSettings.SetEnabled(false);
    EXPECT_FALSE(m_Settings->analyticsSettings.GetEnabled());
    EXPECT_FALSE(m_Settings->purchasingServiceSettings.GetEnabled());

    // The plain operation applies no rule.
    m_Settings->purchasingServiceSettings.SetEnabledOnly(true);
    // Purchasing is now on with analytics off, a state that only the plain operation or a direct
    // write to the field can produce.
    EXPECT_FALSE(m_Settings->analyticsSettings.GetEnabled());
    // Turning analytics on leaves purchasing as it is.
    m_Settings->analyticsSettings.SetEnabled(true);
    // The rule works one way: turning purchasing off must leave analytics running.
    m_Settings->purchasingServiceSettings.SetEnabled(false);
    EXPECT_TRUE(m_Settings->analyticsSettings.GetEnabled());
}

TEST_F(VorelConnectSettingsTest, ResetRestoresSwitchesKeepsTextsButClearsTheGameId)
{
    m_Settings->m_Enabled = true;
    m_Settings->m_TestMode = true;
    m_Settings->m_TestInitMode = 2;
    m_Settings->m_TestEventUrl = "http://events";
    m_Settings->analyticsSettings.m_TestConfigUrl = "http://config";
    m_Settings->analyticsSettings.m_InitializeOnStartup = false;
    m_Settings->adsServiceSettings.m_GameId = "game";
    m_Settings->performanceReportingSettings.SetEnabled(true);
    // This also turns analytics on, so Reset has two linked services to turn off.
    m_Settings->purchasingServiceSettings.SetEnabled(true);
    m_Settings->Reset();
    // The startup switch set to false above is back to 1, the two addresses remain in text
    // positions 1 and 6, and the last position is empty because the game id was cleared.
    EXPECT_EQ(Describe(*m_Settings), "000000100100|0|http://events|||||http://config|");
}

TEST_F(VorelConnectSettingsTest, FieldsSurviveEveryStreamSerializer)
{
    m_Settings->m_Enabled = true;
    m_Settings->m_TestMode = true;
    m_Settings->m_TestEventUrl = "http://127.0.0.1:9/events";
    m_Settings->m_TestConfigUrl = "http://127.0.0.1:9/a config url longer than sixteen";
    // Four different bytes, so a swapped or shifted read gives another number.
    m_Settings->m_TestInitMode = 0x01020304;
    // The texts have lengths such as 1, 2, 6 and 7, so the padding that follows them matters when
    // the next field is read.
    m_Settings->crashReportingSettings.m_EventUrl = "c";
    m_Settings->crashReportingSettings.m_NativeEventUrl = "native";
    m_Settings->crashReportingSettings.m_Enabled = true;
    // Purchasing keeps its test mode on while its enabled switch stays off, so two neighbouring
    // bools that trade places are noticed.
    m_Settings->purchasingServiceSettings.m_TestMode = true;
    m_Settings->analyticsSettings.m_Enabled = true;
    m_Settings->analyticsSettings.m_InitializeOnStartup = false;
    m_Settings->analyticsSettings.m_TestEventUrl = "ae";
    m_Settings->analyticsSettings.m_TestConfigUrl = "ac";
    m_Settings->adsServiceSettings.m_TestMode = true;
    m_Settings->adsServiceSettings.m_GameId = "1234567";
    m_Settings->performanceReportingSettings.m_Enabled = true;
    CheckObjectThroughEverySerializer(*m_Settings, MakeSettings, Describe);
}

TEST_F(VorelConnectSettingsTest, TestModeSettingsWrittenByTheDataBuilderLoadBack)
{
    m_Settings->m_TestMode = true;
    m_Settings->m_TestEventUrl = "http://127.0.0.1:1/events";
    m_Settings->m_TestConfigUrl = "http://127.0.0.1:1/config";
    m_Settings->m_TestInitMode = 1;
    m_Settings->analyticsSettings.SetEnabled(true);
    m_Settings->performanceReportingSettings.SetEnabled(true);
    TemporaryFolder folder;
    // The second pass writes no type trees, so reading has to rely on the field order in the
    // Transfer methods alone.
    for (bool withTypeTrees : { true, false })
    {
        // Each pass uses its own file name, so the second cannot be answered from the first file.
        const std::string path = folder.Child(withTypeTrees ? "globalgamemanagers" : "globalgamemanagers-bare");
        SerializedFileWriter writer(withTypeTrees);
        writer.AddObject(1, *m_Settings);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        PersistentManager& persistent = GetPersistentManager();
        // The local id has to be the one passed to AddObject above.
        const InstanceID id = persistent.GetInstanceIDFromPathAndLocalID(path.c_str(), 1);
        VorelConnectSettings* read = dynamic_cast<VorelConnectSettings*>(persistent.ReadObject(id));
        // The cast gives null both when nothing was read and when the object has another type, so
        // either case stops the test here.
        ASSERT_NE(read, nullptr) << withTypeTrees;
        EXPECT_EQ(Describe(*read), Describe(*m_Settings)) << withTypeTrees;
        // The loaded records answer to their own manager.
        read->analyticsSettings.SetEnabled(false);
        // If the loaded records still pointed to another manager, the analytics switch of the
        // loaded one would stay off.
        read->purchasingServiceSettings.SetEnabled(true);
        EXPECT_TRUE(read->analyticsSettings.GetEnabled());
        EXPECT_FALSE(m_Settings->purchasingServiceSettings.GetEnabled());
        Object::DestroySingleObject(read);
        persistent.UnloadStream(path.c_str(), true);
    }
}

namespace
{
class LegacyUserIdTest : public ::testing::Test
{
protected:
    ScopedPreferencesSandbox m_Sandbox;
    // Refers into m_Sandbox, so it must be declared after it: members are initialized in the order
    // of their declaration.
    const TemporaryFolder& m_Folder = m_Sandbox.Folder();
    ScopedManager<PlayerSettings, kPlayerSettingsSlot> m_PlayerSettings;
};
}

TEST_F(LegacyUserIdTest, UserIdComesFromTheFirstValuesFileThatOpens)
{
    m_PlayerSettings.Get().cloudProjectId = "proj";
    // No values file exists yet, so both paths fail and the result is empty.
    EXPECT_EQ(std::string(ReadLegacyCloudUserId().c_str()), "");

    // Only the second path exists at this point, which shows that the search goes on past a
    // missing first file.
    m_Folder.WriteFile("Documents/Vorel/proj/Cloud/Analytics/values", "{\"a\":1,\"userid\":\"def\"}");
    EXPECT_EQ(std::string(ReadLegacyCloudUserId().c_str()), "def");

    // Both files exist now, and the id changes from "def" to "abc" because the first path wins.
    m_Folder.WriteFile("Documents/Vorel/proj/Analytics/values", "{\"userid\":\"abc\",\"x\":\"y\"}");
    EXPECT_EQ(std::string(ReadLegacyCloudUserId().c_str()), "abc");

    // The first file opens, so an empty one or one without the member gives nothing.
    for (const char* text : { "{\"user\":\"abc\"}", "", "{\"userid\":\"unterminated" })
    {
        // The second file still holds "def", so an empty result proves that the search did not
        // fall through to it.
        m_Folder.WriteFile("Documents/Vorel/proj/Analytics/values", text);
        EXPECT_EQ(std::string(ReadLegacyCloudUserId().c_str()), "") << text;
    }
}
