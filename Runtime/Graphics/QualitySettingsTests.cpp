/*
 * Checks the default levels, the stored layout, clamping, the conversion of older data and the
 * values pushed into other systems. The fixture gives each test a fresh settings object over an
 * empty preference store, and restores the sandbox root and LOD state afterwards. The Describe
 * overloads turn a level or the whole object into text, so a single comparison covers every field.
 * For old data, the Stored records write bytes and a type tree under an older version, and
 * LoadConverting takes them through the converting read, the consistency check and the awake step.
 */
#include "Runtime/Graphics/QualitySettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Platform/iOS/System/Sandbox.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Streaming/TextureStreamingManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// The fields are grouped by type, not in stored order: integers, then floats, then flags as a run
// of 0 and 1. A field added to QualitySetting must be added here too, or no comparison will notice
// it. Floats keep six decimals, so smaller differences do not show.
std::string Describe(const QualitySetting& l)
{
    std::string text = std::string(l.name.c_str()) + ":";
    for (int32_t value : { l.pixelLightCount, l.shadows, l.shadowResolution, l.shadowProjection, l.shadowCascades, l.shadowmaskMode, l.blendWeights,
             l.textureQuality, l.anisotropicTextures, l.antiAliasing, l.vSyncCount, l.maximumLODLevel, l.particleRaycastBudget,
             l.streamingMipmapsRenderersPerFrame, l.streamingMipmapsMaxLevelReduction, l.streamingMipmapsMaxFileIORequests, l.asyncUploadTimeSlice,
             l.asyncUploadBufferSize })
        text += std::to_string(value) + ",";
    for (float value : { l.shadowDistance, l.shadowNearPlaneOffset, l.shadowCascade2Split, l.shadowCascade4Split.x, l.shadowCascade4Split.y,
             l.shadowCascade4Split.z, l.lodBias, l.streamingMipmapsMemoryBudget, l.resolutionScalingFixedDPIFactor })
        text += std::to_string(value) + ",";
    for (bool value : { l.softParticles, l.softVegetation, l.realtimeReflectionProbes, l.billboardsFaceCameraPosition, l.streamingMipmapsActive,
             l.streamingMipmapsAddAllCameras })
        text += value ? "1" : "0";
    return text;
}

std::string Describe(const QualitySettings& settings)
{
    std::string text = std::to_string(settings.m_CurrentQuality) + "/" + std::to_string(settings.m_StrippedMaximumLODLevel) + " ";
    for (const QualitySetting& level : settings.m_QualitySettings)
        text += Describe(level) + " | ";
    return text;
}

std::string Names(const QualitySettings& settings)
{
    std::string text;
    for (const QualitySetting& level : settings.m_QualitySettings)
        text += std::string(level.name.c_str()) + ";";
    return text;
}

