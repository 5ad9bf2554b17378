#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/DeferredLightMeshes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector4f.h"

class Material;
class Mesh;
class RenderLoopContext;
class RenderTexture;
class ShadowMapCache;
class ShadowMapJobHeader;
struct CulledLightRecord;
struct CulledLights;
struct CullResults;
struct LayerStencilMap;
struct RenderSurfaceBase;
struct ShaderPassContext;
struct ShadowMapResult;

// Compare functions and stencil operations as the device takes them.
enum DeferredDeviceState : uint8_t
{
    kCompareLessEqual = 4,
    kCompareEqual = 3,
    kCompareGreater = 5,
    kCompareNotEqual = 6,
    kCompareAlways = 8,
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilReplace = 2,
    kStencilInvert = 5,
};

// A stencil description with both faces alike.
StencilStateDesc MakeStencilDesc(bool enabled, uint8_t readMask, uint8_t writeMask, uint8_t compare, uint8_t passOp, uint8_t failOp, uint8_t depthFailOp);

// One light of the light pass: its culled record, and the shadow-map set-up prepared for it
// (one reference) or its entry in the camera's shadow-map cache; never both.
struct ShadowedLight
{
    const CulledLightRecord* light = nullptr;
    ShadowMapJobHeader* job = nullptr;
    const ShadowMapResult* cached = nullptr;
};

// The lights one deferred path draws, in culled order with the main light apart (drawn last).
struct ShadowLightList
{
    ShadowLightList();
    dynamic_array<ShadowedLight> lights;
    ShadowedLight main;   // main.light null without a main light
};

// Every visible directional, spot and point light but the main one, then the main one; a light
// that casts shadows here and has no cached map gets a set-up over the receiver bounds.
void BuildShadowLightList(ShadowLightList& list, const CulledLights& lights, CullResults& results, ShadowMapCache* cache, const MinMaxAABB& receiverBounds);
// Drops every set-up reference and empties the list.
void ReleaseShadowLightList(ShadowLightList& list);

// How one light covers its pixels.
struct LightVolumeChoice
{
    bool asQuad = false;       // a quad over its screen rectangle ("_LightAsQuad" 1)
    bool twoPass = false;      // its volume is marked in stencil first
    bool frontFaces = false;   // inside the volume: front faces culled, depth test greater
};
LightVolumeChoice ChooseLightVolume(const CulledLightRecord& light);

// The light pass's stencil test of one light: only pixels of deferred objects (and bit 6 for
// bake kind 1) whose layer the light does not exclude, and inside a marked volume.
struct LightStencil
{
    StencilStateDesc desc;
    int32_t ref = 0;
};
LightStencil MakeLightStencil(int32_t bakeKind, uint32_t layerBits, bool twoPass);

// The shadow type a light draws with at the quality level's "shadows" setting (1: hard only).
int32_t EffectiveShadowType(int32_t lightShadowType, int32_t qualityShadows);

// The point-light mesh for a light covering that fraction of the screen's height: the finer
// sphere above a quarter.
DeferredLightMeshKind ChoosePointLightMesh(float screenHeight);

// Where the lights of one path draw.
struct LightTarget
{
    Material* lightingMaterial = nullptr;
    RenderSurfaceBase* color = nullptr;   // deferred: the lighting buffer; pre-pass: none yet
    RenderSurfaceBase* depth = nullptr;
    RenderTexture* normals = nullptr;     // deferred: G-buffer slot 2
    RenderTexture* lightBuffer = nullptr; // pre-pass: made on the first light
    bool hdr = false;
    bool prePass = false;
    bool lightBufferFailed = false;       // pre-pass: the light buffer could not be made; no light drawn
};

// Draws every light of the list into the target: set-up, shadows, stencil marking, volume. On the
// pre-pass path a light buffer that cannot be made stops it (target.lightBufferFailed).
void DrawDeferredLights(RenderLoopContext& context, ShadowLightList& list, LightTarget& target, const Vector4f& fade, const LayerStencilMap& layers,
    bool receiversFromForward, ShaderPassContext& passContext);

// Marks the light or probe volume in stencil bit 4 with colour writes off; the pass's channels.
int32_t MarkLightVolume(ShaderPassContext& passContext, uint32_t layerBits, uint32_t base);
void RestoreColorWrites();
