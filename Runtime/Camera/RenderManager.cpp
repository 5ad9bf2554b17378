#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
void RemoveFrom(RenderManager::CameraList& list, Camera* camera)
{
    list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}

void FreeRenderManagerLists(void*) { GetRenderManager().FreeCameraLists(); }

StaticInitRegistration s_CameraListsCleanup(nullptr, &FreeRenderManagerLists, 0);
}

RenderManager::RenderManager() : m_OnscreenCameras(kMemRenderer), m_OffscreenCameras(kMemRenderer)
{
}

void RenderManager::RenderCameras()
{
}

void RenderManager::RenderOffscreenCameras(int32_t displayIndex)
{
    (void)displayIndex;
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    RemoveCamera(camera);
    m_OnscreenCameras.push_back(camera);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    RemoveFrom(m_OnscreenCameras, camera);
    RemoveFrom(m_OffscreenCameras, camera);
    if (m_CurrentCamera == camera)
        m_CurrentCamera = nullptr;
}

void RenderManager::FreeCameraLists()
{
    m_OnscreenCameras.clear_dealloc();
    m_OffscreenCameras.clear_dealloc();
}

RenderManager& GetRenderManager()
{
    static RenderManager s_RenderManager;
    return s_RenderManager;
}
