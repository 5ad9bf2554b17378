/*
 * Holds the quality levels, keeps their values in range and feeds the level in force to the
 * textures, the LOD group manager and texture streaming. Stored data arrives through Transfer,
 * which converts older class versions by field name. CheckConsistency then fills an empty list and
 * clamps it, and AwakeFromLoad lets a preference pick the level and applies it. That order
 * matters, since the preference is clamped against the list the check has left. Other code reads
 * the level through GetCurrent, or GetCurrentQualityLevel when the manager may not exist yet.
 */
#include "Runtime/Graphics/QualitySettings.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Streaming/TextureStreamingManager.h"

TypeRecord QualitySettings::s_TypeRecord {};

namespace
{
const int32_t kFlowStyleMetaFlag = 0x200000;
const int32_t kHideInEditorMetaFlag = 1;
// Entry i names the level built from column i of the tables in MakeDefaultLevels, so both keep the
// same order and length.
const char* const kLevelNames[] = { "Very Low", "Low", "Medium", "High", "Very High", "Ultra" };
const int32_t kDefaultLevelCount = 6;
const int32_t kHighLevel = 3;
const int32_t kUltraLevel = 5;

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return std::min(std::max(value, low), high);
}

// At least zero; NaN counts as below.
float AtLeastZero(float value)
{
    return value >= 0.0f ? value : 0.0f;
}

// Allowed 1, 2 and 4: below 1 becomes 1, above 4 becomes 4, 3 becomes 2.
int32_t OneTwoOrFour(int32_t value)
{
    if (value < 1)
        return 1;
    if (value > 4)
        return 4;
    return value == 3 ? 2 : value;
}

// Rounds down to a supported count: 1 gives 0, 3 gives 2, 5 gives 4 and 64 gives 8.
int32_t SampleCount(int32_t value)
{
    if (value < 2)
        return 0;
    if (value < 4)
        return 2;
    if (value < 8)
        return 4;
    return 8;
}

// Brings one level into range in place; a second pass changes nothing. Fields not mentioned here,
// such as the cascade splits and shadowmaskMode, keep what was stored.
void MakeLevelConsistent(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = Clamp(level.shadows, 0, 2);
    level.shadowResolution = Clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = Clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = OneTwoOrFour(level.shadowCascades);
    level.shadowDistance = AtLeastZero(level.shadowDistance);
    level.shadowNearPlaneOffset = AtLeastZero(level.shadowNearPlaneOffset);
    level.blendWeights = OneTwoOrFour(level.blendWeights);
    level.textureQuality = Clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = Clamp(level.anisotropicTextures, 0, 2);
    level.antiAliasing = SampleCount(level.antiAliasing);
    level.vSyncCount = Clamp(level.vSyncCount, 0, 4);
    // Written as a negation so that NaN, which fails the comparison, also ends at 0.01.
    if (!(level.lodBias > 0.01f))
        level.lodBias = 0.01f;
    level.maximumLODLevel = Clamp(level.maximumLODLevel, 0, 7);
    // The lower bound goes first because it turns NaN into 0; 5000 then comes down to 4096.
    level.streamingMipmapsMemoryBudget = std::min(AtLeastZero(level.streamingMipmapsMemoryBudget), 4096.0f);
    level.streamingMipmapsRenderersPerFrame = std::max(level.streamingMipmapsRenderersPerFrame, 1);
    level.streamingMipmapsMaxLevelReduction = Clamp(level.streamingMipmapsMaxLevelReduction, 1, 7);
    level.streamingMipmapsMaxFileIORequests = std::max(level.streamingMipmapsMaxFileIORequests, 1);
}

