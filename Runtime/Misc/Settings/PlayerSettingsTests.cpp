/*
 * Exercises a player settings object through reset, range checks, awakening, storing and loading,
 * mostly by comparing short text descriptions instead of single fields. The fixture produces one
 * object, resets it and destroys it after the test; a test that needs a second object as the
 * target of a load makes and destroys its own. Layout tests write the object to binary bytes,
 * build its type tree and walk the two together to find where a field lies, which also lets a test
 * damage one list count in place. Tests that touch process-wide state, such as the manager slot or
 * the graphics device, depend on the order of their steps and put the slot and device back
 * themselves.
 */
#include "Runtime/Misc/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/ScopedStackTracePolicies.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// Gives an object that has not been reset, so most plain fields hold nothing meaningful until the
// caller runs Reset or loads data. The caller owns it and ends it with
// Object::DestroySingleObject. It is also passed by name as the factory for the serializer round
// trips.
PlayerSettings* MakePlayerSettings()
{
    return static_cast<PlayerSettings*>(Object::Produce(&PlayerSettings::s_TypeRecord, &PlayerSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// Puts a comma after each item, the last included, so an empty list gives "" and a list holding a
// single 0 gives "0,". References appear as instance IDs; a logo shows only its sprite's ID, not
// its duration.
template<class T>
std::string Join(const dynamic_array<T>& list)
{
    std::string text;
    for (const T& item : list)
    {
        // The branch must be chosen at compile time: a plain number has no GetInstanceID, so an
        // ordinary if would not compile for the integer lists.
        if constexpr (std::is_arithmetic_v<T>)
            text += std::to_string(item) + ",";
        else if constexpr (std::is_same_v<T, SplashScreenLogo>)
            text += std::to_string(item.logo.GetInstanceID()) + ",";
        else
            text += std::to_string(item.GetInstanceID()) + ",";
    }
    return text;
}

// std::to_string prints six decimals, so 35/255 reads "0.137255" and channels that differ only
// beyond the sixth decimal compare as equal. A test that needs the exact float has to compare the
// channel itself.
std::string DescribeColor(const ColorRGBAf& color)
{
    return std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b) + "," + std::to_string(color.a);
}

// The stored values that differ between the cases below, and every list.
std::string Describe(const PlayerSettings& settings)
{
    const SplashScreenSettings& splash = settings.GetSplashScreenSettings();
    std::string text = GUIDToString(settings.productGUID).c_str();
    for (const core::string* value : { &settings.cloudProjectId, &settings.projectName, &settings.organizationId, &settings.companyName,
             &settings.productName, &settings.macAppStoreCategory, &settings.bundleVersion })
        text += std::string("|") + value->c_str();
    text += "|" + DescribeColor(splash.m_SplashScreenBackgroundColor) + " logos ";
    // Written out here instead of through Join because the duration matters too: the filled object
    // gives "5:2.500000,0:0.750000,".
    for (const SplashScreenLogo& logo : splash.m_SplashScreenLogos)
        text += std::to_string(logo.logo.GetInstanceID()) + ":" + std::to_string(logo.duration) + ",";
    text += " uvs " + std::to_string(splash.GetBackgroundPortraitUvs().height) + " splash " + std::to_string(splash.m_SplashScreenDrawMode) +
        std::to_string(splash.m_ShowVorelSplashLogo) + std::to_string(splash.GetBackgroundPortrait().GetInstanceID());
    text += " cursor " + std::to_string(settings.defaultCursor.GetInstanceID()) + ":" + std::to_string(settings.cursorHotspot.y);
    text += " lists " + Join(settings.m_StackTraceTypes) + "|" + Join(settings.preloadedAssets) + "|" + Join(settings.m_ColorGamuts);
    text += " ratios ";
    // Printed in index order, with kOthers first, which is not the stored order. With only k5by4
    // (index 2) cleared the text is "11011".
    for (bool flag : settings.m_SupportedAspectRatios.flags)
        text += flag ? "1" : "0";
    const VRSettings& vr = settings.vrSettings;
    // These values are single digits here, so they run together without separators; the filled
    // object gives "111111", where the tracking maximum and the HoloLens depth format are 1 from
    // Reset.
    text += " vr " + std::to_string(vr.cardboard.enableTransitionView) + std::to_string(vr.daydream.maximumSupportedHeadTracking) +
        std::to_string(vr.daydream.enableVideoLayer) + std::to_string(vr.hololens.depthFormat) + std::to_string(vr.oculus.dashSupport) +
        std::to_string(vr.enable360StereoCapture);
    text += " values " + std::to_string(settings.defaultScreenOrientation) + "," + std::to_string(settings.accelerometerFrequency) + "," +
        std::to_string(settings.m_ActiveColorSpace) + "," + std::to_string(settings.xboxSpeechDB) + "," + std::to_string(settings.xboxOneXResolution) + "," +
        std::to_string(settings.targetPixelDensity) + "," + std::to_string(settings.androidMaxAspectRatio) + "," + std::to_string(settings.fullscreenMode);
    text += " flags ";
    // Digits follow the order of this list, so a difference between two descriptions is traced to
    // a field by counting positions from the left.
    for (bool flag : { settings.AndroidProfiler, settings.m_MTRendering, settings.allowedAutorotateToLandscapeLeft, settings.prepareIOSForRecording,
             settings.forceIOSSpeakersWhenRecording, settings.submitAnalytics, settings.n3dsEnableSharedListOpt, settings.xboxEnablePIXSampling,
             settings.psp2AcquireBGM, settings.vulkanUseSWCommandBuffers, settings.m_HolographicPauseOnTrackingLoss, settings.useHDRDisplay,
             settings.cloudEnabled, settings.enableNativePlatformBackendsForNewInputSystem, settings.disableOldInputManagerSupport })
        text += flag ? "1" : "0";
    return text;
}

// Where each field of the root lies in bytes laid out as tree says: name -> [start, end).
struct FieldSpan
{
    // Start and end both stay 0 when the name is not found, which looks like an empty field at the
    // front. Check count before trusting the offsets.
    uint64_t start = 0;
    uint64_t end = 0;
    int32_t count = 0;  // fields found under the name
};

// Looks only at direct children of the root, not at fields nested inside them. If a name occurs
// twice the later span wins and count becomes 2, which is why callers assert a count of 1 where
// the name must be unique.
FieldSpan FindField(const dynamic_array<uint8_t>& bytes, const TypeTree& tree, const char* name, uint64_t* total = nullptr)
{
    // The walk swaps bytes in place as it goes, so it runs on a copy and the caller's bytes stay
    // as they were written.
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    scratch.resize_uninitialized(bytes.size());
    memcpy(scratch.data(), bytes.data(), bytes.size());
    FieldSpan span;
    uint64_t position = 0;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        const uint64_t start = position;
        // Returns the position after the child's whole subtree with its alignment padding, and
        // that becomes the next child's start. The five aspect ratio flags therefore span 8 bytes,
        // not 5.
        position = SwapBytesAlongTree(scratch, child, position);
        if (std::strcmp(child.Name(), name) == 0)
        {
            span.start = start;
            span.end = position;
            ++span.count;
        }
    }
    // The end of the last field; it equals the stream size only if the tree describes the bytes
    // completely.
    if (total != nullptr)
        *total = position;
    return span;
}

class PlayerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = MakePlayerSettings();
        // Needed before a test reads or stores anything, since construction leaves most plain
        // fields unset.
        m_Settings->Reset();
    }
    // Runs even when a fatal assertion ends the test body early, so the object is still destroyed.
    void TearDown() override { Object::DestroySingleObject(m_Settings); }

    // Values unlike the reset ones in every kind of field.
    void FillWithValues()
    {
        // Two of the four words have the top bit set, so treating them as signed somewhere on the
        // way would show in the text.
        m_Settings->productGUID = GUID { { 1, 0xFFFFFFFFu, 3, 0x80000000u } };
        m_Settings->companyName = "Company";
        // The strings set here are 7, 34, 5, 3, 2 and 5 characters long. None is a multiple of
        // four, so a format that pads strings to four bytes has to write and skip padding for
        // them.
        m_Settings->productName = "A product name longer than sixteen";
        m_Settings->cloudProjectId = "cloud";
        m_Settings->organizationId = "org";
        m_Settings->projectName = "pr";
        m_Settings->bundleVersion = "2.3.4";
        m_Settings->defaultCursor = PPtr<Texture2D>(17);
        m_Settings->cursorHotspot = Vector2f(3, 9);
        SplashScreenSettings& splash = m_Settings->GetSplashScreenSettings();
        splash.m_SplashScreenBackgroundColor = ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f);
        splash.m_SplashScreenLogos.push_back({ PPtr<Sprite>(5), 2.5f });
        // A logo without a sprite is still an entry: it must come back with its duration instead
        // of being dropped.
        splash.m_SplashScreenLogos.push_back({ PPtr<Sprite>(0), 0.75f });
        splash.m_SplashScreenBackgroundPortraitUvs = Rectf(0, 0, 1, 0.5f);
        splash.m_SplashScreenDrawMode = 1;
        splash.m_ShowVorelSplashLogo = false;
        splash.m_SplashScreenBackgroundPortrait = PPtr<Texture2D>(23);
        // Indexing works only because Reset has already brought the list to six entries. The
        // result is "1,1,2,1,1,0,".
        m_Settings->m_StackTraceTypes[2] = 2;
        m_Settings->m_StackTraceTypes[5] = 0;
        m_Settings->preloadedAssets.push_back(PPtr<Object>(31));
        // Appends to the single 0 that Reset leaves, giving "0,4,".
        m_Settings->m_ColorGamuts.push_back(4);
        m_Settings->m_SupportedAspectRatios.flags[AspectRatios::k5by4] = false;
        m_Settings->vrSettings.cardboard.enableTransitionView = true;
        m_Settings->vrSettings.daydream.enableVideoLayer = true;
        m_Settings->vrSettings.oculus.dashSupport = true;
        m_Settings->vrSettings.enable360StereoCapture = true;
        m_Settings->defaultScreenOrientation = 2;
        m_Settings->m_ActiveColorSpace = 1;
        // The largest 32-bit value, printed as 4294967295; a signed conversion on the way would
        // turn it into -1.
        m_Settings->xboxSpeechDB = 0xFFFFFFFFu;
        m_Settings->targetPixelDensity = 300;
        m_Settings->androidMaxAspectRatio = 1.5f;
        m_Settings->fullscreenMode = 3;
        m_Settings->AndroidProfiler = true;
        m_Settings->prepareIOSForRecording = true;
        m_Settings->xboxEnablePIXSampling = true;
        m_Settings->cloudEnabled = true;
        m_Settings->disableOldInputManagerSupport = true;
    }

    PlayerSettings* m_Settings = nullptr;
};

