/*
 * Keeps a raycaster in the registry for as long as it is enabled, and routes its overridable
 * queries through virtual slots. CastRay and the getters look up the slot of the object's real
 * class, so a derived version runs even through a base pointer. The class description at the end
 * fills those slots: the ray cast and the camera are abstract, the priorities have defaults.
 */
#include "managed/ui-package/events/raycasters/UiRaycasterBase.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/UiEventText.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/raycasters/RaycastResult.h"
#include "managed/ui-package/events/raycasters/UiRaycasterRegistry.h"

namespace VorelEngine::UI
{
void UiRaycasterBase::CastRay(UiPointerEventData* pointer, ResultList* results) { OrvaneCallVirtual<void>(this, kSlotCastRay, pointer, results); }

// Reads the camera and priorities through the virtual getters, so a derived class's values show; a
// sort or render order priority left at its default prints as -2147483648.
OrvaneString* UiRaycasterBase::DescribeText()
{
    std::string text = "Name: " + UiEventText::NameOf(get_gameObject()) + "\n";
    text += "eventCamera: " + UiEventText::NameOf(GetEventCamera()) + "\n";
    text += "sortOrderPriority: " + std::to_string(get_sortOrderPriority()) + "\n";
    text += "renderOrderPriority: " + std::to_string(get_renderOrderPriority());
    return OrvaneNewString(text.c_str());
}

// A derived class that overrides this slot must call this version too, or the raycaster is not
// listed.
void UiRaycasterBase::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    UiRaycasterRegistry::Register(this);
}

void UiRaycasterBase::OnDisable()
{
    // Undoes OnEnable in reverse order: the raycaster is already unlisted when the base step runs.
    UiRaycasterRegistry::Unregister(this);
    UiBehaviourBase::BaseOnDisable();
}
}

using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiRaycasterBase;

ORVANE_CLASS(UiRaycasterBase, "VorelEngine.EventSystems", "UiRaycasterBase", kUiModule, UiBehaviourBase)
{
    builder.Abstract();
    ORVANE_METHOD(".ctor", &UiRaycasterBase::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_ABSTRACT_METHOD("CastRay", void(VorelEngine::UI::UiPointerEventData*, UiRaycasterBase::ResultList*), UiRaycasterBase::kSlotCastRay);
    ORVANE_ABSTRACT_METHOD("GetEventCamera", VorelEngine::Camera*(), UiRaycasterBase::kSlotGetEventCamera);
    // The priority slots hold the Base versions; binding the public getters here would make each
    // call itself through its own slot without end.
    ORVANE_METHOD("GetLegacyPriority", &UiRaycasterBase::BaseGetLegacyPriority, kOrvaneInstance, UiRaycasterBase::kSlotGetLegacyPriority);
    ORVANE_METHOD("get_sortOrderPriority", &UiRaycasterBase::BaseSortOrderPriority, kOrvaneInstance, UiRaycasterBase::kSlotSortOrderPriority);
    ORVANE_METHOD("get_renderOrderPriority", &UiRaycasterBase::BaseRenderOrderPriority, kOrvaneInstance, UiRaycasterBase::kSlotRenderOrderPriority);
    ORVANE_METHOD("DescribeText", &UiRaycasterBase::DescribeText, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &UiRaycasterBase::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &UiRaycasterBase::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
}
