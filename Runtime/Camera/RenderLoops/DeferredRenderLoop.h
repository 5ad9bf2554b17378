#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderLoopScratch.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Camera;
class GfxDevice;
class Material;
class RenderTexture;
class SharedLightmapSettingsData;
struct CameraShadowCullInfo;
struct CulledLights;
struct CullResults;
struct DeviceStencilState;
struct RenderSurfaceBase;

// Stencil bits of the deferred and light pre-pass paths.
enum DeferredStencilBits : uint32_t
{
    kStencilLayerBits = 0x0F,     // up to four light-excluded layers
    kStencilLightVolume = 0x10,   // temporary mark of pixels inside a light or probe volume
    kStencilUnlightmapped = 0x40, // no static lightmap, lighting mode 0 or 1
    kStencilDrawn = 0x80,         // a deferred object covers the pixel
    kStencilGBufferWriteMask = 0xCF,
};

// Camera events around the passes of the deferred paths.
enum DeferredCameraEvent : int32_t
{
    kCameraEventBeforeGBuffer = 4,
    kCameraEventAfterGBuffer = 5,
    kCameraEventBeforeLighting = 6,
    kCameraEventAfterLighting = 7,
    kCameraEventBeforeFinalPass = 8,
    kCameraEventAfterFinalPass = 9,
    kCameraEventBeforeReflections = 21,
    kCameraEventAfterReflections = 22,
};

// Built-in temporary texture ids of the deferred and light pre-pass paths.
enum DeferredBuiltinTexture : int32_t
{
    kBuiltinDepthNormals = 4,
    kBuiltinDeferredDepth = 5,
    kBuiltinBasePassDepth = 6,
    kBuiltinNormalsSpec = 7,
    kBuiltinLightBuffer = 8,
    kBuiltinGBuffer0 = 10,
    kBuiltinGBuffer1 = 11,
    kBuiltinGBuffer2 = 12,
    kBuiltinGBuffer3 = 13,
    kBuiltinReflections = 14,
    kBuiltinGBuffer4 = 16,
};

// The stencil bit of each of up to four layers that some light excludes: the k-th excluded layer
// (from layer 0 up) gets bit 3 - k; later ones have none (-1) but still count.
struct LayerStencilMap
{
    uint32_t mask = 0;
    int32_t bit[32];
    int32_t count = 0;

    LayerStencilMap() { Build(0); }
    void Build(uint32_t layerMask);
    // The stencil value of the layer's bit, 0 when it has none.
    uint32_t LayerBits(uint32_t layer) const { return layer < 32 && bit[layer] >= 0 ? 1u << bit[layer] : 0u; }
    // The bits of the layers the culling mask excludes.
    uint32_t ExcludedBits(uint32_t cullingMask) const;
};

// The layers lit differently by some light: the complement of the AND of the non-zero culling
// masks (0 without lights).
uint32_t ComputeLightLayerMask(const CulledLights& lights);

// Refreshes a built-in loop material from the graphics settings' setting: a setting without
// shader keeps the material; a shader with fewer passes than asked logs and keeps it; otherwise
// the material takes the shader (made on first use). The material, may be null.
Material* RefreshRenderPathMaterial(Material*& material, int32_t builtinKind, int32_t minimumPasses);

// The object's material slot on its node.
const RenderNodeMaterial& GetObjectMaterialSlot(const ObjectListEntry& object, const RenderNode& node);
// The object's chosen sub-shader, or its shader's sub-shader for the render path; -1 when none.
int32_t GetPathSubShader(const ObjectListEntry& object, int32_t path);
bool NodeReceivesShadows(const RenderNode& node);
// "vorel_Ambient": the scene's ambient colour, made linear in linear colour space.
Vector4f GetLinearAmbient();
// The camera's view direction (its -z axis) normalised, zero when degenerate.
Vector3f GetCameraViewDirection(const Camera& camera);
// Sets "vorel_Ambient" and "vorel_ShadowFadeCenterAndType" and returns the shadow fade vector
// (zero without shadow culling data).
Vector4f SetFrameLightingConstants(GfxDevice& device, const CameraShadowCullInfo* cullInfo);
// "vorel_Lightmap_HDR" and "vorel_DynamicLightmap_HDR".
void SetLightmapDecodeConstants(ShaderPassContext& passContext, const Vector4f& lightmap, const Vector4f& dynamicLightmap);
// "_CameraDepthTexture" and "_LastCameraDepthTexture" with that size and its texel size.
void SetCameraDepthTextures(ShaderPassContext& passContext, TextureID depth, int32_t width, int32_t height);
// Pads shadow receiver bounds by 0.01 on every side; empty bounds stay empty.
void PadReceiverBounds(MinMaxAABB& bounds);

// Sorts the opaque objects of the deferred and light pre-pass loops: key, queue, distance bucket,
// static batches together, lightmaps, material, instancing, nearer first; with canvasOrder (the
// light pre-pass) a higher canvas sort order first after that.
void SortDeferredObjects(dynamic_array<ObjectListEntry>& objects, const RenderNodeQueue& queue, bool distanceSort, bool canvasOrder);
// Whether the camera's opaque sort mode sorts by distance.
bool UsesDistanceSort(const RenderLoopContext& context);