// Records every reference a remap visits, in order, and changes none.
struct RecordingRemap : GenerateIDFunctor
{
    // Handing back the same ID leaves the visited reference as it was, so the settings can still
    // be used after the remap.
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override
    {
        visited += std::to_string(id) + ",";
        return id;
    }
    std::string visited;
};
}

// Reset does not treat its fields alike: names and the cloud project ID survive, colour gamuts and
// preloaded assets are replaced, and the stack-trace list is only topped up.
TEST_F(PlayerSettingsTest, ResetGivesTheDefaultsAndKeepsIdentity)
{
    m_Settings->companyName = "Kept";
    m_Settings->cloudProjectId = "kept-id";
    m_Settings->m_StackTraceTypes.clear();
    // Three entries of 2 are fewer than the six log types. Reset keeps them and adds 1 for the
    // missing ones, giving "2,2,2,1,1,1,".
    m_Settings->m_StackTraceTypes.resize_initialized(3, 2);
    // The fixture's reset already left a 0, so the list is now "0,7,". Getting back "0," shows
    // that Reset replaces the contents and does not append.
    m_Settings->m_ColorGamuts.push_back(7);
    m_Settings->preloadedAssets.push_back(PPtr<Object>(4));
    m_Settings->Reset();

    EXPECT_EQ(Join(m_Settings->m_ColorGamuts), "0,");
    EXPECT_STREQ(m_Settings->bundleVersion.c_str(), "1.0");
    EXPECT_EQ(DescribeColor(m_Settings->GetSplashScreenSettings().m_SplashScreenBackgroundColor), DescribeColor(ColorRGBAf(35 / 255.0f, 31 / 255.0f, 32 / 255.0f, 1)));
    // Compares the float itself, because the description above rounds to six decimals.
    EXPECT_EQ(m_Settings->GetSplashScreenSettings().m_SplashScreenBackgroundColor.r, 0.13725491f);
    EXPECT_EQ(Join(m_Settings->m_StackTraceTypes), "2,2,2,1,1,1,");
    EXPECT_TRUE(m_Settings->preloadedAssets.empty());
    EXPECT_STREQ(m_Settings->companyName.c_str(), "Kept");
    EXPECT_STREQ(m_Settings->GetCloudProjectId().c_str(), "kept-id");
    EXPECT_STREQ(m_Settings->macAppStoreCategory.c_str(), "public.app-category.games");
    EXPECT_EQ(m_Settings->defaultScreenOrientation, 4);
    EXPECT_EQ(m_Settings->vrSettings.daydream.maximumSupportedHeadTracking, 1);
    EXPECT_EQ(m_Settings->vrSettings.hololens.depthFormat, 1);
    EXPECT_EQ(m_Settings->androidMaxAspectRatio, 2.1f);
}

