/*
 * Gives the 2D raycaster a cast that leaves the result list as it was, and describes the class to
 * the managed runtime as a child of PhysicsRaycaster.
 */
#include "managed/ui-package/events/raycasters/Physics2DRaycaster.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/ui-package/events/raycasters/RaycastResult.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI
{
// The 2D queries are never present here, so no camera or pointer state can produce a hit.
void Physics2DRaycaster::CastRay(UiPointerEventData*, ResultList*) {}
}

using VorelEngine::UI::Physics2DRaycaster;
using VorelEngine::UI::PhysicsRaycaster;
using VorelEngine::UI::UiRaycasterBase;

ORVANE_CLASS(Physics2DRaycaster, "VorelEngine.EventSystems", "Physics2DRaycaster", kUiModule, PhysicsRaycaster)
{
    ORVANE_METHOD(".ctor", &Physics2DRaycaster::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the slot declared by UiRaycasterBase, so a virtual cast reaches the empty body and not
    // the 3D query of the parent.
    ORVANE_METHOD("CastRay", &Physics2DRaycaster::CastRay, kOrvaneInstance, UiRaycasterBase::kSlotCastRay);
}
