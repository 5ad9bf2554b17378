#pragma once

#include <cstdint>

// Renders the cameras of the frame. This engine has no render loop yet, so both passes are
// empty; presentation calls them at their places in the frame.
class RenderManager
{
public:
    // Every camera that renders to the screen or to a texture.
    void RenderCameras();
    // The part of a display that renders off-screen (its cameras with a target texture).
    void RenderOffscreenCameras(int32_t displayIndex);
};

RenderManager& GetRenderManager();