// Nearest valid index: with 3 levels, 9 gives 2 and -4 gives 0. An empty list also gives 0, so
// callers that index must test for empty first.
int32_t ClampIndex(int32_t index, size_t count)
{
    if (count == 0 || index < 0)
        return 0;
    return std::min(index, static_cast<int32_t>(count) - 1);
}
}

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    // The call order is the stored layout. The plain binary read takes bytes in this sequence
    // without names, so moving or adding a field breaks existing data unless the version changes
    // with it.
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kFlowStyleMetaFlag);
    transfer.Transfer(shadowmaskMode, "shadowmaskMode");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", kHideInEditorMetaFlag);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    // The four flags above fill 4 bytes; the two before the next Align need 2 bytes of padding.
    // With 27 four-byte values, the fields after the name take 108 + 8 = 116 bytes.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(streamingMipmapsActive, "streamingMipmapsActive");
    transfer.Transfer(streamingMipmapsAddAllCameras, "streamingMipmapsAddAllCameras");
    transfer.Align();
    transfer.Transfer(streamingMipmapsMemoryBudget, "streamingMipmapsMemoryBudget");
    transfer.Transfer(streamingMipmapsRenderersPerFrame, "streamingMipmapsRenderersPerFrame");
    transfer.Transfer(streamingMipmapsMaxLevelReduction, "streamingMipmapsMaxLevelReduction");
    transfer.Transfer(streamingMipmapsMaxFileIORequests, "streamingMipmapsMaxFileIORequests");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Transfer(resolutionScalingFixedDPIFactor, "resolutionScalingFixedDPIFactor");
    transfer.Align();

    // Only the converting read finds fields by name and knows the stored version, so the old flag
    // can be asked for after the current fields.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Older levels kept a vertical-sync flag instead of a count.
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            if (transfer.DidReadLastField())
                vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}

// The template body is visible only in this file, so a serializer without an instantiation here
// would fail to link.
template void QualitySetting::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void QualitySetting::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void QualitySetting::Transfer<RemapPPtr>(RemapPPtr&);
template void QualitySetting::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void QualitySetting::Transfer<ConvertingBinaryRead>(ConvertingBinaryRead&);

QualitySettings::QualitySettings(MemLabelId label)
    : GlobalGameManager(label)
    , m_QualitySettings(kMemNewDelete)
{
}

dynamic_array<QualitySetting> QualitySettings::MakeDefaultLevels()
{
    dynamic_array<QualitySetting> levels(kMemNewDelete);
    levels.resize_initialized(kDefaultLevelCount);
    for (int32_t i = 0; i < kDefaultLevelCount; ++i)
        levels[i].name = kLevelNames[i];

    // Every cell not written here keeps the "Very Low" value.
    static const int32_t kPixelLights[] = { 0, 0, 1, 2, 3, 4 };
    static const int32_t kShadows[] = { 0, 0, 1, 2, 2, 2 };
    static const int32_t kShadowResolution[] = { 0, 0, 0, 1, 2, 2 };
    static const int32_t kCascades[] = { 1, 1, 1, 2, 2, 4 };
    static const float kShadowDistance[] = { 15, 20, 20, 40, 70, 150 };
    static const int32_t kShadowmask[] = { 0, 0, 0, 1, 1, 1 };
    static const int32_t kBlendWeights[] = { 1, 2, 2, 2, 4, 4 };
    static const int32_t kTextureQuality[] = { 1, 0, 0, 0, 0, 0 };
    static const int32_t kAnisotropic[] = { 0, 0, 1, 1, 2, 2 };
    static const int32_t kAntiAliasing[] = { 0, 0, 0, 0, 2, 2 };
    static const int32_t kVSync[] = { 0, 0, 1, 1, 1, 1 };
    static const float kLodBias[] = { 0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f };
    static const int32_t kRaycastBudget[] = { 4, 16, 64, 256, 1024, 4096 };
    // Level 0 already has its values from resize_initialized, so column 0 of the tables is not
    // read; it repeats the defaults of QualitySetting.
    for (int32_t i = 1; i < kDefaultLevelCount; ++i)
    {
        QualitySetting& level = levels[i];
        level.pixelLightCount = kPixelLights[i];
        level.shadows = kShadows[i];
        level.shadowResolution = kShadowResolution[i];
        level.shadowCascades = kCascades[i];
        level.shadowDistance = kShadowDistance[i];
        level.shadowmaskMode = kShadowmask[i];
        level.blendWeights = kBlendWeights[i];
        level.textureQuality = kTextureQuality[i];
        level.anisotropicTextures = kAnisotropic[i];
        level.antiAliasing = kAntiAliasing[i];
        level.vSyncCount = kVSync[i];
        level.softParticles = i >= 4;
        level.softVegetation = i >= kHighLevel;
        level.realtimeReflectionProbes = i >= kHighLevel;
        level.billboardsFaceCameraPosition = i >= kHighLevel;
        level.lodBias = kLodBias[i];
        level.particleRaycastBudget = kRaycastBudget[i];
    }
    return levels;
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = MakeDefaultLevels();
    m_CurrentQuality = kUltraLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Filling comes before the clamps, so the index has something to point at. Stored index 4 with
    // an empty list ends as index 0 on a single "High" level.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevels()[kHighLevel]);
    for (QualitySetting& level : m_QualitySettings)
        MakeLevelConsistent(level);
    m_CurrentQuality = ClampIndex(m_CurrentQuality, m_QualitySettings.size());
}

