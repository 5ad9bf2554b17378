#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

TypeRecord Camera::s_TypeRecord {};

void Camera::AddToManager() { GetRenderManager().AddCamera(this); }

void Camera::RemoveFromManager() { GetRenderManager().RemoveCamera(this); }

void Camera::SetTargetBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    m_TargetColorBuffer = color;
    m_TargetDepthBuffer = depth;
}

void Camera::SetupRenderTarget()
{
    if (!IsGfxDevice())
    {
        SetTargetBuffers(nullptr, nullptr);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    SetTargetBuffers(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
}

Camera* FindMainCamera()
{
    GameObjectListNode* lists = GameObject::GetActiveObjectLists();
    if (lists == nullptr)
        return nullptr;
    GameObjectListNode& tagged = lists[0];
    for (GameObjectListNode* node = tagged.next; node != &tagged; node = node->next)
    {
        const GameObject& gameObject = *node->owner;
        if (gameObject.GetTag() != kMainCameraTag)
            continue;
        Component* camera = gameObject.QueryComponentByType(&Camera::s_TypeRecord);
        if (camera != nullptr && camera->GetEnabled())
            return static_cast<Camera*>(camera);
    }
    return nullptr;
}

void RegisterCameraType()
{
    RegisterObjectClass<Camera>({ "Camera", "", "Core", 20, kConcreteClass });
}