// Creates the object without calling Reset, so the level list starts empty. The caller owns it and
// ends it with Object::DestroySingleObject.
QualitySettings* MakeQualitySettings()
{
    return static_cast<QualitySettings*>(Object::Produce(&QualitySettings::s_TypeRecord, &QualitySettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// A level as stored before the vertical-sync count existed.
struct StoredLevelVersion1
{
    core::string name;
    int32_t pixelLightCount = 0;
    bool syncToVBL = false;

    // Carries the current record's type name, so its type tree looks like an older layout of the
    // same type.
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(syncToVBL, "syncToVBL");
        // The flag takes one byte; padding brings the next level back to a 4-byte boundary.
        transfer.Align();
    }
};

// The manager's stored form under an older class version: per-platform defaults (4 and lower)
// and six named level fields (3 and lower), each written only when asked for.
template<class Level>
struct StoredQualitySettings
{
    int32_t version = 5;
    int32_t currentQuality = 0;
    dynamic_array<Level> levels;
    bool storeDefaults = false;
    int32_t mobileQuality = 2;
    int32_t editorQuality = 0;
    bool storeNamedLevels = false;
    Level named[6];
    int32_t stripped = 0;

    static const char* GetTypeString() { return "QualitySettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(currentQuality, "m_CurrentQuality");
        transfer.Transfer(levels, "m_QualitySettings");
        transfer.Align();
        // The switches shape both the bytes and the type tree, so they must not change between
        // writing the one and building the other.
        if (storeDefaults)
        {
            int32_t standalone = 3;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
            transfer.Transfer(mobileQuality, "m_DefaultMobileQuality");
            transfer.Transfer(editorQuality, "m_EditorQuality");
        }
        if (storeNamedLevels)
        {
            static const char* const kFields[] = { "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic" };
            for (int i = 0; i < 6; ++i)
                transfer.Transfer(named[i], kFields[i]);
        }
        transfer.Transfer(stripped, "m_StrippedMaximumLODLevel");
    }
};

// Each test reads preferences from an empty store of its own, and finds no LOD group manager
// unless it makes one.
class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root is saved and switched before the defaults are reset, so that the next
        // preference read starts from the test's empty folder.
        m_PreviousRoot = GetSandboxRoot();
        SetSandboxRoot(m_Folder.Path());
        ResetStandardUserDefaults();
        m_Settings = MakeQualitySettings();
        ASSERT_NE(m_Settings, nullptr);
        // The process's LOD group manager, when there is one, outlives the test as it was.
        if (const LODGroupManager* lods = GetLODGroupManager())
        {
            m_HadLODGroupManager = true;
            m_LODBias = lods->GetLODBias();
            m_MaximumLODLevel = lods->GetMaximumLODLevel();
        }
    }

    void TearDown() override
    {
        Object::DestroySingleObject(m_Settings);
        // With no manager before the test, whatever the test made is removed; otherwise the
        // manager stays and gets its two saved values back.
        if (!m_HadLODGroupManager)
            CleanupLODGroupManager();
        else if (LODGroupManager* lods = GetLODGroupManager())
        {
            lods->SetLODBias(m_LODBias);
            lods->SetMaximumLODLevel(m_MaximumLODLevel);
        }
        SetSandboxRoot(m_PreviousRoot);
        ResetStandardUserDefaults();
    }

    // Reads stored bytes as the loader does: converting read, check, awake.
    template<class Stored>
    void LoadConverting(Stored& stored)
    {
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
        TypeTree tree;
        BuildTypeTree(stored, tree);
        EXPECT_TRUE(ReadConvertingBytes(*m_Settings, bytes, tree));
        // The check has to come first: it fills an empty list and clamps the index before
        // AwakeFromLoad applies a level.
        m_Settings->CheckConsistency();
        m_Settings->AwakeFromLoad(0);
    }

    TemporaryFolder m_Folder;
    std::string m_PreviousRoot;
    QualitySettings* m_Settings = nullptr;
    bool m_HadLODGroupManager = false;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
};
}

// Pins each default level in full, so a changed value in MakeDefaultLevels or in the defaults of
// QualitySetting fails here.
TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevelsWithUltraCurrent)
{
    m_Settings->Reset();
    EXPECT_EQ(m_Settings->m_CurrentQuality, 5);
    EXPECT_EQ(Names(*m_Settings), "Very Low;Low;Medium;High;Very High;Ultra;");
    // The values follow the order of Describe. For "High" they begin with 2 pixel lights, shadows
    // 2, resolution 1, projection 1 and 2 cascades; the closing 011101 means soft particles off,
    // soft vegetation, reflection probes and billboards on, streaming off and all cameras added.
    const char* const kExpected[] = {
        "Very Low:0,0,0,1,1,0,1,1,0,0,0,0,4,512,2,1024,2,4,15.000000,3.000000,0.333333,0.066667,0.200000,0.466667,0.300000,512.000000,1.000000,000001",
        "Low:0,0,0,1,1,0,2,0,0,0,0,0,16,512,2,1024,2,4,20.000000,3.000000,0.333333,0.066667,0.200000,0.466667,0.400000,512.000000,1.000000,000001",
        "Medium:1,1,0,1,1,0,2,0,1,0,1,0,64,512,2,1024,2,4,20.000000,3.000000,0.333333,0.066667,0.200000,0.466667,0.700000,512.000000,1.000000,000001",
        "High:2,2,1,1,2,1,2,0,1,0,1,0,256,512,2,1024,2,4,40.000000,3.000000,0.333333,0.066667,0.200000,0.466667,1.000000,512.000000,1.000000,011101",
        "Very High:3,2,2,1,2,1,4,0,2,2,1,0,1024,512,2,1024,2,4,70.000000,3.000000,0.333333,0.066667,0.200000,0.466667,1.500000,512.000000,1.000000,111101",
        "Ultra:4,2,2,1,4,1,4,0,2,2,1,0,4096,512,2,1024,2,4,150.000000,3.000000,0.333333,0.066667,0.200000,0.466667,2.000000,512.000000,1.000000,111101",
    };
    ASSERT_EQ(m_Settings->m_QualitySettings.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Describe(m_Settings->m_QualitySettings[i]), kExpected[i]);
    // The text above rounds to six decimals, so these two fractions are compared as exact floats.
    EXPECT_EQ(m_Settings->m_QualitySettings[0].shadowCascade4Split.z, 0.46666667f);
    EXPECT_EQ(m_Settings->m_QualitySettings[0].shadowCascade2Split, 0.33333334f);
}

