/*
 * Drives the managed bindings for application facts, device information, format support, the
 * player connection and preferences, and compares them with the native state behind them. A test
 * usually writes the native side first, such as a manager slot, the host configuration or the caps
 * table, and then reads it back through the managed call. The preference test also goes the other
 * way and reads managed writes through the native store. That native state outlives a test, so the
 * tests that change slots, host values or caps save the old value and put it back as their last
 * step.
 */
#include "Runtime/Export/ApplicationBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/application/PlayerConnectionInternal.h"
#include "managed/engine-api/services/application/PlayerPrefs.h"
#include "managed/engine-api/services/application/QualitySettings.h"
#include "managed/engine-api/services/application/SystemInfo.h"

namespace
{
using VorelEngine::Application;
using VorelEngine::PlayerPrefs;

OrvaneString* Text(const char* text) { return OrvaneNewString(text); }
// Null becomes "<null>", so a comparison can tell a null string from an empty one.
std::string Utf8(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : "<null>"; }

// Preferences live under a sandbox of their own.
class ApplicationBindingsTest : public ::testing::Test
{
protected:
    // Built before the sandbox and destroyed after it, since members go in reverse order of
    // declaration.
    ScopedFixtureMonoManager m_Manager;
    ScopedPreferencesSandbox m_Sandbox;
};

TEST_F(ApplicationBindingsTest, ApplicationFactsComeFromTheEngine)
{
    EXPECT_TRUE(Application::get_isPlaying());
    EXPECT_EQ(Application::get_platform(), 8);
    EXPECT_FALSE(Application::get_isEditor());
    EXPECT_EQ(VorelEngine::SystemInfo::get_operatingSystemFamily(), VorelEngine::OperatingSystemFamily_Other);

    // With the slot empty the getters must fall back: the project id is an empty string, not null,
    // and the colour space is gamma.
    Object* previous = GetManagerFromContext(kPlayerSettingsSlot);
    SetManagerInContext(kPlayerSettingsSlot, nullptr);
    EXPECT_EQ(Utf8(Application::get_cloudProjectId()), "");
    EXPECT_EQ(VorelEngine::QualitySettings::get_activeColorSpace(), VorelEngine::ColorSpace_Gamma);

    PlayerSettings* settings = static_cast<PlayerSettings*>(
        Object::Produce(&PlayerSettings::s_TypeRecord, &PlayerSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    settings->cloudProjectId = "project-7";
    // The raw value 1 is what the binding reports as linear, in contrast to the gamma fallback
    // above.
    settings->m_ActiveColorSpace = 1;
    SetManagerInContext(kPlayerSettingsSlot, settings);
    EXPECT_EQ(Utf8(Application::get_cloudProjectId()), "project-7");
    EXPECT_EQ(VorelEngine::QualitySettings::get_activeColorSpace(), VorelEngine::ColorSpace_Linear);
    // The old manager goes back before the produced one is destroyed, so the slot never points at
    // a destroyed object.
    SetManagerInContext(kPlayerSettingsSlot, previous);
    Object::DestroySingleObject(settings);
}

TEST_F(ApplicationBindingsTest, OpenURLAsksTheHostAndTheIdentifierIsTheVendorsOrNull)
{
    // The list of opened URLs outlives a test; clearing it first makes the count of one belong to
    // this call alone.
    ClearOpenedURLs();
    Application::OpenURL(Text("https://example.invalid/a?b=1"));
    ASSERT_EQ(GetOpenedURLs().size(), 1u);
    EXPECT_EQ(GetOpenedURLs()[0], "https://example.invalid/a?b=1");
    ClearOpenedURLs();

    HostConfiguration& host = GetHostConfiguration();
    const std::string saved = host.vendorIdentifier;
    host.vendorIdentifier = "A1B2C3D4-0000-4000-8000-000000000001";
    EXPECT_EQ(Utf8(VorelEngine::SystemInfo::get_deviceUniqueIdentifier()), "A1B2C3D4-0000-4000-8000-000000000001");
    // An empty identifier arrives as null rather than as an empty string, which is why the next
    // check compares the pointer and not the text.
    host.vendorIdentifier.clear();
    EXPECT_EQ(VorelEngine::SystemInfo::get_deviceUniqueIdentifier(), nullptr);
    host.vendorIdentifier = saved;
}

TEST_F(ApplicationBindingsTest, FormatSupportIsTheDevicesUsageBitWithoutFallback)
{
    using VorelEngine::Experimental::Rendering::FormatUsage;
    using VorelEngine::Experimental::Rendering::GraphicsFormat;
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t saved = caps.formatUsage[8];
    // One word per format, one bit per usage: with only bit 3 set for format 8, usage 3 is
    // supported and usage 4 is not.
    caps.formatUsage[8] = 1u << 3;
    EXPECT_TRUE(VorelEngine::SystemInfo::IsFormatSupported(GraphicsFormat(8), FormatUsage(3)));
    EXPECT_FALSE(VorelEngine::SystemInfo::IsFormatSupported(GraphicsFormat(8), FormatUsage(4)));
    EXPECT_FALSE(VorelEngine::SystemInfo::IsFormatSupported(GraphicsFormat(-1), FormatUsage(3))) << "no such format";
    // Usage 40 lies past the 32 bits saved above, so it has to be refused by range and not by
    // testing a bit.
    EXPECT_FALSE(VorelEngine::SystemInfo::IsFormatSupported(GraphicsFormat(8), FormatUsage(40))) << "no such usage";
    caps.formatUsage[8] = saved;
}

TEST_F(ApplicationBindingsTest, PlayerConnectionIsNeverConnectedAndRefusesTheEmptyMessageId)
{
    using VorelEngine::PlayerConnectionInternal;
    PlayerConnectionInternal::Initialize();
    EXPECT_FALSE(PlayerConnectionInternal::IsConnected());
    const System::Guid id = System::Guid::NewGuid();
    // The calls from here to DisconnectAll have no result to compare; the test only requires that
    // they return without raising while nothing is connected.
    PlayerConnectionInternal::Register(id);
    PlayerConnectionInternal::SendMessage(id, OrvaneNewArrayOf<uint8_t>(3), 0);
    PlayerConnectionInternal::Poll();
    PlayerConnectionInternal::Unregister(id);
    PlayerConnectionInternal::DisconnectAll();
    // The data is null as well, yet the message is about the id.
    EXPECT_EQ(DescribeRaised([] { PlayerConnectionInternal::SendMessage(System::Guid::Empty, nullptr, 0); }),
        "System.ArgumentException: Cannot send message with an empty message id.");
}

TEST_F(ApplicationBindingsTest, PlayerPrefsRoundTripThroughTheStoreAndTheFile)
{
    // A key that was never written gives the caller's default, or 0 from the overload without one,
    // and reading it does not create it.
    EXPECT_EQ(PlayerPrefs::GetInt(Text("level"), 4), 4);
    EXPECT_EQ(PlayerPrefs::GetInt(Text("level")), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("level")));

    EXPECT_TRUE(PlayerPrefs::TrySetInt(Text("level"), -3));
    PlayerPrefs::SetInt(Text("chapter@2"), 9);
    EXPECT_TRUE(PlayerPrefs::HasKey(Text("level"))) << "before Save";
    EXPECT_EQ(PlayerPrefs::GetInt(Text("level"), 4), -3);
    // The key is changed on its way to the store: "chapter@2" is kept as "chapter_2", and managed
    // reads with the original spelling still find it.
    EXPECT_EQ(PrefsGetInt("chapter_2", 0), 9) << "the native store sees the same entry";

    // Entries of other types: a floating-point number is no integer but is a key; a write
    // replaces a text.
    StandardUserDefaults().SetDouble("volume", 0.5);
    // The entry exists but holds 0.5, so the integer read returns the default 7 instead of a
    // rounded value.
    EXPECT_EQ(PlayerPrefs::GetInt(Text("volume"), 7), 7);
    EXPECT_TRUE(PlayerPrefs::HasKey(Text("volume")));
    PrefsSetString("name", "Ada");
    PlayerPrefs::SetInt(Text("name"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Text("name"), 0), 1);
    // The integer took the place of the text under the same key, so a text read now falls back to
    // its default.
    EXPECT_STREQ(PrefsGetString("name", "none").c_str(), "none");

    PlayerPrefs::Save();
    // Drops the store held in memory, so the reads below can only succeed from what Save wrote.
    ResetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs::GetInt(Text("level"), 4), -3);
    EXPECT_EQ(PlayerPrefs::GetInt(Text("chapter@2"), 0), 9);
    EXPECT_TRUE(PlayerPrefs::HasKey(Text("volume")));
}
}
