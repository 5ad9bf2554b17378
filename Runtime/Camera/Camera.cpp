#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/LogSystem.h"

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

RectInt Camera::GetScreenViewportRect() const
{
    if (m_TargetColorBuffer != nullptr && !m_TargetColorBuffer->backBuffer)
        return RectInt(0, 0, m_TargetColorBuffer->width, m_TargetColorBuffer->height);
    if (const ScreenManager* screen = GetScreenManager())
        return RectInt(0, 0, screen->GetWidth(), screen->GetHeight());
    const RenderSurfaceBase* backBuffer = IsGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
    return backBuffer != nullptr ? RectInt(0, 0, backBuffer->width, backBuffer->height) : RectInt(0, 0, 0, 0);
}

int32_t Camera::GetDefaultColorFormat() const
{
    return IsGfxDevice() ? GetGfxDevice().GetDefaultRenderTextureFormat() : 0;
}

void Camera::OnRenderSurfaceReleased(const RenderSurfaceBase* surface, const RenderTexture*)
{
    if (surface == nullptr)
        return;
    dynamic_array<Object*> cameras(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Camera::s_TypeRecord, cameras, false);
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        if (camera->m_TargetColorBuffer != surface && camera->m_TargetDepthBuffer != surface)
            continue;
        camera->SetTargetBuffers(nullptr, nullptr);
        if (camera->GetEnabled())
            LogFormatted(kLogModeScriptingWarning, camera->GetInstanceID(), __LINE__,
                "Releasing a render texture which is being used as a camera target (via Camera.SetTargetBuffers) for camera with name '%s'.", camera->GetName());
    }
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
