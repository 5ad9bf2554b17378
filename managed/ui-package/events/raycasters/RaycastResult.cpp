/*
 * Gives a raycast hit its live check, its reset and its text form, then registers the struct and a
 * list of it with the managed runtime. The text form relies on the live check first, because it
 * asks the raycaster for its priorities as well as printing the stored fields. The reset leaves a
 * value that has no target, so its text is empty.
 */
#include "managed/ui-package/events/raycasters/RaycastResult.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/UiEventText.h"
#include "managed/ui-package/events/raycasters/UiRaycasterBase.h"

namespace VorelEngine::UI
{
bool RaycastResult::HasTarget() const { return Object::op_Implicit(raycaster) && Object::op_Implicit(m_GameObject); }

OrvaneString* RaycastResult::DescribeText() const
{
    // This guard must come first: the priority lines below call through raycaster, which may be
    // null in an empty result.
    if (!HasTarget())
        return OrvaneNewString("");
    std::string text = "object: " + UiEventText::NameOf(m_GameObject) + "\n";
    text += "raycaster: " + UiEventText::NameOf(raycaster) + "\n";
    // std::to_string prints floats with six decimals, so a distance of 2.5 reads "2.500000" and an
    // appendIndex of 3 reads "3.000000".
    text += "distance: " + std::to_string(hitDistance) + "\n";
    text += "index: " + std::to_string(appendIndex) + "\n";
    text += "depth: " + std::to_string(graphicDepth) + "\n";
    text += "world normal: " + UiEventText::Of(worldNormal) + "\n";
    text += "world position: " + UiEventText::Of(worldPosition) + "\n";
    text += "screen point: " + UiEventText::Of(screenPoint) + "\n";
    text += "sort order priority: " + std::to_string(raycaster->get_sortOrderPriority()) + "\n";
    text += "render order priority: " + std::to_string(raycaster->get_renderOrderPriority()) + "\n";
    text += "sorting layer: " + std::to_string(sortLayerId) + "\n";
    // The last pair has no newline, so the text ends without a blank line.
    text += "order in layer: " + std::to_string(layerOrder);
    return OrvaneNewString(text.c_str());
}

void RaycastResult::MakeEmpty()
{
    *this = RaycastResult {};
    // Must follow the assignment, which zeroes every field. An emptied result therefore differs
    // from RaycastResult {} in its normal.
    worldNormal = Vector3::get_up();
}
}

using VorelEngine::UI::RaycastResult;

ORVANE_CLASS(RaycastResult, "VorelEngine.EventSystems", "RaycastResult", kUiModule, System::ValueType)
{
    ORVANE_FIELD(m_GameObject, kOrvaneFieldPrivate);
    ORVANE_FIELD(raycaster, kOrvaneFieldPublic);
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
    ORVANE_METHOD("HasTarget", &RaycastResult::HasTarget, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeEmpty", &RaycastResult::MakeEmpty, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DescribeText", &RaycastResult::DescribeText, kOrvaneInstance, kOrvaneNotVirtual);
}

// Describes the list for this element type, inflated from the generic list with RaycastResult in
// place of parameter 0.
ORVANE_CLASS(System::Collections::Generic::List<RaycastResult>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, RaycastResult);
    System::Collections::Generic::DescribeList<RaycastResult>(builder);
}