TEST_F(PlayerSettingsTest, AllowedAutorotationByIndexAndOutOfRangeIsAnError)
{
    // With these two cleared the answers for 0 to 3 alternate true, false, true, false, so
    // swapping neighbouring orientations would be noticed.
    m_Settings->allowedAutorotateToPortraitUpsideDown = false;
    m_Settings->allowedAutorotateToLandscapeLeft = false;
    const struct
    {
        int32_t orientation;
        bool allowed;
        bool error;
    } cases[] = { { 0, true, false }, { 1, false, false }, { 2, true, false }, { 3, false, false }, { 4, false, true }, { -1, false, true } };
    for (const auto& testCase : cases)
    {
        // A new capture for each case keeps a message from an earlier index out of this one. Index
        // 1 and index 4 both return false, and only the message tells a forbidden orientation from
        // an invalid one.
        ConsoleCapture console;
        EXPECT_EQ(m_Settings->GetAllowedAutorotateTo(testCase.orientation), testCase.allowed) << testCase.orientation;
        EXPECT_EQ(console.Contains("orientation out of range"), testCase.error) << testCase.orientation;
    }
}

// The rows cover values below, above, inside and on the limits. The threshold 0x80000000 must
// become 100: compared as a signed number it would be negative and slip under the limit. One
// object serves the whole table because each row sets the three fields again.
TEST_F(PlayerSettingsTest, ConsistencyCheckClampsLoadedValues)
{
    const struct
    {
        int32_t density;
        int32_t colorSpace;
        uint32_t threshold;
        int32_t expectedDensity;
        int32_t expectedColorSpace;
        uint32_t expectedThreshold;
    } cases[] = {
        { 0, 7, 250, 30, 1, 100 },
        { 5000, -2, 100, 1000, 0, 100 },
        { 400, 1, 0x80000000u, 400, 1, 100 },
        { 30, 0, 99, 30, 0, 99 },
    };
    for (const auto& testCase : cases)
    {
        m_Settings->targetPixelDensity = testCase.density;
        m_Settings->m_ActiveColorSpace = testCase.colorSpace;
        m_Settings->xboxOnePresentImmediateThreshold = testCase.threshold;
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->targetPixelDensity, testCase.expectedDensity);
        EXPECT_EQ(m_Settings->GetActiveColorSpace(), testCase.expectedColorSpace);
        EXPECT_EQ(m_Settings->xboxOnePresentImmediateThreshold, testCase.expectedThreshold);
    }
}

