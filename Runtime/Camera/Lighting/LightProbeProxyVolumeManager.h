#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class GameObject;
class LightProbeProxyVolume;
class Renderer;
struct RenderSettingsSnapshot;
struct SphericalHarmonicsL2;
struct Vector4f;

// What a render loop binds for the nodes of one volume this frame.
struct LightProbeProxyVolumeFrameData
{
    TextureID combinedTexture;
    TextureID realtimeTexture;        // the default 3D texture when the volume has none
    float texelSizeX = 1.0f;          // 1 / the combined texture's width
    Vector3f boxCentre = Vector3f::zero;
    Vector3f boxExtents = Vector3f::infinity;   // the sampled extents
    Matrix4x4f worldToVolume = Matrix4x4f::identity;
    bool localSpace = true;
    bool quality = true;              // nodes also get their own interpolated SH
};

// Where a volume samples the probes: grid points at cell centres of the box (centre, extents),
// taken to world space by boxToWorld when the box is local.
struct LightProbeProxyVolumeGrid
{
    uint32_t resolution[3] = {1, 1, 1};
    Vector3f centre = Vector3f::zero;
    Vector3f extents = Vector3f::zero;
    Matrix4x4f boxToWorld = Matrix4x4f::identity;
    bool localSpace = true;
};

// Samples the snapshot's probes at every grid point, on jobs of 64 points each walking on from
// the cell of its previous point (the first from startCell), and writes each point's four texels
// (see WriteProxyVolumeTexels) into the pixels of a 4X x Y x Z float texture; realtime (may be
// null) gets the real-time lighting alone. Returns once every job is done.
void FillLightProbeProxyVolume(const RenderSettingsSnapshot& snapshot, int32_t startCell, const LightProbeProxyVolumeGrid& grid, float* combined,
    float* realtime, bool rotated);

// The record of no volume: default 3D textures, an infinite box, identity.
LightProbeProxyVolumeFrameData MakeDefaultProxyVolumeFrameData();

// Keeps the registered proxy volumes; once a frame (before cameras render) brings their bounds
// and grids up to date, refills the coefficient textures of those that changed from the scene's
// light probes on jobs of 64 grid points, and publishes one frame record per volume.
class LightProbeProxyVolumeManager
{
public:
    enum : int32_t { kPointsPerFillJob = 64 };

    // Creates the singleton, listening to light-probe data changes; Destroy undoes it.
    static void Create();
    static void Destroy();

    // Volumes in registration order; each must be unregistered before it is destroyed.
    void Register(LightProbeProxyVolume& volume);
    void Unregister(LightProbeProxyVolume& volume);

    void Update();
    // Every volume that tracks changes is refilled on its next update.
    void MarkAllDirty();

    // Whether volumes are in use this frame: probes in the scene, a supported device and the
    // tier's setting; while off every renderer's volume index is -1 and nothing refills.
    bool IsEnabled() const { return m_Enabled; }
    const dynamic_array<LightProbeProxyVolumeFrameData>& GetFrameData() const { return m_FrameData; }
    void CopyFrameData(dynamic_array<LightProbeProxyVolumeFrameData>& destination) const;
    // This frame's index of the volume on the game object; -1 for none.
    int32_t FindVolumeIndex(const GameObject* gameObject) const;

    static bool IsSupported();
    // Whether volumes also keep real-time coefficients apart.
    static bool IsRealtimeEnabled();

private:
    void RefreshTextures(LightProbeProxyVolume& volume);

    dynamic_array<LightProbeProxyVolume*> m_Volumes { kMemDynamicArray };
    dynamic_array<LightProbeProxyVolumeFrameData> m_FrameData { kMemDynamicArray };
    bool m_Enabled = false;
};

// Null before Create and after Destroy.
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();

// The volume a renderer of light-probe usage 2 draws with (on its own game object, else on the
// one it names as its override); -1 otherwise or while volumes are off.
int32_t GetRendererLightProbeProxyVolumeIndex(const Renderer& renderer);

// The four texels of one grid point: the red, green and blue SH vectors (constant and linear
// terms, the quadratic term folded in) and the occlusion, in the order the device samples.
void WriteProxyVolumeTexels(const SphericalHarmonicsL2& sh, const Vector4f& occlusion, bool rotated, float* texels[4]);
