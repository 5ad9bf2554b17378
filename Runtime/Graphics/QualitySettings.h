#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

// One quality level. A new record holds the "Very Low" values. Each field's rule is applied by
// QualitySettings::CheckConsistency.
struct QualitySetting
{
    core::string name;
    int32_t pixelLightCount = 0;                  // at least 0
    int32_t shadows = 0;                          // 0..2; 0 turns shadow rendering off
    int32_t shadowResolution = 0;                 // 0..3
    int32_t shadowProjection = 1;                 // 0..1
    int32_t shadowCascades = 1;                   // 1, 2 or 4
    float shadowDistance = 15.0f;                 // at least 0
    float shadowNearPlaneOffset = 3.0f;           // at least 0
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split { 1.0f / 15.0f, 0.2f, 7.0f / 15.0f };
    int32_t shadowmaskMode = 0;
    int32_t blendWeights = 1;                     // bones per vertex: 1, 2 or 4
    int32_t textureQuality = 1;                   // 0..10
    int32_t anisotropicTextures = 0;              // 0 off, 1 per texture, 2 forced on
    int32_t antiAliasing = 0;                     // 0, 2, 4 or 8 samples
    int32_t vSyncCount = 0;                       // 0..4
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;                         // above 0.01
    int32_t maximumLODLevel = 0;                  // 0..7
    int32_t particleRaycastBudget = 4;
    bool streamingMipmapsActive = false;
    bool streamingMipmapsAddAllCameras = true;
    float streamingMipmapsMemoryBudget = 512.0f;  // megabytes, 0..4096
    int32_t streamingMipmapsRenderersPerFrame = 512;   // at least 1
    int32_t streamingMipmapsMaxLevelReduction = 2;     // 1..7
    int32_t streamingMipmapsMaxFileIORequests = 1024;  // at least 1
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;
    float resolutionScalingFixedDPIFactor = 1.0f;

    // Bytes a stored level takes: a 4-byte name length and 116 bytes of fields, at least.
    enum : uint64_t { kMinimumStoredSize = 4 + 116 };

    static const char* GetTypeString() { return "QualitySetting"; }
    // Stored with version 2; defined for the five serializers.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The project's quality levels, lowest first, and the level in force. Held in slot 11 of the
// manager table; written only on the main thread. Readers read the current level each time they
// need a value.
class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
public:
    explicit QualitySettings(MemLabelId label);

    // The six default levels, "Very Low" to "Ultra".
    static dynamic_array<QualitySetting> MakeDefaultLevels();

    // Six default levels, "Ultra" current.
    void Reset() override;
    // Clamps every level's fields and the current index; an empty list gets the "High" level.
    void CheckConsistency() override;
    // The preference "VorelGraphicsQuality" overrides the stored current index; then applies it.
    void AwakeFromLoad(int32_t mode) override;
    // Pushes the current level into the textures, the LOD group manager and texture streaming.
    void ApplyCurrentLevel();

    // The level in force; the "Very Low" values while the list is empty.
    const QualitySetting& GetCurrent() const;
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    // A negative distance stores 0.
    void SetShadowDistance(float distance);

    // Class version 5.
    DECLARE_OBJECT_SERIALIZE()

    dynamic_array<QualitySetting> m_QualitySettings;  // storage under "NewDelete"
    int32_t m_StrippedMaximumLODLevel = 0;            // floor of the maximum LOD level while playing
    int32_t m_CurrentQuality = 0;                     // kept within 0..count-1

protected:
    ~QualitySettings() override = default;

private:
    void ConvertStoredForm(ConvertingBinaryRead& transfer);
    template<class TransferFunction>
    void TransferLevels(TransferFunction& transfer);
};

// Null before the global managers are loaded.
QualitySettings* GetQualitySettings();
// The current level, or a default level before the managers are loaded.
const QualitySetting& GetCurrentQualityLevel();

void RegisterQualitySettingsType();
