/*
 * Lists the render manager's cameras by count or into an array. Both functions go through one
 * visitor, which resolves the stored ids and skips cameras that no longer exist, so the two agree
 * as long as the lists do not change between the calls.
 */
#include "Runtime/Camera/CameraScripting.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"

namespace CameraScripting
{
namespace
{
// Visits the existing cameras of both lists, on-screen first, until visit answers false.
template<class Visit>
void ForEachListedCamera(Visit visit)
{
    const RenderManager& manager = GetRenderManager();
    for (const RenderManager::CameraList* list : { &manager.GetOnScreenCameras(), &manager.GetOffScreenCameras() })
    {
        for (InstanceID id : *list)
        {
            Camera* camera = PPtr<Camera>(id);
            if (camera != nullptr && !visit(camera))
                return;
        }
    }
}
}

int32_t GetAllCamerasCount()
{
    int32_t count = 0;
    ForEachListedCamera([&](Camera*) { ++count; return true; });
    return count;
}

int32_t GetAllCameras(dynamic_array<Object*>& cameras)
{
    size_t written = 0;
    ForEachListedCamera([&](Camera* camera) {
        // Checked before writing: three cameras and an array of two give 2.
        if (written == cameras.size())
            return false;
        cameras[written++] = camera;
        return true;
    });
    return static_cast<int32_t>(written);
}
}