// Loading and correcting are separate steps: the read keeps whatever length was stored, and only
// CheckConsistency brings the list to six. Four stored entries gain two 1s, nine are cut to the
// first six, and none at all becomes six 1s.
TEST_F(PlayerSettingsTest, LoadedStackTraceListIsCheckedToSixEntries)
{
    const struct
    {
        size_t stored;
        const char* expected;
    } cases[] = { { 4, "2,2,2,2,1,1," }, { 9, "2,2,2,2,2,2," }, { 0, "1,1,1,1,1,1," } };
    for (const auto& testCase : cases)
    {
        m_Settings->m_StackTraceTypes.clear();
        m_Settings->m_StackTraceTypes.resize_initialized(testCase.stored, 2);
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Settings);
        PlayerSettings* loaded = MakePlayerSettings();
        EXPECT_TRUE(ReadBinaryBytes(*loaded, bytes));
        // Checked before the consistency check, since afterwards the stored length can no longer
        // be seen.
        EXPECT_EQ(loaded->m_StackTraceTypes.size(), testCase.stored);
        loaded->CheckConsistency();
        EXPECT_EQ(Join(loaded->m_StackTraceTypes), testCase.expected) << testCase.stored;
        Object::DestroySingleObject(loaded);
    }
}

TEST_F(PlayerSettingsTest, AwakeAppliesStackTracePoliciesInEveryModeAndTheCursorOnlyWhenLoadingWithADevice)
{
    // The first half expects the cursor to stay put because no device exists, so a device left
    // over from elsewhere would make its results meaningless.
    ASSERT_FALSE(IsGfxDevice());
    ScopedStackTracePolicies saved;
    Texture2D* textures[2];
    for (Texture2D*& texture : textures)
    {
        texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(texture, nullptr);
    }
    m_Settings->defaultCursor = PPtr<Texture2D>(textures[0]);
    m_Settings->cursorHotspot = Vector2f(2, 3);
    // Neighbouring entries differ, so applying a policy to the log type next to it would be
    // caught.
    const int32_t policies[kLogTypeCount] = { 0, 2, 1, 0, 2, 1 };
    for (int32_t type = 0; type < kLogTypeCount; ++type)
        m_Settings->m_StackTraceTypes[type] = policies[type];

    // The returned reference is kept because it shows the live cursor: later changes are read
    // through it. The ID on the next line is a copy and serves as the baseline.
    const CursorSettings& cursor = SetDefaultCursor(nullptr, Vector2f());
    const InstanceID cursorBefore = cursor.defaultCursor.textureInstanceID;
    for (int32_t mode : { 4, 0, 1, 2 })
    {
        // Wipes out what the previous mode applied. Each of the values 0, 1 and 2 appears twice in
        // the table, so at least four of the six policies must really change again in every pass.
        SetStackTraceLogTypeForAll(kStackTraceLogFull);
        m_Settings->AwakeFromLoad(mode);
        EXPECT_EQ(cursor.defaultCursor.textureInstanceID, cursorBefore) << "no device, mode " << mode;
        for (int32_t type = 0; type < kLogTypeCount; ++type)
            EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(type)), policies[type]) << "mode " << mode << " type " << type;
    }

    // The graphics stage's callback applies the loaded settings' cursor without the mode test.
    Object* previous = GetManagerFromContext(kPlayerSettingsSlot);
    // The callback is static and takes no object, so it finds the settings through the manager
    // slot. The previous manager is put back straight after the call, before the fixture destroys
    // this object, or the slot would be left pointing at it.
    SetManagerInContext(kPlayerSettingsSlot, m_Settings);
    EXPECT_EQ(GetPlayerSettings(), m_Settings);
    PlayerSettings::ApplyDefaultCursor();
    SetManagerInContext(kPlayerSettingsSlot, previous);
    // There is still no graphics device here, yet the cursor changes: the device test belongs to
    // AwakeFromLoad, not to this callback.
    EXPECT_EQ(cursor.defaultCursor.textureInstanceID, textures[0]->GetInstanceID());
    EXPECT_EQ(cursor.defaultCursor.hotspot.y, 3.0f);

    // With a device, the load modes 1 and 2 apply it and other modes leave it.
    m_Settings->defaultCursor = PPtr<Texture2D>(textures[1]);
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    // The settings already name the second texture, so still seeing the first one shows that mode
    // 4 did not touch the cursor.
    m_Settings->AwakeFromLoad(4);
    EXPECT_EQ(cursor.defaultCursor.textureInstanceID, textures[0]->GetInstanceID());
    m_Settings->AwakeFromLoad(2);
    EXPECT_EQ(cursor.defaultCursor.textureInstanceID, textures[1]->GetInstanceID());
    // Returns the process to having no device, the state this test itself requires at its start.
    DestroyGfxDevice();
    for (Texture2D* texture : textures)
        Object::DestroySingleObject(texture);
}

