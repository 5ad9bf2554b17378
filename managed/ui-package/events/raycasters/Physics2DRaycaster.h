#pragma once
// The raycaster of 2D physics objects. This engine has no 2D physics, so the query cache's 2D
// entries are always empty and the raycaster adds nothing.
#include "managed/ui-package/events/raycasters/PhysicsRaycaster.h"

namespace VorelEngine::UI
{
struct Physics2DRaycaster : PhysicsRaycaster
{
    void ctor() { PhysicsRaycaster::ctor(); }
    void CastRay(UiPointerEventData* pointer, ResultList* results);
};
}