void QualitySettings::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // The stored index is the fallback, so it stays when there is no preference. A preference can
    // hold any integer, hence another clamp: 9 with three levels selects 2. The preference itself
    // is not written back.
    const int32_t preferred = PrefsGetInt(core::string("VorelGraphicsQuality"), m_CurrentQuality);
    m_CurrentQuality = ClampIndex(preferred, m_QualitySettings.size());
    ApplyCurrentLevel();
}

void QualitySettings::ApplyCurrentLevel()
{
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisotropicFilteringMode(level.anisotropicTextures, false);
    Texture::SetMasterTextureLimit(level.textureQuality, true);

    LODGroupManager* lodManager = GetLODGroupManager();
    if (lodManager != nullptr)
        lodManager->SetLODBias(level.lodBias);
    // While playing, the stripped level is a floor: a level asking for 1 with a floor of 2 gets 2,
    // one asking for 5 keeps 5.
    int32_t maximumLOD = level.maximumLODLevel;
    if (IsPlaying())
        maximumLOD = std::max(maximumLOD, m_StrippedMaximumLODLevel);
    if (lodManager != nullptr)
        lodManager->SetMaximumLODLevel(maximumLOD);

    TextureStreamingManager& streaming = GetTextureStreamingManager();
    // The limits first: activation registers textures at the level they give.
    streaming.SetMaxLevelReduction(level.streamingMipmapsMaxLevelReduction);
    streaming.SetMaxFileIORequests(level.streamingMipmapsMaxFileIORequests);
    streaming.SetAddAllCameras(level.streamingMipmapsAddAllCameras);
    streaming.SetActive(level.streamingMipmapsActive);
    streaming.SetMemoryBudget(level.streamingMipmapsMemoryBudget);
    if (streaming.GetRenderersPerFrame() != level.streamingMipmapsRenderersPerFrame)
        streaming.SetRenderersPerFrame(level.streamingMipmapsRenderersPerFrame);
}

// Clamps again because m_CurrentQuality is public and may change without a consistency check. The
// result can refer into the list, so it must not be kept across a resize or reload.
const QualitySetting& QualitySettings::GetCurrent() const
{
    static const QualitySetting kVeryLow;
    if (m_QualitySettings.empty())
        return kVeryLow;
    return m_QualitySettings[ClampIndex(m_CurrentQuality, m_QualitySettings.size())];
}

// Changes only the level in force. Readers see it at their next GetShadowDistance call, as
// ApplyCurrentLevel does not push this value. NaN stores 0.
void QualitySettings::SetShadowDistance(float distance)
{
    if (m_QualitySettings.empty())
        return;
    m_QualitySettings[ClampIndex(m_CurrentQuality, m_QualitySettings.size())].shadowDistance = AtLeastZero(distance);
}