// Pins the stored layout. Adding or removing a stored field changes the count of 122, and a field
// placed after the last one changes the expected final name.
TEST_F(PlayerSettingsTest, StoredRootHasVersion15And122FieldsOfVersion1)
{
    TypeTree tree;
    BuildTypeTree(*m_Settings, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "PlayerSettings");
    EXPECT_EQ(root.GetNode().m_Version, 15);
    int32_t fields = 0;
    std::string wrongVersions;
    std::string first;
    std::string last;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        ++fields;
        if (first.empty())
            first = child.Name();
        last = child.Name();
        // Collects the names instead of asserting on the spot, so a failure lists the offending
        // fields in one message.
        if (child.GetNode().m_Version != 1)
            wrongVersions += std::string(child.Name()) + " ";
        if (std::strcmp(child.Name(), "cursorHotspot") == 0)
        {
            EXPECT_NE(child.GetNode().m_MetaFlag & 0x200000, 0u);
        }
    }
    EXPECT_EQ(fields, 122);
    EXPECT_EQ(wrongVersions, "");
    EXPECT_EQ(first, "productGUID");
    EXPECT_EQ(last, "disableOldInputManagerSupport");
}

// The first pass stores the reset state, with no logos, no preloaded assets and empty names; the
// second stores filled lists, padded strings and extreme numbers.
TEST_F(PlayerSettingsTest, FieldsSurviveEverySerializer)
{
    CheckObjectThroughEverySerializer(*m_Settings, MakePlayerSettings, Describe);
    FillWithValues();
    CheckObjectThroughEverySerializer(*m_Settings, MakePlayerSettings, Describe);
}

