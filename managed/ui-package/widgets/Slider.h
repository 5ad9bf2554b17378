#pragma once
// A selectable holding a value between a minimum and a maximum, optionally whole numbers only.
// It shows the value through the anchors of a fill rectangle (or the fill amount of a filled
// image) and of a handle rectangle, takes drags and presses anywhere on its track, steps by moves
// along its axis, and raises its value-changed event with the new value.
#include "managed/engine-api/core/DrivenPropertiesTracker.h"
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/ui-package/widgets/UiBarDirection.h"
#include "managed/ui-package/widgets/selectable/Selectable.h"

namespace VorelEngine
{
struct Camera;
}

namespace VorelEngine::UI
{

struct UiSliderEvent : Events::VorelEvent<float>
{
};

struct Slider : Selectable
{
    enum : int32_t
    {
        kSlotGetValue = Selectable::kVirtualSlotCount,
        kSlotSetValue,
        kSlotApplyValue,
        kVirtualSlotCount
    };

    RectTransform* m_Fill;              // stored; never this component's own rectangle
    RectTransform* m_Knob;              // stored; never this component's own rectangle
    UiBarDirection m_BarDirection;      // stored
    float m_RangeMin;                   // stored
    float m_RangeMax;                   // stored
    bool m_IntegersOnly;                // stored
    float m_Current;                    // stored
    UiSliderEvent* m_ValueChanged;      // stored
    UiImage* m_FillImageRef;            // the fill's image, if any
    Transform* m_FillXform;
    RectTransform* m_FillTrack;         // the fill's parent rectangle
    Transform* m_KnobXform;
    RectTransform* m_KnobTrack;         // the handle's parent rectangle
    Vector2 m_GrabOffset;               // press point inside the handle, from its pivot
    DrivenPropertiesTracker m_DrivenRects;

    void ctor();

    // Virtual entries.
    float GetValue() { return OrvaneCallVirtual<float>(this, kSlotGetValue); }
    void SetValue(float value) { OrvaneCallVirtual<void>(this, kSlotSetValue, value); }
    // The value property under its scripting names: setting it notifies the value-changed listeners.
    float get_value() { return GetValue(); }
    void set_value(float value) { SetValue(value); }
    void ApplyValue(float input, bool notify) { OrvaneCallVirtual<void>(this, kSlotApplyValue, input, notify); }
    // The value, rounded (halves to even) with whole numbers only.
    float BaseGetValue() { return m_IntegersOnly ? Mathf::Round(m_Current) : m_Current; }
    void BaseSetValue(float value) { ApplyValue(value, true); }
    // Stores the constrained input; a real change places the visuals and, when asked, notifies.
    void BaseApplyValue(float input, bool notify);

    RectTransform* GetFill() { return m_Fill; }
    void SetFill(RectTransform* value);
    RectTransform* GetKnob() { return m_Knob; }
    void SetKnob(RectTransform* value);
    UiBarDirection GetBarDirection() { return m_BarDirection; }
    void SetBarDirection(UiBarDirection value);
    float GetRangeMin() { return m_RangeMin; }
    void SetRangeMin(float value);
    float GetRangeMax() { return m_RangeMax; }
    void SetRangeMax(float value);
    bool GetIntegersOnly() { return m_IntegersOnly; }
    void SetIntegersOnly(bool value);
    UiSliderEvent* GetValueChanged() { return m_ValueChanged; }
    void SetValueChanged(UiSliderEvent* value) { m_ValueChanged = value; }
    // The value's place between minimum and maximum in [0, 1]; 0 when they are about equal.
    float GetFraction();
    void SetFraction(float fraction);
    float KeyStep() { return m_IntegersOnly ? 1.0f : (m_RangeMax - m_RangeMin) * 0.1f; }
    int32_t BarAxis() { return BarAxisOf(m_BarDirection); }
    bool IsReversed() { return IsReversedBar(m_BarDirection); }
    void ChangeDirection(UiBarDirection direction, bool flipLayouts);
    float Constrain(float input);

    void RefreshTrackReferences();
    void PlaceFillAndKnob();
    void DragTo(UiPointerEventData* eventData, Camera* camera);
    bool CanDrag(UiPointerEventData* eventData);

    // Receivers.
    void HandleDrag(UiPointerEventData* eventData);
    void HandlePotentialDrag(UiPointerEventData* eventData);
    void HandlePointerDown(UiPointerEventData* eventData);
    void HandleMove(UiAxisEventData* eventData);



    // Engine messages.
    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    // Animation wrote the stored fields directly.
    void OnDidApplyAnimationProperties();

private:
    void Notify();
    bool IsFilledImage();
};
}