// Guards the format of stored data: first the names, types and versions in the type tree, then
// byte positions in a written object. The converting read finds fields by name and the plain read
// by position, so both matter.
TEST_F(QualitySettingsTest, StoredLayoutHasClassVersion5AndA116ByteLevelAfterItsName)
{
    TypeTree tree;
    BuildTypeTree(*m_Settings, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "QualitySettings");
    EXPECT_EQ(root.GetNode().m_Version, 5);
    std::string children;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
        children += std::string(child.Name()) + ":" + child.Type() + " ";
    EXPECT_EQ(children, "m_CurrentQuality:int m_QualitySettings:vector m_StrippedMaximumLODLevel:int ");
    // From the root: past the index to the list, into its array, then past the element count to
    // the level itself.
    const TypeTreeIterator element = root.Children().Next().Children().Children().Next();
    EXPECT_STREQ(element.Type(), "QualitySetting");
    EXPECT_EQ(element.GetNode().m_Version, 2);
    std::string fields;
    for (TypeTreeIterator child = element.Children(); !child.IsNull(); child = child.Next())
        fields += std::string(child.Name()) + " ";
    EXPECT_EQ(fields,
        "name pixelLightCount shadows shadowResolution shadowProjection shadowCascades shadowDistance shadowNearPlaneOffset "
        "shadowCascade2Split shadowCascade4Split shadowmaskMode blendWeights textureQuality anisotropicTextures antiAliasing "
        "softParticles softVegetation realtimeReflectionProbes billboardsFaceCameraPosition vSyncCount lodBias maximumLODLevel "
        "streamingMipmapsActive streamingMipmapsAddAllCameras streamingMipmapsMemoryBudget streamingMipmapsRenderersPerFrame "
        "streamingMipmapsMaxLevelReduction streamingMipmapsMaxFileIORequests particleRaycastBudget asyncUploadTimeSlice "
        "asyncUploadBufferSize resolutionScalingFixedDPIFactor ");

    // current, count, one level named "Hi" (length, 2 bytes, 2 of padding, 116), stripped LOD.
    m_Settings->m_QualitySettings.push_back(QualitySetting());
    m_Settings->m_QualitySettings[0].name = "Hi";
    m_Settings->m_QualitySettings[0].vSyncCount = 3;
    m_Settings->m_QualitySettings[0].particleRaycastBudget = 77;
    m_Settings->m_StrippedMaximumLODLevel = 6;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Settings);
    // 136 bytes in all; the level's fields begin at byte 16, after the index, the count, the name
    // length and the padded name.
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 4 + 116 + 4);
    int32_t value = 0;
    // The vertical-sync count follows the four flags; the raycast budget comes after the streaming fields.
    memcpy(&value, bytes.data() + 16 + 68, 4);
    EXPECT_EQ(value, 3);
    // From 68, three values, two flags with 2 bytes of padding and four streaming values add 12 +
    // 4 + 16, which gives 100.
    memcpy(&value, bytes.data() + 16 + 100, 4);
    EXPECT_EQ(value, 77);
    memcpy(&value, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(value, 6);
}

