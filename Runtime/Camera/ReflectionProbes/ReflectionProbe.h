#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class RenderTexture;
class Texture;
struct ReflectionProbeRenderRecord;

enum ReflectionProbeType : int32_t
{
    kReflectionProbeCube = 0,
    kReflectionProbePlanar = 1,   // an orthographic capture into a 2D texture; never blended
};

enum ReflectionProbeMode : int32_t
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2,
};

enum ReflectionProbeRefreshMode : int32_t
{
    kReflectionProbeRefreshOnAwake = 0,
    kReflectionProbeRefreshEveryFrame = 1,
    kReflectionProbeRefreshViaScripting = 2,
};

enum ReflectionProbeTimeSlicing : int32_t
{
    kReflectionProbeTimeSlicingAllFacesAtOnce = 0,
    kReflectionProbeTimeSlicingIndividualFaces = 1,
    kReflectionProbeTimeSlicingNone = 2,
};

// Supplies a specular environment texture to the renderers whose bounds overlap its box. While
// enabled it is in the reflection-probe manager's list, which gives a cube-map probe a slot of
// the per-frame probe data.
class ReflectionProbe : public Behaviour
{
    DECLARE_OBJECT_CLASS(ReflectionProbe, Behaviour)
public:
    explicit ReflectionProbe(MemLabelId label) : Behaviour(label) {}

    // Class version 2; version 1 stored the intensity in linear space.
    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int32_t mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The texture sampled now by mode: baked, custom, or in real time the finished real-time
    // texture (else the baked one). 0 with an error for an unknown mode.
    InstanceID GetTextureInstanceID() const;
    // Decode vector of the current texture for the intensity; the default one without texture.
    void GetHDRDecodeValues(float values[4]) const;
    // The box: world position plus the offset (world axes), half the absolute size.
    Vector3f GetPosition() const;
    Vector3f GetExtents() const;
    AABB GetGlobalAABB() const { return AABB(GetPosition(), GetExtents()); }

    // Slot in the manager's probe data; -1 while it has none.
    int64_t GetDataIndex() const { return m_DataIndex; }
    void SetDataIndex(int64_t index) { m_DataIndex = index; }
    bool IsDirty() const { return m_Dirty != 0; }
    void SetDirty(bool dirty) { m_Dirty = dirty ? 1 : 0; }

    // Asks for a real-time refresh in the time-slicing mode (0 faces together, 1 a face a frame,
    // 2 all at once) and returns its render id, the frame count of the request; while a sliced
    // refresh is pending, the id of that one and nothing new is queued. A probe out of the
    // manager gets a warning and nothing renders.
    int32_t RenderProbe(int32_t timeSlicingMode);
    // HDR asked for and the device's default HDR render-texture format is an HDR format.
    bool IsHDREffective() const;

    bool IsRefreshPending() const { return m_RefreshPending != 0; }
    void SetRefreshPending(bool pending) { m_RefreshPending = pending ? 1 : 0; }
    int32_t GetLastUpdatedFrame() const { return m_LastUpdatedFrame; }
    void SetLastUpdatedFrame(int32_t frame) { m_LastUpdatedFrame = frame; }
    int32_t GetLastRenderID() const { return m_LastRenderID; }
    // The manager's pooled record lent to the probe while an update is in flight; null between.
    ReflectionProbeRenderRecord* GetRenderRecord() const { return m_RenderRecord; }
    void SetRenderRecord(ReflectionProbeRenderRecord* record) { m_RenderRecord = record; }
    // The probe's own output texture (null before a first completed update).
    RenderTexture* GetRealtimeTexture() const;
    void SetRealtimeTexture(RenderTexture* texture);
    // Destroys the output texture and forgets the borrowed record (marked free).
    void ReleaseRealtimeResources();

    int32_t m_Type = kReflectionProbeCube;
    int32_t m_Mode = kReflectionProbeBaked;
    int32_t m_RefreshMode = 0;
    int32_t m_TimeSlicingMode = 0;
    int32_t m_Resolution = 128;
    int32_t m_UpdateFrequency = 0;
    Vector3f m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    Vector3f m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_ShadowDistance = 100.0f;
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    float m_IntensityMultiplier = 1.0f;
    float m_BlendDistance = 1.0f;
    bool m_HDR = true;
    bool m_BoxProjection = false;
    bool m_RenderDynamicObjects = false;
    bool m_UseOcclusionCulling = true;
    int16_t m_Importance = 1;
    PPtr<Texture> m_CustomBakedTexture;
    PPtr<Texture> m_BakedTexture;

    // The real-time texture once an update has finished (0 none); kept by the probe.
    InstanceID m_RealtimeTexture = 0;
    bool m_RealtimeTextureValid = false;

private:
    int64_t m_DataIndex = -1;
    uint8_t m_Dirty = 1;
    uint8_t m_RefreshPending = 0;
    int32_t m_LastUpdatedFrame = -9999;
    int32_t m_LastRenderID = -1;
    ReflectionProbeRenderRecord* m_RenderRecord = nullptr;   // borrowed from the manager's pool
};

void RegisterReflectionProbeType();
