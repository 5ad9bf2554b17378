#include "managed/ui-package/events/RaycastResult.h"

#include "Platform/ManagedRuntime/ClassLibrary/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine::UI
{
void RaycastResult::MakeEmpty()
{
    *this = RaycastResult {};
    worldNormal = Vector3::get_up();
}
}

using VorelEngine::UI::RaycastResult;

ORVANE_CLASS(RaycastResult, "VorelEngine.EventSystems", "RaycastResult", kUiModule, System::ValueType)
{
    ORVANE_FIELD(m_GameObject, kOrvaneFieldPrivate);
    // Typed as the raycasters' base behaviour until the raycaster class is part of the package.
    builder.Field("raycaster", offsetof(RaycastResult, raycaster), OrvaneTypeOf<VorelEngine::UI::UiBehaviourBase*>(), kOrvaneFieldPublic);
    ORVANE_FIELD(hitDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(appendIndex, kOrvaneFieldPublic);
    ORVANE_FIELD(graphicDepth, kOrvaneFieldPublic);
    ORVANE_FIELD(sortLayerId, kOrvaneFieldPublic);
    ORVANE_FIELD(layerOrder, kOrvaneFieldPublic);
    ORVANE_FIELD(worldPosition, kOrvaneFieldPublic);
    ORVANE_FIELD(worldNormal, kOrvaneFieldPublic);
    ORVANE_FIELD(screenPoint, kOrvaneFieldPublic);
    ORVANE_METHOD("GetGameObject", &RaycastResult::GetGameObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetGameObject", &RaycastResult::SetGameObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeEmpty", &RaycastResult::MakeEmpty, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Collections::Generic::List<RaycastResult>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, RaycastResult);
    System::Collections::Generic::DescribeList<RaycastResult>(builder);
}
