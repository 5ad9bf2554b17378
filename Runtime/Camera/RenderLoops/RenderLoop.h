#pragma once

#include <cstdint>

class Camera;
class RenderLoopContext;
class ShadowMapCache;
struct CullResults;

// A camera's render loop: the context of the render in progress (null between renders) and
// what draws, after the depth textures, everything of one camera render in its fixed order.
class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera) : m_Camera(camera) {}
    ~RenderLoop();

    // Opaque objects by path, skybox, halos, opaque image effects, transparent objects and the
    // pass that completes the depth textures.
    void PerformRendering(int32_t renderingPath, CullResults& cullResults, ShadowMapCache* shadowMapCache, uint8_t flag);
    // The camera's image filters between their camera events; opaqueOnly picks the list.
    void RenderImageEffects(bool opaqueOnly);
    // Drops this loop's reference to its context; the last release destroys it.
    void ReleaseContext();

    // Loads the camera's view and projection (or its non-jittered projection) into the device.
    static void SetCameraMatrices(Camera& camera, bool useJitteredProjection);

    Camera& GetCamera() const { return m_Camera; }

    RenderLoopContext* m_Context = nullptr;

private:
    Camera& m_Camera;
};
