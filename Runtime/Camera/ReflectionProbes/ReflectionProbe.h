#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class Texture;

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
};

void RegisterReflectionProbeType();