// Moves one level away from its defaults, with a string, a vector, flags, a float and an integer
// changed, and expects the same text after each serializer.
TEST_F(QualitySettingsTest, FieldsSurviveEverySerializer)
{
    m_Settings->Reset();
    m_Settings->m_CurrentQuality = 2;
    m_Settings->m_StrippedMaximumLODLevel = 3;
    QualitySetting& level = m_Settings->m_QualitySettings[1];
    level.name = "A level name longer than sixteen bytes";
    level.shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.3f);
    level.softVegetation = true;
    level.streamingMipmapsActive = true;
    level.streamingMipmapsAddAllCameras = false;
    level.resolutionScalingFixedDPIFactor = 0.75f;
    level.asyncUploadBufferSize = 16;
    // Adds an unnamed seventh level, so the list length differs from the default six. Growing the
    // list may move its storage, so level must not be used after this.
    m_Settings->m_QualitySettings.resize_initialized(7);
    CheckObjectThroughEverySerializer(*m_Settings, MakeQualitySettings, [](const QualitySettings& s) { return Describe(s); });
}

TEST_F(QualitySettingsTest, ReadingResizesTheListAndNewLevelsStartAtVeryLow)
{
    m_Settings->m_QualitySettings.resize_initialized(1);
    m_Settings->m_QualitySettings[0].name = "Only";
    m_Settings->m_QualitySettings[0].pixelLightCount = 9;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Settings);

    QualitySettings* target = MakeQualitySettings();
    // The target starts with six levels and the data holds one, so the read has to drop five and
    // overwrite the first. Index 0 must also replace the 5 set by Reset.
    target->Reset();
    EXPECT_TRUE(ReadBinaryBytes(*target, bytes));
    EXPECT_EQ(Describe(*target), Describe(*m_Settings));
    Object::DestroySingleObject(target);
}

// Overwrites the stored count with impossible values and expects a failed read, a console message
// and the target's six levels still there.
TEST_F(QualitySettingsTest, ImpossibleLevelCountIsReportedAndKeepsTheList)
{
    m_Settings->m_QualitySettings.resize_initialized(1);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Settings);
    TypeTree tree;
    BuildTypeTree(*m_Settings, tree);
    // The binary read knows a level's stored size; the converting read only that it takes a byte.
    const struct
    {
        int32_t count;
        bool converting;
    } cases[] = { { 0x7FFFFFFF, false }, { 2, false }, { -1, false }, { 0x7FFFFFFF, true }, { -1, true } };
    // Count 2 is tried only with the binary read. After the count come 124 bytes, one level of 120
    // and the stripped LOD level, so two levels cannot fit; the converting read asks for one byte
    // per level and would not refuse 2 on that ground.
    for (const auto& [count, converting] : cases)
    {
        // The count sits right after the 4-byte current index.
        memcpy(bytes.data() + 4, &count, 4);
        {
            QualitySettings* target = MakeQualitySettings();
            target->Reset();
            ConsoleCapture console;
            const bool read = converting ? ReadConvertingBytes(*target, bytes, tree) : ReadBinaryBytes(*target, bytes);
            EXPECT_FALSE(read) << count << " converting " << converting;
            EXPECT_FALSE(console.Text().empty());
            EXPECT_EQ(target->m_QualitySettings.size(), 6u) << count << " converting " << converting;
            Object::DestroySingleObject(target);
        }
    }
}

