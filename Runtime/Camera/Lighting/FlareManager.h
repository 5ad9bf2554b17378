#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

class Camera;
class Material;
class Texture;
class Transform;
struct ShaderPassContext;

// One lens flare as the flare drawing reads it.
struct FlareRecord
{
    ColorRGBAf color {0.0f, 0.0f, 0.0f, 0.0f};
    Vector3f position {0.0f, 0.0f, 0.0f};   // world position, or the forward direction of a directional flare
    InstanceID flare = 0;           // the flare asset
    Transform* transform = nullptr;
    int32_t layerBit = -1;
    int32_t ignoreLayers = -1;      // layers the occlusion raycasts ignore
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;         // brightness change per second
    int32_t system = 1;             // 0 stand-alone flare, 1 light
    uint8_t directional = 0;        // at infinity along the light direction
    uint8_t used = 0;
};

// One quad of a flare asset.
struct FlareElement
{
    int32_t imageIndex = 0;
    float position = 0.0f;          // along the line from the light through the screen centre
    float size = 10.0f;
    ColorRGBAf color {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t useLightColor = 0;
    uint8_t rotate = 0;
    uint8_t zoom = 0;
    uint8_t fade = 0;
};

// What a flare asset holds. No flare asset class is built into the engine, so the default
// resolver finds none and nothing draws; a resolver can supply assets made in code.
struct FlareAsset
{
    const FlareElement* elements = nullptr;
    int32_t elementCount = 0;
    Texture* texture = nullptr;
    int32_t textureLayout = 0;
    uint8_t useFog = 0;
};
typedef bool (*FlareAssetResolver)(InstanceID flare, FlareAsset& asset);

// What a flare's geometry job reads.
struct FlareDrawBlock
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    float brightness;               // the flare's strength times its brightness for the camera
    ColorRGBAf color;
    int32_t textureLayout;
    float fogDensity;
    float doubleNear;               // twice the camera's near plane
    uint8_t directional;
    uint8_t useFog;
    uint8_t stereo;
    uint8_t linear;                 // linear colour space
    Vector3f position;
    Vector2f halfTexel;
    const FlareElement* elements;
    int32_t elementCount;
};

// One flare vertex: position, colour, texture coordinate.
struct FlareVertex
{
    Vector3f position;
    PackedColorRGBA color;
    Vector2f uv;
};
static_assert(sizeof(FlareVertex) == 24, "the flare vertex format");

// The lens flares of the lights that carry one: a record per flare (slots reused, never
// removed) and, per camera with a flare layer, a brightness per slot that fades with the flare's
// visibility. Main thread only, apart from the occlusion and geometry jobs.
class FlareManager
{
public:
    ~FlareManager();

    enum : int32_t
    {
        kFlaresPerOcclusionBatch = 10,
    };

    // The first free slot (its brightness reset to 0 for every camera), else a new one.
    int32_t AddFlare(int32_t system = 1);
    void UpdateFlare(int32_t handle, InstanceID flare, Transform* transform, bool directional, const ColorRGBAf& color, int32_t layerBit, int32_t ignoreLayers,
        float brightness, float fadeSpeed);
    void DeleteFlare(int32_t handle);
    // Null for a handle outside the slots.
    const FlareRecord* GetFlare(int32_t handle) const;
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_Flares.size()); }

    // The camera's brightness list, created or emptied, one 0 per slot.
    void AddCamera(InstanceID camera);
    void RemoveCamera(InstanceID camera);
    // Null when the camera has no flare layer.
    const dynamic_array<float>* GetBrightness(InstanceID camera) const;

    // Refreshes the flares' positions, tests their visibility from the camera with raycasts in
    // jobs of up to 10 flares (physics transform syncing off meanwhile) and moves the camera's
    // brightness towards 1 for visible flares and 0 for hidden ones (half as fast), by
    // fadeSpeed x deltaTime. Nothing for a camera without a brightness list.
    void UpdateOcclusionAndFading(const Camera& camera, float deltaTime);
    // Fades, then draws the camera's flares with the lens-flare shader of the graphics settings,
    // one draw per run of flares sharing a texture. The device's view and world matrices are
    // as before afterwards.
    void RenderFlares(const Camera& camera, ShaderPassContext& context, const Matrix4x4f& worldToCamera);
    // Draws done by the last RenderFlares.
    int32_t GetLastDrawCount() const { return m_LastDrawCount; }

    void SetAssetResolver(FlareAssetResolver resolver) { m_Resolver = resolver; }

    // The texture rectangle of an element image for a texture layout, less half texels at the
    // inner edges.
    static void GetElementRect(int32_t layout, int32_t image, const Vector2f& halfTexel, float& uMin, float& uMax, float& vMin, float& vMax);
    // Writes 4 vertices per element of the block.
    static void WriteFlareQuads(const FlareDrawBlock& block, FlareVertex* out);

private:
    struct CameraBrightness
    {
        InstanceID camera;
        dynamic_array<float> values {kMemRenderer};
    };
    CameraBrightness* FindCamera(InstanceID camera);

    dynamic_array<FlareRecord> m_Flares {kMemRenderer};
    dynamic_array<CameraBrightness*> m_Cameras {kMemRenderer};
    Material* m_Material = nullptr;
    FlareAssetResolver m_Resolver = nullptr;
    int32_t m_LastDrawCount = 0;
};

// The flare manager lives between the graphics-settings class hooks: made by the set-up hook,
// destroyed by the tear-down hook. Create does nothing when it exists.
void CreateFlareManager();
void DestroyFlareManager();
// Null outside the hooks' lifetime.
FlareManager* GetFlareManagerPtr();
// Only while the manager exists.
FlareManager& GetFlareManager();
