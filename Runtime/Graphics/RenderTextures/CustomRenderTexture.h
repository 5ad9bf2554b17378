#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

class CustomRenderTextureManager;
class Material;
class RenderTexture;
class Texture;

// One region a custom texture's update material draws into.
struct CustomRenderTextureUpdateZone
{
    Vector3f center;
    Vector3f size;
    float rotation = 0.0f;
    int32_t pass = -1;       // -1: the texture's default pass
    bool needSwap = false;   // copy the second buffer into the texture before this zone's pass
};

// One procedural draw of up to 16 consecutive zones.
struct CustomRenderTextureDrawPass
{
    int32_t pass;
    int32_t count;
    bool needsSwap;
};

enum : int32_t { kCustomRenderTextureZonesPerDraw = 16 };

// A render texture whose contents a material draws: initialised once from a colour, a texture or
// an initialisation material, then updated by drawing its material into update zones, on request
// or in real time at a fixed period, possibly reading its own previous contents through a second
// buffer. The record is filled by whoever owns the texture; the manager runs its steps. The
// second buffer is the record's own and goes with it. Main thread only.
class CustomRenderTexture
{
public:
    enum
    {
        kInitializationSourceMaterial = 1,
        kModeRealtime = 1,
        kZoneSpaceNormalized = 0,
        kZoneSpacePixel = 1,
        // Render texture dimensions the steps tell apart.
        kDimension2D = 2,
        kDimension3D = 3,
        kDimensionCube = 4,
    };

    explicit CustomRenderTexture(RenderTexture& texture);
    ~CustomRenderTexture();
    CustomRenderTexture(const CustomRenderTexture&) = delete;
    CustomRenderTexture& operator=(const CustomRenderTexture&) = delete;

    RenderTexture& GetTexture() const { return m_Texture; }
    InstanceID GetInstanceID() const;

    // Adds the frame's time, creates the surfaces, rebuilds zones and the second buffer, and
    // refreshes the material state (queueing one update) when a material changed since.
    void UpdateFrame(float deltaTime, CustomRenderTextureManager& manager);
    // Only while zonesDirty: the draw lists from the zones (one whole-texture zone when there are
    // none), wrapped copies included.
    void RebuildUpdateZones();
    // Keeps a matching second buffer, else releases it and, when double buffered, makes a new one.
    void EnsureDoubleBuffer();
    // Stores both material hashes and rebuilds the dependency links from the textures the
    // materials and the initialisation texture read.
    void RefreshMaterialState(CustomRenderTextureManager& manager);
    // Copies the second buffer whole into the texture when double buffered.
    void CopyBackBuffer();
    // Where draws go: the second buffer when double buffered, else the texture.
    RenderTexture* GetRenderTarget();
    // The textures this one reads, directly or through others; never itself.
    void CollectDependencies(const CustomRenderTextureManager& manager, dynamic_array<InstanceID>& closure) const;
    // Forgets another texture in both link sets (it is leaving the manager).
    void ForgetLinksTo(InstanceID other);

    bool IsDoubleBuffered() const { return doubleBuffered; }
    RenderTexture* GetSecondBuffer() const { return m_SecondBuffer; }

    // The texture's fields, as its owner fills them.
    PPtr<Material> material;
    uint32_t materialHash = 0;              // CRC of the material at the last refresh
    int32_t defaultPass = 0;
    int32_t initializationSource = 0;       // kInitializationSourceMaterial, else texture and colour
    PPtr<Material> initializationMaterial;
    uint32_t initializationMaterialHash = 0;
    int32_t initializationMode = 0;         // kModeRealtime ignores explicit initialisation requests
    ColorRGBAf initializationColor { 1.0f, 1.0f, 1.0f, 1.0f };
    PPtr<Texture> initializationTexture;
    int32_t updateMode = 0;                 // kModeRealtime: gated by the period
    float updatePeriod = 0.0f;
    float elapsedTime = 0.0f;
    int32_t updateZoneSpace = kZoneSpaceNormalized;
    dynamic_array<CustomRenderTextureUpdateZone> updateZones;
    bool zonesDirty = true;
    bool wrapUpdateZones = false;
    uint32_t cubeFaceMask = 0x3F;
    bool doubleBuffered = false;
    int32_t updateCount = 0;
    dynamic_array<InstanceID> dependencies;  // sorted, unique
    dynamic_array<InstanceID> dependents;    // sorted, unique

    // The zone draw lists: one entry per zone (wrapped copies included) and one per draw.
    dynamic_array<Vector4f> zoneCenters;
    dynamic_array<Vector4f> zoneSizesAndRotations;
    dynamic_array<uint32_t> zonePrimitiveIDs;
    dynamic_array<CustomRenderTextureDrawPass> zoneDrawPasses;

private:
    void AddZone(const Vector4f& center, const Vector4f& sizeAndRotation, uint32_t primitiveID, int32_t pass, bool needSwap);
    void AddWrappedCopies(const Vector4f& center, const Vector4f& sizeAndRotation, uint32_t primitiveID, int32_t pass, bool needSwap);
    bool IsDefaultPass(int32_t pass) const { return pass == -1 || pass == defaultPass; }
    void ReleaseSecondBuffer();
    void LinkTexture(Texture* texture, CustomRenderTextureManager& manager);
    void LinkMaterialTextures(Material* source, CustomRenderTextureManager& manager);

    RenderTexture& m_Texture;
    RenderTexture* m_SecondBuffer = nullptr;
};
