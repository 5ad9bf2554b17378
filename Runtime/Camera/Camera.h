#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"

class RenderTexture;
struct RenderSurfaceBase;

// Renders the scene from a point of view into a target.
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)
public:
    explicit Camera(MemLabelId label) : Behaviour(label) {}

    // An enabled camera on an active game object is one of the render manager's cameras.
    void AddToManager() override;
    void RemoveFromManager() override;

    // The surfaces the camera renders into; the device's back buffers unless a target was given.
    RenderSurfaceBase* GetTargetColorBuffer() const { return m_TargetColorBuffer; }
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    void SetTargetBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // Renders into the device's back buffers (none without a device).
    void SetupRenderTarget();

    // The camera's pixel rectangle. Cameras have no viewport rectangle of their own, so it is the
    // whole target: a texture target's size, else the screen's (the back buffer's without one).
    RectInt GetScreenViewportRect() const;
    // Format of the colour textures made for the camera's image; cameras have no HDR setting, so
    // the device's default render-texture format.
    int32_t GetDefaultColorFormat() const;

    // A render texture's surface is about to be destroyed: every camera rendering into it drops
    // its target buffers, with a warning when enabled.
    static void OnRenderSurfaceReleased(const RenderSurfaceBase* surface, const RenderTexture* texture);

private:
    RenderSurfaceBase* m_TargetColorBuffer = nullptr;
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
};

// The built-in tag of the main camera's game object.
enum { kMainCameraTag = 5 };

// The first enabled Camera (or subclass) on the active game objects tagged kMainCameraTag, in
// the order of the tagged active-object list; null when none.
Camera* FindMainCamera();

void RegisterCameraType();
