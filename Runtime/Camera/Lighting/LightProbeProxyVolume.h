#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class GameObject;
class Texture3D;

// A box over a game object (and its children) whose renderers of light-probe usage 2 are lit
// from a grid of probe samples instead of one: its settings, and the state the proxy-volume
// manager keeps in it. The owner registers it with the manager and unregisters it before it
// goes; its coefficient textures go with it.
class LightProbeProxyVolume
{
public:
    enum BoundingBoxMode : int32_t
    {
        kBoundsAutomaticLocal = 0,   // box of the using renderers, in the volume's space
        kBoundsAutomaticWorld = 1,   // world-axis box of the using renderers
        kBoundsCustom = 2,           // m_BoundingBoxSize about m_BoundingBoxOrigin, local
    };
    enum RefreshMode : int32_t
    {
        kRefreshAutomatic = 0,   // when bounds, resolution or probe data changed
        kRefreshEveryFrame = 1,
    };
    enum : uint32_t { kMaxResolution = 32 };

    explicit LightProbeProxyVolume(GameObject& gameObject) : m_GameObject(&gameObject) {}
    ~LightProbeProxyVolume();
    LightProbeProxyVolume(const LightProbeProxyVolume&) = delete;
    LightProbeProxyVolume& operator=(const LightProbeProxyVolume&) = delete;

    GameObject& GetGameObject() const { return *m_GameObject; }
    Matrix4x4f GetLocalToWorldMatrix() const;   // of the volume's transform
    // Local-to-world of the box: in custom mode moved to the custom origin; identity in world mode.
    Matrix4x4f GetBoxToWorldMatrix() const;
    bool IsLocalSpace() const { return m_BoundingBoxMode != kBoundsAutomaticWorld; }
    // Whether automatic change tracking applies (never while playing with a non-automatic mode).
    bool TracksChanges() const;

    // Recomputes m_Bounds from the settings and the using renderers; true when the world box
    // moved (and change tracking applies), which makes the volume dirty.
    bool UpdateBounds();
    // Recomputes m_Resolution from the bounds; true when it changed (and tracking applies).
    bool UpdateResolution();
    // Extents of the sampled box: each axis of resolution r > 1 widened by r / (r - 1) when the
    // outer grid points lie on the box faces.
    Vector3f GetSampledExtents() const;
    // The first using renderer's stored light-probe cell, as the start of the fill's walks; -1.
    int32_t FindStartCell() const;

    // Settings.
    int32_t m_BoundingBoxMode = kBoundsAutomaticLocal;
    int32_t m_ResolutionMode = 0;   // 0 automatic from the density, else the custom counts
    int32_t m_RefreshMode = kRefreshAutomatic;
    int32_t m_QualityMode = 1;      // 1: nodes get their own interpolated SH too
    int32_t m_ResolutionX = 4;
    int32_t m_ResolutionY = 4;
    int32_t m_ResolutionZ = 4;
    float m_ProbeDensity = 1.0f;    // probes per unit length
    Vector3f m_BoundingBoxSize = Vector3f::infinity;   // infinity: not set yet
    Vector3f m_BoundingBoxOrigin = Vector3f::zero;
    int32_t m_ProbePositionMode = 0;   // 0: outer grid points on the box faces; else cell centres

    // Kept by the manager.
    AABB m_Bounds = AABB(Vector3f::zero, Vector3f::zero);
    AABB m_LastWorldBounds = AABB(Vector3f::zero, Vector3f::zero);
    uint32_t m_Resolution[3] = {1, 1, 1};
    int16_t m_Index = -1;
    bool m_Dirty = true;
    // Texture3D instance ids: combined pair, then real-time pair; 0 none. m_Buffer picks the
    // current one of each pair.
    int32_t m_CombinedTextures[2] = {0, 0};
    int32_t m_RealtimeTextures[2] = {0, 0};
    int32_t m_Buffer = 0;

private:
    AABB ComputeRendererBox(int32_t mode) const;

    GameObject* m_GameObject;
};

// The texture behind an instance id, null when it is gone.
Texture3D* GetProxyVolumeTexture(int32_t instanceID);