// The level list, resized to the stored count. A count that cannot fit in the data left is
// reported as corrupt and the list stays as it was.
template<class TransferFunction>
void QualitySettings::TransferLevels(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        // Without a stored list the present one stays, and there is no open field to end.
        if (transfer.BeginTransfer("m_QualitySettings", "vector", &converter) == kConvertingFieldAbsent)
            return;
        // A stored level may have an older, smaller layout, so the count is checked against just
        // one byte per level.
        transfer.ReadArrayElements(m_QualitySettings, 1);
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsReading())
    {
        int32_t count = 0;
        // A level takes at least 120 bytes, so a count of 2 with room for one level is refused
        // before the list is resized.
        if (!transfer.ReadArrayCount(count, QualitySetting::kMinimumStoredSize))
            return;
        m_QualitySettings.resize_initialized(static_cast<size_t>(count));
        for (QualitySetting& level : m_QualitySettings)
            transfer.Transfer(level, "data");
    }
    else
    {
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    }
}

// Older class versions: the per-platform default levels (4 and lower) and six named level fields
// instead of a list (3 and lower).
void QualitySettings::ConvertStoredForm(ConvertingBinaryRead& transfer)
{
    // Fields are found by name, and an absent one leaves its variable as it was. The steps for
    // older versions rely on this: they set a default, then read over it. They run from newer to
    // older, so version 2 data passes through all of them.
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    TransferLevels(transfer);

    if (transfer.IsStoredVersionAtMost(4))
    {
        int32_t standaloneQuality = 3;
        int32_t mobileQuality = 2;
        transfer.Transfer(standaloneQuality, "m_DefaultStandaloneQuality");
        transfer.Transfer(mobileQuality, "m_DefaultMobileQuality");
        transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
        // The mobile default decides the level in these versions and replaces any index read
        // before it; with no stored default that is 2.
        m_CurrentQuality = mobileQuality;
        // Only a list of exactly six gets the current names; five levels keep their stored ones.
        if (m_QualitySettings.size() == kDefaultLevelCount)
        {
            for (int32_t i = 0; i < kDefaultLevelCount; ++i)
                m_QualitySettings[i].name = kLevelNames[i];
        }
    }

    if (transfer.IsStoredVersionAtMost(3))
    {
        static const char* const kOldLevelFields[] = { "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic" };
        // Starting from the defaults gives a value to whatever level or field the old data lacks.
        dynamic_array<QualitySetting> levels = MakeDefaultLevels();
        for (int32_t i = 0; i < kDefaultLevelCount; ++i)
            transfer.Transfer(levels[i], kOldLevelFields[i]);
        // Version 2 and below get projection 0 whatever was read, since the record's own default
        // is 1.
        if (transfer.IsStoredVersionAtMost(2))
        {
            for (QualitySetting& level : levels)
                level.shadowProjection = 0;
        }
        // Replaces the list read at the top, together with any names set above.
        m_QualitySettings = levels;
    }

    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // No object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsConvertingRead())
        ConvertStoredForm(transfer);
    else
    {
        // This path has no conversion, so reading and writing must follow the same order: index,
        // levels, stripped LOD level.
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        TransferLevels(transfer);
        transfer.Align();
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

QualitySettings* GetQualitySettings()
{
    // The cast is unchecked, so the slot must hold this type; null stays null.
    return static_cast<QualitySettings*>(GetManagerFromContext(kQualitySettingsSlot));
}

const QualitySetting& GetCurrentQualityLevel()
{
    static const QualitySetting s_Defaults;
    const QualitySettings* quality = GetQualitySettings();
    return quality != nullptr ? quality->GetCurrent() : s_Defaults;
}

void RegisterQualitySettingsType()
{
    RegisterObjectClass<QualitySettings>({ "QualitySettings", "", "Core", 47, kConcreteClass });
}