TEST_F(PlayerSettingsTest, StreamEndsOnThreeUnpaddedFlagsAndFixedRecordsTakeTheirSizes)
{
    // A four-byte length and three characters make 7 bytes, so one byte of padding is needed for
    // the field to end on a multiple of four.
    m_Settings->organizationId = "abc";
    // The stream ends with cloudEnabled, the native input backend flag and
    // disableOldInputManagerSupport. Setting the outer two and leaving the middle one off gives 1,
    // 0, 1, which would expose a changed order.
    m_Settings->cloudEnabled = true;
    m_Settings->disableOldInputManagerSupport = true;
    m_Settings->m_SupportedAspectRatios.flags[AspectRatios::kOthers] = false;
    m_Settings->m_SupportedAspectRatios.flags[AspectRatios::k5by4] = false;
    m_Settings->vrSettings.oculus.sharedDepthBuffer = true;
    m_Settings->vrSettings.enable360StereoCapture = true;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Settings);
    TypeTree tree;
    BuildTypeTree(*m_Settings, tree);

    uint64_t total = 0;
    const FieldSpan organization = FindField(bytes, tree, "organizationId", &total);
    EXPECT_EQ(total, bytes.size());
    // The three closing flags take exactly one byte each and nothing follows them; padding at the
    // end would make the stream longer than this.
    EXPECT_EQ(bytes.size(), organization.end + 3);
    EXPECT_EQ(organization.end % 4, 0u);
    // The explicit length is needed because the middle byte is zero, which would otherwise end the
    // string after one character.
    EXPECT_EQ(std::string(bytes.data() + bytes.size() - 3, bytes.data() + bytes.size()), std::string("\1\0\1", 3));

    const FieldSpan ratios = FindField(bytes, tree, "m_SupportedAspectRatios");
    ASSERT_EQ(ratios.count, 1);
    EXPECT_EQ(ratios.end - ratios.start, 8u);
    // "4:3", "5:4", "16:10", "16:9", "Others".
    EXPECT_EQ(std::string(bytes.data() + ratios.start, bytes.data() + ratios.start + 5), std::string("\1\0\1\1\0", 5));

    const FieldSpan vr = FindField(bytes, tree, "vrSettings");
    ASSERT_EQ(vr.count, 1);
    // Cardboard takes 8 bytes from offset 0, Daydream 16 from 8, HoloLens 8 from 24, Oculus 4 from
    // 32 and the stereo capture flag 4 from 36, padding included; together 40. DeviceNone
    // transfers nothing and adds no bytes.
    EXPECT_EQ(vr.end - vr.start, 40u);
    int32_t value = 0;
    // Daydream begins at 8 and its maximum lies 12 bytes further on, after the depth format, the
    // three padded flags and the minimum. The value 1 comes from Reset, as does the HoloLens depth
    // format read next.
    memcpy(&value, bytes.data() + vr.start + 8 + 12, 4);
    EXPECT_EQ(value, 1) << "daydream maximumSupportedHeadTracking";
    memcpy(&value, bytes.data() + vr.start + 24, 4);
    EXPECT_EQ(value, 1) << "hololens depthFormat";
    EXPECT_EQ(bytes[vr.start + 32], 1) << "oculus sharedDepthBuffer";
    EXPECT_EQ(bytes[vr.start + 36], 1) << "enable360StereoCapture";
}

