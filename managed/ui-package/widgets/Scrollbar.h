#pragma once
// A selectable whose value in [0, 1] places a handle inside its parent rectangle (the track); the
// handle's length is a fraction of the track. Dragged by the handle, stepped once per frame while
// a press on the track lasts, or stepped by moves along its axis; raises its value-changed event
// with the (stepped) value.
#include "managed/engine-api/core/DrivenPropertiesTracker.h"
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/ui-package/widgets/UiBarDirection.h"
#include "managed/ui-package/widgets/selectable/Selectable.h"

namespace System::Collections
{
struct IEnumerator;
}

namespace VorelEngine
{
struct Coroutine;
}

namespace VorelEngine::UI
{

struct UiScrollbarEvent : Events::VorelEvent<float>
{
};

struct Scrollbar : Selectable
{
    RectTransform* m_Handle;                // stored; its anchors are driven
    UiBarDirection m_BarDirection;          // stored
    float m_RawValue;                       // stored; clamped to [0, 1], not stepped
    float m_HandleFraction;                 // stored; handle length over track length, [0, 1]
    int32_t m_StepCount;                    // stored; below 2 means continuous
    UiScrollbarEvent* m_ValueChanged;       // stored
    RectTransform* m_Track;                 // the handle's parent rectangle; null without one
    Vector2 m_GrabOffset;                   // press point inside the handle, from its centre
    DrivenPropertiesTracker m_DrivenRects;
    Coroutine* m_RepeatRoutine;             // the running track-press repeat, or null
    bool m_TrackPressActive;                // a press on the bar is held and is not a drag

    void ctor();

    RectTransform* GetHandle() { return m_Handle; }
    void SetHandle(RectTransform* value);
    UiBarDirection GetBarDirection() { return m_BarDirection; }
    void SetBarDirection(UiBarDirection value);
    // The raw value snapped to the steps (halves to even) when there are two or more.
    float SteppedValue();
    void SetValue(float value) { ApplyValue(value, true); }
    float GetHandleFraction() { return m_HandleFraction; }
    void SetHandleFraction(float value);
    int32_t GetStepCount() { return m_StepCount; }
    void SetStepCount(int32_t value);
    UiScrollbarEvent* GetValueChanged() { return m_ValueChanged; }
    void SetValueChanged(UiScrollbarEvent* value) { m_ValueChanged = value; }
    float KeyStep() { return m_StepCount > 1 ? 1.0f / static_cast<float>(m_StepCount - 1) : 0.1f; }
    int32_t BarAxis() { return BarAxisOf(m_BarDirection); }
    bool IsReversed() { return IsReversedBar(m_BarDirection); }
    void ChangeDirection(UiBarDirection direction, bool flipLayouts);

    void ApplyValue(float input, bool notify);
    void RefreshTrackReference();
    void PlaceHandle();
    void DragTo(UiPointerEventData* eventData);
    bool CanDrag(UiPointerEventData* eventData);

    // Receivers.
    void HandleBeginDrag(UiPointerEventData* eventData);
    void HandleDrag(UiPointerEventData* eventData);
    void HandlePotentialDrag(UiPointerEventData* eventData);
    void HandlePointerDown(UiPointerEventData* eventData);
    void HandlePointerUp(UiPointerEventData* eventData);
    void HandleMove(UiAxisEventData* eventData);
    // Steps the value towards the pointer once a frame while the track press lasts.
    System::Collections::IEnumerator* RepeatWhilePressed(UiPointerEventData* eventData);



    // Engine messages.
    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
};
}