// Each case breaks one field and checks the value it is brought back to. The cases cover values
// between the allowed steps, such as 3 cascades, and values outside the range on either side.
TEST_F(QualitySettingsTest, ConsistencyCheckClampsEveryLevel)
{
    struct Case
    {
        const char* what;
        void (*set)(QualitySetting&);
        bool (*check)(const QualitySetting&);
    };
    const Case cases[] = {
        { "cascades 3", [](QualitySetting& l) { l.shadowCascades = 3; }, [](const QualitySetting& l) { return l.shadowCascades == 2; } },
        { "cascades 9", [](QualitySetting& l) { l.shadowCascades = 9; }, [](const QualitySetting& l) { return l.shadowCascades == 4; } },
        { "cascades 0", [](QualitySetting& l) { l.shadowCascades = 0; }, [](const QualitySetting& l) { return l.shadowCascades == 1; } },
        { "blend weights 3", [](QualitySetting& l) { l.blendWeights = 3; }, [](const QualitySetting& l) { return l.blendWeights == 2; } },
        { "anti-aliasing 5", [](QualitySetting& l) { l.antiAliasing = 5; }, [](const QualitySetting& l) { return l.antiAliasing == 4; } },
        { "anti-aliasing 1", [](QualitySetting& l) { l.antiAliasing = 1; }, [](const QualitySetting& l) { return l.antiAliasing == 0; } },
        { "anti-aliasing 3", [](QualitySetting& l) { l.antiAliasing = 3; }, [](const QualitySetting& l) { return l.antiAliasing == 2; } },
        { "anti-aliasing 64", [](QualitySetting& l) { l.antiAliasing = 64; }, [](const QualitySetting& l) { return l.antiAliasing == 8; } },
        { "lod bias 0", [](QualitySetting& l) { l.lodBias = 0; }, [](const QualitySetting& l) { return l.lodBias == 0.01f; } },
        { "lod bias NaN", [](QualitySetting& l) { l.lodBias = std::numeric_limits<float>::quiet_NaN(); }, [](const QualitySetting& l) { return l.lodBias == 0.01f; } },
        { "texture quality 12", [](QualitySetting& l) { l.textureQuality = 12; }, [](const QualitySetting& l) { return l.textureQuality == 10; } },
        { "budget 5000", [](QualitySetting& l) { l.streamingMipmapsMemoryBudget = 5000; }, [](const QualitySetting& l) { return l.streamingMipmapsMemoryBudget == 4096.0f; } },
        { "distance -1", [](QualitySetting& l) { l.shadowDistance = -1; }, [](const QualitySetting& l) { return l.shadowDistance == 0.0f; } },
        { "pixel lights -2", [](QualitySetting& l) { l.pixelLightCount = -2; }, [](const QualitySetting& l) { return l.pixelLightCount == 0; } },
        { "shadows 7", [](QualitySetting& l) { l.shadows = 7; }, [](const QualitySetting& l) { return l.shadows == 2; } },
        { "vsync 9", [](QualitySetting& l) { l.vSyncCount = 9; }, [](const QualitySetting& l) { return l.vSyncCount == 4; } },
        { "max LOD 8", [](QualitySetting& l) { l.maximumLODLevel = 8; }, [](const QualitySetting& l) { return l.maximumLODLevel == 7; } },
        { "reduction 0", [](QualitySetting& l) { l.streamingMipmapsMaxLevelReduction = 0; }, [](const QualitySetting& l) { return l.streamingMipmapsMaxLevelReduction == 1; } },
        { "renderers 0", [](QualitySetting& l) { l.streamingMipmapsRenderersPerFrame = 0; }, [](const QualitySetting& l) { return l.streamingMipmapsRenderersPerFrame == 1; } },
    };
    for (const Case& c : cases)
    {
        m_Settings->m_QualitySettings.resize_initialized(2);
        // The broken level is the second one, which shows that the check goes past the first.
        c.set(m_Settings->m_QualitySettings[1]);
        m_Settings->CheckConsistency();
        EXPECT_TRUE(c.check(m_Settings->m_QualitySettings[1])) << c.what << " -> " << Describe(m_Settings->m_QualitySettings[1]);
        // Resizing keeps existing records, so without clearing, the next case would start from
        // this one's level.
        m_Settings->m_QualitySettings.clear();
    }
}

// Index 4 points past an empty list; the check adds one level and brings the index down to 0.
TEST_F(QualitySettingsTest, EmptyStoredListLoadsAsTheHighLevel)
{
    StoredQualitySettings<QualitySetting> stored;
    stored.currentQuality = 4;
    LoadConverting(stored);
    ASSERT_EQ(m_Settings->m_QualitySettings.size(), 1u);
    EXPECT_EQ(Describe(m_Settings->m_QualitySettings[0]), Describe(QualitySettings::MakeDefaultLevels()[3]));
    EXPECT_EQ(m_Settings->m_CurrentQuality, 0);
}