TEST_F(PlayerSettingsTest, RemapVisitsReferencesInStoredOrder)
{
    // IDs are handed out in the expected order of visits, so a correct run simply counts from 1 to
    // 9. The tracking-loss screen is declared before the cursor in the class but is visited
    // seventh, after the splash references.
    m_Settings->defaultCursor = PPtr<Texture2D>(1);
    SplashScreenSettings& splash = m_Settings->GetSplashScreenSettings();
    splash.m_SplashScreenLogos.push_back({ PPtr<Sprite>(2), 1.0f });
    splash.m_SplashScreenLogos.push_back({ PPtr<Sprite>(3), 1.0f });
    splash.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(4);
    splash.m_SplashScreenBackgroundPortrait = PPtr<Texture2D>(5);
    splash.m_VirtualRealitySplashScreen = PPtr<Texture2D>(6);
    m_Settings->m_HolographicTrackingLossScreen = PPtr<Texture2D>(7);
    m_Settings->preloadedAssets.push_back(PPtr<Object>(8));
    m_Settings->preloadedAssets.push_back(PPtr<Object>(9));
    RecordingRemap functor;
    RemapPPtr remap(0, false, functor);
    m_Settings->VirtualRedirectTransfer(remap);
    EXPECT_EQ(functor.visited, "1,2,3,4,5,6,7,8,9,");
}

// An older stored form: the class version and a few fields under the names of their time.
struct OldPlayerSettings
{
    int32_t version = 12;
    // The colour 34, 44, 54 out of 255 is the one that a load from version 12 or 11 replaces with
    // the present default.
    ColorRGBAf color { 34 / 255.0f, 44 / 255.0f, 54 / 255.0f, 1.0f };
    core::string iPhoneBundleVersion { "0.9" };
    bool overrideIPodMusic = true;
    bool enableHWStatistics = false;
    bool mobileMTRenderingBaked = true;

    // Gives the root of the stored tree the same type name as the real class, so the bytes pass
    // for an earlier PlayerSettings.
    static const char* GetTypeString() { return "PlayerSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(color, "m_SplashScreenBackgroundColor");
        // On loading, this name ends up in bundleVersion, "Override IPod Music" in
        // muteOtherAudioSources and enableHWStatistics in submitAnalytics. The names must stay
        // exactly as spelled here for the renames to match.
        transfer.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
        transfer.Transfer(overrideIPodMusic, "Override IPod Music");
        transfer.Transfer(enableHWStatistics, "enableHWStatistics");
        transfer.Transfer(mobileMTRenderingBaked, "mobileMTRenderingBaked");
        transfer.Align();
    }
};

