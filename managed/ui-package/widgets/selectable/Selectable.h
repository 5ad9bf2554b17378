#pragma once
// The base of every interactive widget. It keeps the list of enabled selectables, works out from
// pointer, selection and interactability which of four looks the widget shows, shows it through
// a colour cross-fade of its graphic, a sprite on its image or an animator trigger, and answers
// navigation moves with an explicitly configured neighbour or the best one in that direction.
// Main thread only.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/ui-package/core/UiBehaviourBase.h"
#include "managed/ui-package/widgets/selectable/Navigation.h"
#include "managed/ui-package/widgets/selectable/SpriteState.h"
#include "managed/ui-package/widgets/selectable/UiAnimationTriggers.h"
#include "managed/ui-package/widgets/selectable/UiColorBlock.h"

namespace VorelEngine
{
struct Animator;
struct RectTransform;
}

namespace VorelEngine::UI
{
struct UiAxisEventData;
struct UiEventData;
struct UiEventDataBase;
struct UiGraphic;
struct UiImage;
struct UiPointerEventData;

enum UiVisualState : int32_t
{
    StateNormal = 0,
    StateHighlighted = 1,
    StatePressed = 2,
    StateDisabled = 3,
};

enum UiTransitionKind : int32_t
{
    TransitionOff = 0,
    TransitionTint = 1,
    TransitionSprite = 2,
    TransitionTrigger = 3,
};

struct Selectable : UiBehaviourBase
{
    enum : int32_t
    {
        kSlotCanInteract = UiBehaviourBase::kVirtualSlotCount,
        kSlotResetVisualsNow,
        kSlotApplyVisualState,
        kSlotNeighbourLeft,
        kSlotNeighbourRight,
        kSlotNeighbourUp,
        kSlotNeighbourDown,
        kVirtualSlotCount
    };
    using SelectableList = System::Collections::Generic::List<Selectable*>;
    using ComponentList = System::Collections::Generic::List<OrvaneObject*>;

    Navigation m_NavSettings;               // stored
    UiTransitionKind m_TransitionKind;      // stored
    UiColorBlock m_TintColors;              // stored; used by TransitionTint
    SpriteState m_SwapSprites;              // stored; used by TransitionSprite
    UiAnimationTriggers* m_StateTriggers;   // stored; used by TransitionTrigger
    bool m_InteractionAllowed;              // stored
    UiGraphic* m_StateGraphic;              // stored; the graphic the transition acts on, may be null
    bool m_GroupsPermit;                    // every canvas group that counts allows interaction
    UiVisualState m_VisualState;            // before the disabled override
    bool m_PointerOver;                     // the pointer is inside
    bool m_PointerHeld;                     // the primary button is held on it
    bool m_HasFocus;                        // it is the current selection
    ComponentList* m_GroupScratch;          // reused by the canvas-group walk

    static SelectableList* s_Registered;    // every enabled selectable, in the order they were enabled

    void ctor();
    static void cctor();

    // Virtual entries: they run the most derived override.
    bool CanInteract() { return OrvaneCallVirtual<bool>(this, kSlotCanInteract); }
    void ResetVisualsNow() { OrvaneCallVirtual<void>(this, kSlotResetVisualsNow); }
    void ApplyVisualState(UiVisualState state, bool instant) { OrvaneCallVirtual<void>(this, kSlotApplyVisualState, state, instant); }
    Selectable* NeighbourLeft() { return OrvaneCallVirtual<Selectable*>(this, kSlotNeighbourLeft); }
    Selectable* NeighbourRight() { return OrvaneCallVirtual<Selectable*>(this, kSlotNeighbourRight); }
    Selectable* NeighbourUp() { return OrvaneCallVirtual<Selectable*>(this, kSlotNeighbourUp); }
    Selectable* NeighbourDown() { return OrvaneCallVirtual<Selectable*>(this, kSlotNeighbourDown); }

