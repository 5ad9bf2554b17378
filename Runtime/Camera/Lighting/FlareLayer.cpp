/*
 * Ties a flare layer to the flare manager: adding the layer gives the camera on the same game
 * object a brightness list, and removing it drops that list. Both paths look the camera up afresh
 * and do nothing without a flare manager.
 */
#include "Runtime/Camera/Lighting/FlareLayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/FlareManager.h"

TypeRecord FlareLayer::s_TypeRecord {};

namespace
{
// Gives 0 when there is no game object or no camera on it; both callers take 0 as nothing to do.
InstanceID CameraOf(const FlareLayer& layer)
{
    const GameObject* gameObject = layer.GetGameObjectPtr();
    const Component* camera = gameObject != nullptr ? gameObject->QueryComponentByType(&Camera::s_TypeRecord) : nullptr;
    return camera != nullptr ? camera->GetInstanceID() : 0;
}
}

void FlareLayer::AddToManager()
{
    FlareManager* flares = GetFlareManagerPtr();
    if (const InstanceID camera = CameraOf(*this); camera != 0 && flares != nullptr)
        flares->AddCamera(camera);
}

void FlareLayer::RemoveFromManager()
{
    FlareManager* flares = GetFlareManagerPtr();
    if (const InstanceID camera = CameraOf(*this); camera != 0 && flares != nullptr)
        flares->RemoveCamera(camera);
}

void RegisterFlareLayerType()
{
    RegisterObjectClass<FlareLayer>({ "FlareLayer", "", "Core", 124, kConcreteClass });
}
