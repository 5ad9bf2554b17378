#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/GISettings.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class LightProbes;
class RenderSettings;
class Renderer;
class Texture2D;
struct ShaderKeywordSet;
struct VorelScene;

enum : int32_t
{
    // Lightmap indices 0xFFFE and 0xFFFF mean "none", so at most 0xFFFD lightmaps.
    kMaxLightmapCount = 65533,
    kLightmapsModeNonDirectional = 0,
    kLightmapsModeDirectional = 1,
};

// One baked lightmap: colour, directional and shadow-mask textures.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_DirLightmap;
    PPtr<Texture2D> m_ShadowMask;

    // Version 2; older data's "m_IndirectLightmap" becomes the directional lightmap.
    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The texture ids of one lightmap entry.
struct LightmapTextureIDs
{
    TextureID lightmap;
    TextureID directional;
    TextureID shadowMask;
};

// What render jobs read of the lightmap settings: copy-on-write, so that a render can keep one
// version while the main thread changes the settings.
class SharedLightmapSettingsData : public ThreadSharedObject<SharedLightmapSettingsData>
{
public:
    explicit SharedLightmapSettingsData(MemLabelId label);
    // A copy of both tables and the settings, with one reference.
    SharedLightmapSettingsData(MemLabelId label, const SharedLightmapSettingsData& source);

    int32_t m_LightmapsMode = kLightmapsModeDirectional;
    uint8_t m_HasShadowMask = 0;                                // some lightmap has a shadow mask
    dynamic_array<LightmapTextureIDs> m_LightmapTextures;       // parallel to "m_Lightmaps"
    dynamic_array<LightmapTextureIDs> m_RealtimeLightmapTextures;  // one per GI atlas
    GISettings m_GISettings;
};

// A shift of renderers' lightmap indices: indices from threshold up to 0xFFFD move by amount.
struct LightmapIndexShift
{
    int32_t amount = 0;
    int32_t threshold = 0;
};

// A scene's baked and real-time lightmaps, lightmaps mode, light-probe asset, GI settings and
// GI scene mapping. After additive loads the current one holds the merged lightmaps and mapping
// of every loaded scene; unloading a scene removes its part and shifts the renderers after it.
// Main thread only; render jobs read the shared data they hold a reference to.
class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
public:
    explicit LightmapSettings(MemLabelId label);

    void Reset() override;
    void AwakeFromLoad(int32_t mode) override;

    // Created with the defaults when missing.
    const SharedLightmapSettingsData& GetSharedData();
    // One more reference for a render; the caller releases it.
    SharedLightmapSettingsData* AcquireSharedData();
    // Replaces the shared data with a private copy when others hold it too.
    void MakeSharedDataUnique();

    int32_t GetLightmapsMode() { return GetSharedData().m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode);
    const GISettings& GetGISettings() { return GetSharedData().m_GISettings; }
    void SetGISettings(const GISettings& settings);

    LightProbes* GetLightProbes() const;
    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const dynamic_array<LightmapData>& lightmaps);
    const dynamic_array<SceneLightmapRange>& GetLightmapRanges() const { return m_LightmapRanges; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    // The GI's real-time table, one entry per atlas; count 0 empties it.
    void SetRealtimeLightmaps(const LightmapTextureIDs* table, int32_t count);
    // How shaders decode the first lightmap; the decode of encoding 0 without one.
    Vector4f GetLightmapDecodeValues() const;
    // The real-time lightmaps' decode: their range (1 for the GI's shared-exponent output, 5 for
    // RGBM), then the gamma exponent in gamma space.
    static Vector4f GetRealtimeLightmapDecodeValues();

    void RebuildLightmapTextureTable();
    // Adds a scene's lightmaps after the existing ones; false, with an error and nothing added,
    // when the total would pass kMaxLightmapCount.
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // Removes the scene's lightmaps; the shift for the renderers after them (none when the scene
    // was the last one or had none).
    LightmapIndexShift RemoveSceneLightmaps(int32_t sceneHandle);
    // After a single load: this scene owns every lightmap and GI system.
    void InitializeSceneRanges(int32_t sceneHandle);
    // The merged state of other: probes, lightmaps, ranges and mapping, and the real-time
    // table; the lightmaps mode, GI settings and shadow-mask switch stay this scene's own.
    void CopyFrom(LightmapSettings& other);

    // Scene hooks, registered at start-up.
    static void OnSceneLoaded(VorelScene* scene, int32_t loadMode);
    static void OnSceneUnloaded(VorelScene* scene);
    static void OnActiveSceneChanged(VorelScene* previous, VorelScene* next);

    // Class version 11.
    DECLARE_OBJECT_SERIALIZE()

    PPtr<LightProbes> m_LightProbes;
    bool m_UseShadowmask = true;

protected:
    ~LightmapSettings() override;

private:
    SharedLightmapSettingsData& GetWritableSharedData();
    void ReleaseSharedData();

    SharedLightmapSettingsData* m_SharedData = nullptr;  // this object's reference; may be null
    dynamic_array<LightmapData> m_Lightmaps;
    dynamic_array<SceneLightmapRange> m_LightmapRanges;   // run-time only
    EnlightenSceneMapping m_EnlightenSceneMapping;
};

// Null when no scene's settings are current.
LightmapSettings* GetLightmapSettings();

// The texture's id; the built-in black texture's for none.
TextureID GetLightmapTextureID(Texture2D* texture);

// Moves renderers' static and real-time lightmap indices; 0xFFFE and 0xFFFF never move.
void ShiftRendererLightmapIndices(const dynamic_array<Renderer*>& renderers, LightmapIndexShift staticShift, LightmapIndexShift realtimeShift);
// Every live renderer object that is not stored in a file.
void CollectSceneRenderers(dynamic_array<Renderer*>& renderers);

class ShaderPropertySheet;
// Publishes both decode vectors on the sheet, unconverted.
void SetLightmapDecodeValues(const Vector4f& lightmapDecode, const Vector4f& realtimeDecode, ShaderPropertySheet& sheet);

// Chooses a drawn node's lightmap keywords and binds its lightmaps to the device's built-in
// lightmap textures.
void SetupNodeLightmaps(const SharedLightmapSettingsData& data, uint32_t staticIndex, uint32_t realtimeIndex, ShaderKeywordSet& keywords);

// Which scene's lighting managers are loaded; warns when their settings disagree.
class SceneLightingRegistry
{
public:
    void Register(int32_t sceneHandle, LightmapSettings* lightmapSettings, RenderSettings* renderSettings);
    void Unregister(int32_t sceneHandle);
    void CheckConsistency() const;

private:
    struct Entry
    {
        int32_t sceneHandle;
        InstanceID settings;
    };
    dynamic_array<Entry> m_LightmapSettings { kMemRenderer };  // in registration order
    dynamic_array<Entry> m_RenderSettings { kMemRenderer };
};

// Null before start-up and after shut-down.
SceneLightingRegistry* GetSceneLightingRegistry();

void RegisterLightmapSettingsType();