// The splash colour is converted only when both conditions hold: the stored version is 12 or lower
// and the colour is the old default. Version 13 keeps 34/255 as 0.133333, and a grey of 0.5 is
// kept even at version 12.
TEST_F(PlayerSettingsTest, OlderLayoutsConvertTheSplashColourAndFillRenamedFields)
{
    const ColorRGBAf other(0.5f, 0.5f, 0.5f, 1.0f);
    const struct
    {
        int32_t version;
        bool oldColor;
        const char* expected;
    } cases[] = {
        { 12, true, "0.137255,0.121569,0.125490,1.000000" },
        { 11, true, "0.137255,0.121569,0.125490,1.000000" },
        { 13, true, "0.133333,0.172549,0.211765,1.000000" },
        { 12, false, "0.500000,0.500000,0.500000,1.000000" },
    };
    for (const auto& testCase : cases)
    {
        OldPlayerSettings stored;
        stored.version = testCase.version;
        if (!testCase.oldColor)
            stored.color = other;
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
        TypeTree tree;
        BuildTypeTree(stored, tree);

        PlayerSettings* loaded = MakePlayerSettings();
        loaded->Reset();
        // A marker that the old form does not store. Finding 77 afterwards shows that the load
        // leaves absent fields alone and does not reset them.
        loaded->targetPixelDensity = 77;
        // Takes the tree of the old form, not of the current class, because fields are matched by
        // the names the bytes were written with.
        EXPECT_TRUE(ReadConvertingBytes(*loaded, bytes, tree));
        EXPECT_EQ(DescribeColor(loaded->GetSplashScreenSettings().m_SplashScreenBackgroundColor), testCase.expected) << testCase.version;
        EXPECT_STREQ(loaded->bundleVersion.c_str(), "0.9");
        EXPECT_TRUE(loaded->muteOtherAudioSources);
        EXPECT_FALSE(loaded->submitAnalytics);
        EXPECT_TRUE(loaded->mobileMTRenderingBaked);
        // Fields the old form lacks keep their values.
        EXPECT_EQ(loaded->targetPixelDensity, 77);
        EXPECT_EQ(Join(loaded->m_ColorGamuts), "0,");
        Object::DestroySingleObject(loaded);
    }
}

TEST_F(PlayerSettingsTest, ImpossibleListCountsAreReportedAndKeepTheLists)
{
    FillWithValues();
    dynamic_array<uint8_t> good = WriteBinaryBytes(*m_Settings);
    TypeTree tree;
    BuildTypeTree(*m_Settings, tree);
    // A plain function pointer is enough for the table, since lambdas without captures convert to
    // it.
    typedef std::string (*DescribeList)(const PlayerSettings&);
    const struct
    {
        const char* name;
        DescribeList describe;
        const char* kept;
    } lists[] = {
        { "m_SplashScreenLogos", [](const PlayerSettings& s) { return Join(s.GetSplashScreenSettings().m_SplashScreenLogos); }, "41," },
        { "m_StackTraceTypes", [](const PlayerSettings& s) { return Join(s.m_StackTraceTypes); }, "2,1,1,1,1,1," },
        { "preloadedAssets", [](const PlayerSettings& s) { return Join(s.preloadedAssets); }, "42," },
        { "m_ColorGamuts", [](const PlayerSettings& s) { return Join(s.m_ColorGamuts); }, "0,43," },
    };
    for (const auto& list : lists)
    {
        // Offsets found in the good bytes also fit the copies written below, because the same
        // unchanged object is written again.
        const FieldSpan span = FindField(good, tree, list.name);
        ASSERT_EQ(span.count, 1) << list.name;
        // The first count is far beyond what the bytes can hold; the second is negative, or the
        // largest possible count if read as unsigned.
        for (int32_t count : { 0x7FFFFFFF, -1 })
        {
            for (bool converting : { false, true })
            {
                dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Settings);
                // A stored list begins with its four-byte count, so this damages the count alone
                // and leaves the elements and the rest of the stream as written.
                memcpy(bytes.data() + span.start, &count, 4);
                PlayerSettings* loaded = MakePlayerSettings();
                loaded->Reset();
                // The target's own entries 41, 42, 43 and the leading 2 differ from the stored 5,
                // 31, 4 and 1, so the final text shows whether the failed read left the list
                // untouched or put stored elements into it.
                loaded->GetSplashScreenSettings().m_SplashScreenLogos.push_back({ PPtr<Sprite>(41), 1.0f });
                loaded->preloadedAssets.push_back(PPtr<Object>(42));
                loaded->m_ColorGamuts.push_back(43);
                loaded->m_StackTraceTypes[0] = 2;
                ConsoleCapture console;
                const bool read = converting ? ReadConvertingBytes(*loaded, bytes, tree) : ReadBinaryBytes(*loaded, bytes);
                EXPECT_FALSE(read) << list.name << " " << count << " converting " << converting;
                EXPECT_FALSE(console.Text().empty()) << list.name;
                EXPECT_EQ(list.describe(*loaded), list.kept) << list.name << " " << count << " converting " << converting;
                Object::DestroySingleObject(loaded);
            }
        }
    }
}