// Loads the same three levels each time while the preference changes; the stored index 1 counts
// only as long as no preference exists.
TEST_F(QualitySettingsTest, GraphicsQualityPreferenceSelectsTheLevelClamped)
{
    StoredQualitySettings<QualitySetting> stored;
    stored.levels.resize_initialized(3);
    stored.currentQuality = 1;
    // The unset case must come first, as a preference stays in the store for the cases after it.
    // The last case has a preference of 0 win over the stored 1, which tells a preference of 0
    // from none at all.
    const struct
    {
        bool set;
        int32_t preference;
        int32_t current;
    } cases[] = { { false, 0, 1 }, { true, 9, 2 }, { true, -4, 0 }, { true, 0, 0 } };
    for (const auto& c : cases)
    {
        if (c.set)
            PrefsSetInt("VorelGraphicsQuality", c.preference);
        LoadConverting(stored);
        EXPECT_EQ(m_Settings->m_CurrentQuality, c.current) << c.preference;
        // The clamped index is not written back: after a preference of 9 the level is 2 but the
        // store still holds 9. The fallback 100 shows that no value was stored.
        EXPECT_EQ(PrefsGetInt("VorelGraphicsQuality", 100), c.set ? c.preference : 100);
    }
}

// Level 3 starts at 40. Setting -3 stores 0, setting 55 stores 55, and level 4 keeps its own 70.
TEST_F(QualitySettingsTest, ShadowDistanceIsTheCurrentLevelsAndNeverNegative)
{
    m_Settings->Reset();
    m_Settings->m_CurrentQuality = 3;
    EXPECT_EQ(m_Settings->GetShadowDistance(), 40.0f);
    m_Settings->SetShadowDistance(-3);
    EXPECT_EQ(m_Settings->m_QualitySettings[3].shadowDistance, 0.0f);
    m_Settings->SetShadowDistance(55);
    EXPECT_EQ(m_Settings->GetShadowDistance(), 55.0f);
    EXPECT_EQ(m_Settings->m_QualitySettings[4].shadowDistance, 70.0f);
}

// Applies "Medium" with changed values and reads them back from each receiver, before and after
// the test sets up an LOD group manager.
TEST_F(QualitySettingsTest, ApplyingALevelPushesItIntoItsOwners)
{
    m_Settings->Reset();
    m_Settings->m_CurrentQuality = 2;
    QualitySetting& level = m_Settings->m_QualitySettings[2];
    level.maximumLODLevel = 1;
    level.lodBias = 0.9f;
    level.textureQuality = 3;
    level.streamingMipmapsActive = true;
    level.streamingMipmapsMemoryBudget = 2;
    level.streamingMipmapsRenderersPerFrame = 40;
    m_Settings->m_StrippedMaximumLODLevel = 2;

    // Without a LOD group manager the rest still applies.
    m_Settings->ApplyCurrentLevel();
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 3);
    EXPECT_EQ(Texture::GetAnisotropicFilteringMode(), 1);
    TextureStreamingManager& streaming = GetTextureStreamingManager();
    EXPECT_TRUE(streaming.IsActive());
    // The level gives megabytes and the manager reports bytes: 2 becomes 2097152.
    EXPECT_EQ(streaming.GetMemoryBudgetBytes(), 2u * 1024 * 1024);
    EXPECT_EQ(streaming.GetRenderersPerFrame(), 40);

    InitializeLODGroupManager();
    m_Settings->ApplyCurrentLevel();
    // The larger of 1 and the floor 2. The floor applies only while playing, so this relies on
    // IsPlaying being true in the test.
    EXPECT_EQ(GetLODGroupManager()->GetMaximumLODLevel(), 2);
    EXPECT_EQ(GetLODGroupManager()->GetLODBias(), 0.9f);
    level.maximumLODLevel = 5;
    m_Settings->ApplyCurrentLevel();
    EXPECT_EQ(GetLODGroupManager()->GetMaximumLODLevel(), 5);

    // Reset replaces the list, so level must not be used from here on. The default levels have
    // streaming off, which must switch the manager off again.
    m_Settings->Reset();
    m_Settings->ApplyCurrentLevel();
    EXPECT_FALSE(streaming.IsActive());
}

