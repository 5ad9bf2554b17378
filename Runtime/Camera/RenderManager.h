#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class Camera;
class CameraStackState;

// Renders the cameras of the frame and keeps the lists of cameras that take part: those that
// render to the screen and those that render to a texture. The engine has no render loop, so
// both passes are empty; presentation calls them at their places in the frame. Main thread only.
class RenderManager
{
public:
    typedef dynamic_array<Camera*> CameraList;

    RenderManager();

    // Every camera that renders to the screen or to a texture.
    void RenderCameras();
    // The part of a display that renders off-screen (its cameras with a target texture).
    void RenderOffscreenCameras(int32_t displayIndex);

    // A camera joins the on-screen list at its end; adding it again moves it there. Cameras carry
    // no target texture or depth, so every camera is on-screen, in the order it joined.
    void AddCamera(Camera* camera);
    // Leaving a list it is not in changes nothing. A camera that leaves is no longer current.
    void RemoveCamera(Camera* camera);

    // The camera being rendered; null outside a camera's rendering.
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    // The camera and the state of the stack it renders in (null outside a stack's render).
    void SetCurrentCamera(Camera* camera, CameraStackState* stack = nullptr)
    {
        m_CurrentCamera = camera;
        m_CurrentStackState = stack;
    }
    CameraStackState* GetCurrentStackState() const { return m_CurrentStackState; }

    const CameraList& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    // Frees the lists' storage, at shutdown.
    void FreeCameraLists();

private:
    CameraList m_OnscreenCameras;
    CameraList m_OffscreenCameras;
    Camera* m_CurrentCamera = nullptr;
    CameraStackState* m_CurrentStackState = nullptr;
};

RenderManager& GetRenderManager();
