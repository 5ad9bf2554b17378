#include "Runtime/Camera/RenderManager.h"

void RenderManager::RenderCameras()
{
}

void RenderManager::RenderOffscreenCameras(int32_t displayIndex)
{
    (void)displayIndex;
}

RenderManager& GetRenderManager()
{
    static RenderManager s_RenderManager;
    return s_RenderManager;
}
