#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class Camera;
class RenderLoopContext;
class RenderTexture;
class ShadowMapCache;
struct CullResults;
struct ObjectListEntry;
struct ShaderPassContext;

// Drawing that the render loop runs in its order but that lives outside it: the halos and the
// camera's image-effect chain. A null halo step draws the halo manager's halos; a null effect
// step runs the camera's own image filters.
struct RenderLoopHooks
{
    // The halos of the culled scene, seen from the camera.
    void (*renderHalos)(Camera& camera, const CullResults& cullResults, ShaderPassContext& context) = nullptr;
    // Runs the camera's opaque-only or final image-effect list; the render texture the camera
    // continues with (null: the back buffer).
    RenderTexture* (*renderImageEffects)(Camera& camera, bool opaqueOnly, ShaderPassContext& context) = nullptr;
};

void SetRenderLoopHooks(const RenderLoopHooks& hooks);
const RenderLoopHooks& GetRenderLoopHooks();

// A camera's render loop: the context of the render in progress (null between renders) and
// what draws, after the depth textures, everything of one camera render in its fixed order.
class RenderLoop
{
public:
    // Restore-flag choices of the after-transparent pass.
    enum : int32_t
    {
        kRestoreTargetAfterTextures = 0,
        kRestoreTarget = 1,
    };

    explicit RenderLoop(Camera& camera) : m_Camera(camera) {}
    ~RenderLoop();

    // Opaque objects by path, skybox, halos, opaque image effects, transparent objects and the
    // pass that completes the depth textures. The device's wireframe mode is as before after it.
    // Uses the context the camera's render made, or makes one over the culled scene.
    void PerformRendering(int32_t renderingPath, CullResults& cullResults, ShadowMapCache* shadowMapCache, uint8_t flag);
    // The camera's image effects between their camera events; opaqueOnly picks the list.
    void RenderImageEffects(bool opaqueOnly);
    // After a deferred path (3 or 2): the objects it left draw with the forward loop, then
    // complete the depth textures. Nothing for an empty list.
    void RenderDeferredTransparentAndAfter(int32_t renderingPath, RenderLoopContext& context, CullResults& cullResults, bool depthCopy,
        RenderTexture* depthTexture, RenderTexture* depthNormalsTexture, dynamic_array<ObjectListEntry>& leftover);
    // Draws the objects into the depth texture (when the device can and the camera wants depth)
    // and with the depth-normals shader into the depth-normals texture (when both are wanted),
    // re-binding the camera's target after each. Nothing without a depth texture or objects.
    static void RenderAfterTransparentPass(RenderLoopContext& context, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
        const dynamic_array<ObjectListEntry>& objects, bool depthCopy, bool afterDeferred, int32_t restoreChoice, ShaderPassContext& passContext);
    // Drops this loop's reference to its context; the last release destroys it.
    void ReleaseContext();

    // Loads the camera's view and projection (or its non-jittered projection) into the device.
    static void SetCameraMatrices(Camera& camera, bool useJitteredProjection);

    Camera& GetCamera() const { return m_Camera; }

    RenderLoopContext* m_Context = nullptr;

private:
    Camera& m_Camera;
};
