/*
 * Sets up a pointer's record, keeps its press history, finds the camera behind a hit and writes
 * the state out as text. Input modules fill the record through the header's accessors; the code
 * here covers the steps that need more than a plain store. Both camera getters meet in CameraOf,
 * which checks that the hit's raycaster still exists. The registrations then describe the button
 * enum, the list type of the hovered objects and the record itself to the managed runtime.
 */
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/UiEventText.h"
#include "managed/ui-package/events/raycasters/UiRaycasterBase.h"

namespace VorelEngine::UI
{
void UiPointerEventData::ctor(EventSystem* owner)
{
    UiEventData::ctor(owner);
    // Made once for each construction; GetHoveredObjects hands out this same list, so reusing the
    // record needs no new one.
    m_HoveredObjects = ObjectList::New();
    // Key -1 is the left mouse button, which agrees with the button set below; a record for
    // another pointer needs its key set afterwards.
    m_PointerKey = -1;
    m_ApplyDragThreshold = true;
    m_Button = LeftButton;
}

void UiPointerEventData::SetPressedObject(GameObject* value)
{
    // Setting the same object again must not touch the history. After A and then B, last is A and
    // pressed is B; a second B without this return would make last B and lose A.
    if (Object::op_Equality(m_PressedObject, value))
        return;
    // The old object has to be saved before the next line overwrites it.
    m_LastPressedObject = m_PressedObject;
    m_PressedObject = value;
}

Camera* UiPointerEventData::CameraOf(const RaycastResult& hit)
{
    // A record outlives the frame of its hit, so the raycaster may have been destroyed since. The
    // engine's own test catches that, where a plain pointer comparison would see only a non-null
    // address.
    if (!Object::op_Implicit(hit.raycaster))
        return nullptr;
    return hit.raycaster->GetEventCamera();
}

OrvaneString* UiPointerEventData::DescribeText()
{
    // The text is put together natively and becomes one managed string at the end. Each hit
    // describes itself under a heading line of its own.
    std::string text = "screen position: " + UiEventText::Of(m_ScreenPosition) + "\n";
    text += "move delta: " + UiEventText::Of(m_MoveDelta) + "\n";
    text += "click eligible: " + UiEventText::Of(m_ClickEligible) + "\n";
    text += "entered: " + UiEventText::NameOf(m_EnteredObject) + "\n";
    text += "pressed: " + UiEventText::NameOf(m_PressedObject) + "\n";
    text += "last pressed: " + UiEventText::NameOf(m_LastPressedObject) + "\n";
    text += "dragged: " + UiEventText::NameOf(m_DragObject) + "\n";
    text += "drag threshold: " + UiEventText::Of(m_ApplyDragThreshold) + "\n";
    text += "current hit:\n" + UiEventText::Of(pointerCurrentRaycast.DescribeText()) + "\n";
    text += "press hit:\n" + UiEventText::Of(pointerPressRaycast.DescribeText());
    return OrvaneNewString(text.c_str());
}
}

using VorelEngine::UI::UiEventData;
using VorelEngine::UI::UiPointerButton;
using VorelEngine::UI::UiPointerEventData;

ORVANE_CLASS(UiPointerButton, "VorelEngine.EventSystems", "UiPointerButton", kUiModule, System::Enum) {}

ORVANE_CLASS(System::Collections::Generic::List<VorelEngine::GameObject*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    // Ties this closed list to the open List definition, with GameObject* in place of its
    // parameter 0. That is why it is registered under the definition's own name, List`1.
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, VorelEngine::GameObject*);
    System::Collections::Generic::DescribeList<VorelEngine::GameObject*>(builder);
}

ORVANE_CLASS(UiPointerEventData, "VorelEngine.EventSystems", "UiPointerEventData", kUiModule, UiEventData)
{
    ORVANE_FIELD(m_EnteredObject, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PressedObject, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LastPressedObject, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RawPressedObject, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DragObject, kOrvaneFieldPrivate);
    ORVANE_FIELD(pointerCurrentRaycast, kOrvaneFieldPublic);
    ORVANE_FIELD(pointerPressRaycast, kOrvaneFieldPublic);
    ORVANE_FIELD(m_HoveredObjects, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ClickEligible, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PointerKey, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ScreenPosition, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_MoveDelta, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PressScreenPosition, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LegacyWorldPosition, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LegacyWorldNormal, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LastClickTime, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ClickTally, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ScrollAmount, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ApplyDragThreshold, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IsDragging, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Button, kOrvaneFieldPrivate);
    // Plain accessors such as GetDragObject have no line here, while the public methods with
    // logic, such as SetPressedObject and HasMoved, do.
    ORVANE_METHOD(".ctor", &UiPointerEventData::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPressedObject", &UiPointerEventData::GetPressedObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetPressedObject", &UiPointerEventData::SetPressedObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHoveredObjects", &UiPointerEventData::GetHoveredObjects, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasMoved", &UiPointerEventData::HasMoved, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasScroll", &UiPointerEventData::HasScroll, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetEnterCamera", &UiPointerEventData::GetEnterCamera, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPressCamera", &UiPointerEventData::GetPressCamera, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DescribeText", &UiPointerEventData::DescribeText, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLegacyWorldPosition", &UiPointerEventData::GetLegacyWorldPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLegacyWorldNormal", &UiPointerEventData::GetLegacyWorldNormal, kOrvaneInstance, kOrvaneNotVirtual);
}
