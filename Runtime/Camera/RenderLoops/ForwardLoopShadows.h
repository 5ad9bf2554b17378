#pragma once

#include <cstdint>

#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"

class Camera;
class GfxDevice;
class RenderTexture;
class ShadowMapCache;
class ShadowMapJobHeader;
struct CameraShadowCullInfo;
struct CulledLightRecord;
struct CullResults;
struct RenderNode;
struct ShaderPassContext;

// One shadowed light of a forward loop: the bounds of its receivers, its map while it is set up,
// then the map its receivers sample.
struct ForwardShadowedLight
{
    const CulledLightRecord* light = nullptr;
    MinMaxAABB receivers;                   // starts empty
    ShadowMapJobHeader* header = nullptr;   // one reference while the map is set up
    ShadowMapResult map;                    // map.shadowMap null: drawn unshadowed
};

// The shadows of one forward loop: receivers gathered while the objects are walked, maps set up
// before the sort and drawn (with the main light's screen-space mask collected) before the
// objects. Rendering thread only; the draw jobs only read it.
class ForwardLoopShadows
{
public:
    ForwardLoopShadows();
    // Drops the set-ups that never drew and gives the screen-space mask back.
    ~ForwardLoopShadows();
    ForwardLoopShadows(const ForwardLoopShadows&) = delete;
    ForwardLoopShadows& operator=(const ForwardLoopShadows&) = delete;

    // Whether this loop draws shadows: the opaque pass, with shadows active; other lights also
    // need the build's local-light shadows. cullInfo is the camera's shadow culling record.
    void Begin(bool opaque, const CameraShadowCullInfo* cullInfo);
    bool IsActive() const { return m_Active; }

    // A node that receives shadows within the shadow distance grows the receivers of its main
    // light (the loop's main light is the first that casts shadows) and of its other shadowed
    // pixel lights. Whether the node receives shadows in this loop.
    bool AddReceiver(const RenderNode& node, const CulledLightRecord* mainLight, const CulledLightRecord* const* pixelLights, int32_t pixelLightCount);

    // Takes the cached map of every shadowed light, or starts its set-up.
    void BeginSetups(CullResults& results, ShadowMapCache* cache);
    // Draws the maps set up, keeps them in the cache and collects the main light's mask; the
    // caller re-binds the camera's target afterwards when any map was drawn.
    bool DrawMaps(const Camera& camera, ShadowMapCache* cache, ShaderPassContext& context);

    // Binds the light's map and turns on its shadow keywords, or turns every shadow keyword off
    // for a light without one.
    void SetupLightShadows(const CulledLightRecord* light, GfxDevice& device, ShaderPassContext& context) const;

    const ForwardShadowedLight* Find(const CulledLightRecord* light) const;
    RenderTexture* GetScreenMask() const { return m_ScreenMask; }

private:
    ForwardShadowedLight& FindOrAdd(const CulledLightRecord& light);

    bool m_Active = false;
    bool m_LocalLights = false;
    const CameraShadowCullInfo* m_CullInfo = nullptr;
    const CulledLightRecord* m_MainLight = nullptr;
    dynamic_array<ForwardShadowedLight> m_Lights;   // the main light's first when it has one
    RenderTexture* m_ScreenMask = nullptr;          // the main light's, lent until the loop ends
    bool m_SoftFilter = false;
    int32_t m_ProjectionMode = 1;
};
