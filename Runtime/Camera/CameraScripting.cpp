#include "Runtime/Camera/CameraScripting.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"

namespace CameraScripting
{
int32_t GetAllCamerasCount()
{
    const RenderManager& manager = GetRenderManager();
    return static_cast<int32_t>(manager.GetOnscreenCameras().size() + manager.GetOffscreenCameras().size());
}

int32_t GetAllCameras(dynamic_array<Object*>& cameras)
{
    const RenderManager& manager = GetRenderManager();
    size_t written = 0;
    for (const RenderManager::CameraList* list : { &manager.GetOnscreenCameras(), &manager.GetOffscreenCameras() })
    {
        for (size_t index = 0; index < list->size() && written < cameras.size(); ++index)
            cameras[written++] = (*list)[index];
    }
    return static_cast<int32_t>(written);
}
}