// Loads version 4 data twice. Six levels under old names are renamed but keep their values, here
// the 7 pixel lights of level 4, and the missing mobile default gives index 2 instead of the
// stored 5. Five levels then keep their names, and the stored mobile default 4 is used.
TEST_F(QualitySettingsTest, Version4TakesTheCurrentNamesAndTheMobileDefault)
{
    StoredQualitySettings<QualitySetting> stored;
    stored.version = 4;
    stored.currentQuality = 5;
    stored.levels = QualitySettings::MakeDefaultLevels();
    static const char* const kOldNames[] = { "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic" };
    for (int i = 0; i < 6; ++i)
        stored.levels[i].name = kOldNames[i];
    stored.levels[4].pixelLightCount = 7;

    LoadConverting(stored);
    EXPECT_EQ(Names(*m_Settings), "Very Low;Low;Medium;High;Very High;Ultra;");
    EXPECT_EQ(m_Settings->m_CurrentQuality, 2);
    EXPECT_EQ(m_Settings->m_QualitySettings[4].pixelLightCount, 7);

    stored.storeDefaults = true;
    stored.mobileQuality = 4;
    stored.levels.resize_initialized(5);
    LoadConverting(stored);
    EXPECT_EQ(m_Settings->m_CurrentQuality, 4);
    EXPECT_EQ(Names(*m_Settings), "Fastest;Fast;Simple;Good;Beautiful;");
}

// The six named fields replace the two-entry list, which also makes index 2 valid; no mobile
// default is stored, so 2 is the fallback. Version 2 differs from 3 only in setting the projection
// to 0, seen on level 5, where 1 was stored.
TEST_F(QualitySettingsTest, Version3And2TakeTheSixNamedLevelFields)
{
    StoredQualitySettings<QualitySetting> stored;
    stored.storeNamedLevels = true;
    stored.named[1].name = "Fast";
    stored.named[1].pixelLightCount = 3;
    stored.named[5].shadowProjection = 1;
    stored.levels.resize_initialized(2);
    for (int32_t version : { 3, 2 })
    {
        stored.version = version;
        LoadConverting(stored);
        ASSERT_EQ(m_Settings->m_QualitySettings.size(), 6u) << version;
        EXPECT_STREQ(m_Settings->m_QualitySettings[1].name.c_str(), "Fast");
        EXPECT_EQ(m_Settings->m_QualitySettings[1].pixelLightCount, 3);
        EXPECT_EQ(m_Settings->m_QualitySettings[5].shadowProjection, version == 2 ? 0 : 1) << version;
        EXPECT_EQ(m_Settings->m_CurrentQuality, 2);
    }
}

// Level and class versions are separate: the class is at version 5 here, so only the levels are
// converted. A true flag becomes a count of 1 and a false one 0, while pixelLightCount is read by
// name as usual.
TEST_F(QualitySettingsTest, Version1LevelsTurnTheSyncFlagIntoACount)
{
    StoredQualitySettings<StoredLevelVersion1> stored;
    stored.levels.resize_initialized(2);
    stored.levels[0].syncToVBL = true;
    stored.levels[0].pixelLightCount = 5;
    stored.levels[1].syncToVBL = false;
    // Follows the levels in the data, so a read that lost its place among the shorter levels would
    // miss the 4.
    stored.stripped = 4;
    LoadConverting(stored);
    ASSERT_EQ(m_Settings->m_QualitySettings.size(), 2u);
    EXPECT_EQ(m_Settings->m_QualitySettings[0].vSyncCount, 1);
    EXPECT_EQ(m_Settings->m_QualitySettings[0].pixelLightCount, 5);
    EXPECT_EQ(m_Settings->m_QualitySettings[1].vSyncCount, 0);
    EXPECT_EQ(m_Settings->m_StrippedMaximumLODLevel, 4);
}