// An object beyond the shadow distance even after its bounds' extent towards the view.
bool IsBeyondShadowDistance(const ObjectListEntry& object, const RenderNode& node, const Vector3f& viewDirection, float shadowDistance);
// The stencil reference an object writes in the G-buffer or base pass.
uint32_t GetObjectStencilRef(const RenderNode& node, int32_t lightingMode, const LayerStencilMap& layers);

// Draws forward opaque objects into the depth surface (only shadow receivers with a caster pass
// unless the camera asked for depth). Shared by both deferred paths.
void DrawForwardObjectsDepth(RenderLoopContext& context, const dynamic_array<ObjectListEntry>& objects, RenderSurfaceBase* color, RenderSurfaceBase* depth,
    bool depthRequested, ShaderPassContext& passContext);
// A built-in temporary texture of the current camera stack (size -1: the camera's), named, point
// filtered and created; null when none can be had (the stack reports it).
RenderTexture* CreateDeferredTexture(int32_t builtin, int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, int32_t readWrite, uint32_t flags,
    const char* name);
// When a path cannot make a texture it draws through: the forward list becomes the whole opaque
// list, and the camera target is bound and cleared as the forward path would have it.
void HandAllObjectsToForward(Camera& camera, const dynamic_array<ObjectListEntry>& opaque, dynamic_array<ObjectListEntry>& forward, RenderSurfaceBase* color,
    RenderSurfaceBase* depth);
// On OpenGL ES 3 and desktop core devices: the "Deferred Depth" copy of the bound depth surface;
// true with the texture and its id when made.
bool MakeDeferredDepthCopy(GfxDevice& device, const Camera& camera, RenderSurfaceBase* depth, RenderTexture*& texture, TextureID& textureID);

// What one camera render hands a deferred path, and what it gets back.
struct DeferredLoopOutputs
{
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthCopy = false;
};

// The opening both deferred paths share: clears the outputs and returns the shader system's
// global pass context (ownContext without one); null when the loop cannot draw (no node queue,
// camera or device).
ShaderPassContext* BeginDeferredPath(RenderLoopContext& context, DeferredLoopOutputs& outputs, ShaderPassContext& ownContext);
// The frame's lighting settings: the shared scene's, else the current settings.
void GetFrameLighting(const RenderLoopContext& context, RenderSettingsSnapshot& lighting);

// The deferred shading path of one camera render: G-buffer in render jobs, reflections, lights,
// lighting resolve. Made per call in "TempJobAlloc"; jobs hold references.
class DeferredRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    enum Flags : uint8_t
    {
        kReflectionsPass = 1 << 0,
        kDynamicBatching = 1 << 1,
    };
    enum ShadowMaskMode : int32_t
    {
        kShadowMaskNone = 0,
        kShadowMaskInGBuffer = 1,
        kShadowMaskForward = 2,   // the device lacks the fifth target: lightmapped objects go forward
    };
    enum : int32_t { kGBufferCount = 5 };

    explicit DeferredRenderLoop(MemLabelId label);
    ~DeferredRenderLoop() override;

    // Path 3: draws the opaque objects it can and hands the rest to forward. Without the deferred
    // material nothing is drawn; when a G-buffer texture cannot be made every object goes forward.
    static void Execute(RenderLoopContext& context, dynamic_array<ObjectListEntry>& opaque, dynamic_array<ObjectListEntry>& forward, CullResults& cullResults,
        DeferredLoopOutputs& outputs);

    // Decides per object in sorted order whether it is drawn deferred; fills forwardObjects,
    // forwardFlags, the receiver bounds and the layer stencil map.
    void SplitObjects(uint32_t lightLayerMask, const Vector3f& viewDirection, float shadowDistance);
    static void SplitObjectsJob(void* userData);
    static void GBufferJob(GfxDeviceAsyncCommand::ArgScratch* scratch, const GfxDeviceAsyncCommand::Arg* arg);

    RenderLoopContext* m_Context = nullptr;                // one reference
    SharedLightmapSettingsData* m_LightmapData = nullptr;  // one reference once the G-buffer starts
    dynamic_array<ObjectListEntry> m_Objects;
    dynamic_array<uint8_t> m_ForwardFlags;                 // bit 0: drawn forward
    MinMaxAABB m_ReceiverBounds;
    bool m_ReceiverBoundsFromForward = false;
    dynamic_array<ObjectListEntry>* m_ForwardObjects = nullptr;
    LayerStencilMap m_LayerStencil;
    Vector4f m_LightmapDecode { 1, 1, 0, 0 };
    Vector4f m_DynamicLightmapDecode { 1, 1, 0, 0 };
    RenderSettingsSnapshot m_Lighting;
    uint8_t m_Flags = 0;
    int32_t m_ShadowMaskMode = kShadowMaskNone;
    bool m_MainLightBakeKind1 = false;
    // Split job inputs.
    uint32_t m_LightLayerMask = 0;
    Vector3f m_ViewDirection { 0, 0, 1 };
    float m_ShadowDistance = 0.0f;
    bool m_SortDistance = true;
};

// One G-buffer job's range of the sorted objects and its stencil state.
class DeferredRenderLoopScratch : public RenderLoopScratch
{
public:
    using RenderLoopScratch::RenderLoopScratch;

    const DeviceStencilState* gbufferStencil = nullptr;
    uint32_t begin = 0;
    uint32_t end = 0;
};