    // The bodies of the virtual operations, for overrides to call.
    bool BaseCanInteract() { return m_GroupsPermit && m_InteractionAllowed; }
    // Forgets pointer and selection and shows the plain look at once (white, unscaled).
    void BaseResetVisualsNow();
    void BaseApplyVisualState(UiVisualState state, bool instant);
    Selectable* BaseNeighbourLeft();
    Selectable* BaseNeighbourRight();
    Selectable* BaseNeighbourUp();
    Selectable* BaseNeighbourDown();

    // Accessors of the stored fields; a real change re-applies the look.
    Navigation GetNavSettings() { return m_NavSettings; }
    void SetNavSettings(Navigation value);
    UiTransitionKind GetTransitionKind() { return m_TransitionKind; }
    void SetTransitionKind(UiTransitionKind value);
    UiColorBlock GetTintColors() { return m_TintColors; }
    void SetTintColors(UiColorBlock value);
    SpriteState GetSwapSprites() { return m_SwapSprites; }
    void SetSwapSprites(SpriteState value);
    UiAnimationTriggers* GetStateTriggers() { return m_StateTriggers; }
    void SetStateTriggers(UiAnimationTriggers* value);
    UiGraphic* GetStateGraphic() { return m_StateGraphic; }
    void SetStateGraphic(UiGraphic* value);
    bool GetInteractionAllowed() { return m_InteractionAllowed; }
    // Turning it off drops the primary event system's selection when this object holds it.
    void SetInteractionAllowed(bool value);
    bool GetPointerOver() { return m_PointerOver; }
    void SetPointerOver(bool value) { m_PointerOver = value; }
    bool GetPointerHeld() { return m_PointerHeld; }
    void SetPointerHeld(bool value) { m_PointerHeld = value; }
    bool GetHasFocus() { return m_HasFocus; }
    void SetHasFocus(bool value) { m_HasFocus = value; }
    UiVisualState GetVisualState() { return m_VisualState; }
    // The state graphic when it is an image, else null.
    UiImage* GetImage();
    void SetImage(UiImage* value);
    // The object's animator, looked up on every call; may be null.
    Animator* GetAnimator();
    static SelectableList* GetRegistered();

    // Live, with the pointer inside and the primary button held.
    bool IsHeldDown() { return IsLive() && m_PointerOver && m_PointerHeld; }
    bool IsHeldDownObsolete(UiEventDataBase*) { return IsHeldDown(); }
    bool ShouldHighlight(UiEventDataBase* eventData);
    void RecomputeVisualState(UiEventDataBase* eventData);
    void RefreshFromEvent(UiEventDataBase* eventData);
    // The current look, or the disabled one while live and not interactable.
    void ApplyCurrentState(bool instant);
    void OnSettingChanged() { ApplyCurrentState(false); }

    void TintTo(Color colour, bool instant);
    void SwapSpriteTo(Sprite* sprite);
    void FireTrigger(OrvaneString* trigger);

    // The best-scoring live, interactable, navigable selectable in that world direction, or null.
    Selectable* PickInDirection(Vector3 direction);
    // The point on the rectangle's edge towards the direction, in its local space.
    static Vector3 EdgePointToward(RectTransform* rect, Vector2 direction);
    void MoveSelectionTo(UiAxisEventData* eventData, Selectable* target);
    void TakeSelection();

    // Receivers.
    void HandlePointerDown(UiPointerEventData* eventData);
    void HandlePointerUp(UiPointerEventData* eventData);
    void HandlePointerEnter(UiPointerEventData* eventData);
    void HandlePointerExit(UiPointerEventData* eventData);
    void HandleSelect(UiEventData* eventData);
    void HandleDeselect(UiEventData* eventData);
    void HandleMove(UiAxisEventData* eventData);

    // Engine messages.
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnCanvasGroupChanged();
    void OnDidApplyAnimationProperties() { OnSettingChanged(); }

private:
    Selectable* AutomaticNeighbour(Selectable* configured, int32_t axisBit, Vector3 localDirection);
};
}
