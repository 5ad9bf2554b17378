#pragma once
// One navigation move: the raw axes and the direction classified from them.
#include "managed/engine-api/math/Vector2.h"
#include "managed/ui-package/events/event-data/UiEventData.h"

namespace VorelEngine::UI
{
enum UiMoveDirection : int32_t
{
    MoveLeft = 0,
    MoveUp = 1,
    MoveRight = 2,
    MoveDown = 3,
    MoveNone = 4,
};

struct UiAxisEventData : UiEventData
{
    Vector2 m_MoveAxes;             // raw move input
    UiMoveDirection m_Direction;    // classified from the axes

    void ctor(EventSystem* owner);

    Vector2 GetMoveAxes() { return m_MoveAxes; }
    void SetMoveAxes(Vector2 value) { m_MoveAxes = value; }
    UiMoveDirection GetDirection() { return m_Direction; }
    void SetDirection(UiMoveDirection value) { m_Direction = value; }
};
}
