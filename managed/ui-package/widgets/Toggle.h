#pragma once
// An on/off selectable: a primary-button click or a submit flips it, its check graphic fades in
// or out, and it raises its value-changed event with the new flag. In a toggle group, turning
// one on turns the others off.
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/ui-package/widgets/selectable/Selectable.h"

namespace VorelEngine::UI
{
struct ToggleGroup;
struct UiEventData;
struct UiPointerEventData;

enum UiCheckTransition : int32_t
{
    CheckSnap = 0,  // the check graphic changes at once
    CheckFade = 1,
};

struct UiToggleEvent : Events::VorelEvent<bool>
{
};

struct Toggle : Selectable
{
    UiCheckTransition m_CheckFade;      // stored
    UiGraphic* m_CheckGraphic;          // stored; shown while on, may be null
    ToggleGroup* m_ExclusiveGroup;      // stored; kept while disabled, a member only while enabled
    UiToggleEvent* m_ValueChanged;      // stored
    bool m_On;                          // stored

    void ctor();

    bool GetOn() { return m_On; }
    void SetOn(bool value) { SetOn(value, true); }
    void SetOn(bool value, bool notify);
    ToggleGroup* GetExclusiveGroup() { return m_ExclusiveGroup; }
    // Leaves the old group; when on and live, turns the new group's other members off.
    void SetExclusiveGroup(ToggleGroup* group);
    UiToggleEvent* GetValueChanged() { return m_ValueChanged; }
    void SetValueChanged(UiToggleEvent* value) { m_ValueChanged = value; }

    void ShowCheck(bool instant);
    // Nothing unless live and interactable.
    void Flip();
    void JoinGroup(ToggleGroup* group, bool storeField);

    void HandlePointerClick(UiPointerEventData* eventData);
    void HandleSubmit(UiEventData* eventData);


    // Engine messages.
    void OnEnable();
    void OnDisable();
    void Start() { ShowCheck(true); }
    void OnDidApplyAnimationProperties();
};
}
