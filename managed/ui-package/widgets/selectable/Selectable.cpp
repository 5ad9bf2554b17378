/*
 * Turns pointer, focus and move events into a visual state and a change of selection. Handlers
 * first update the held, over and focus flags, then derive a state from them and show it as a
 * tint, a sprite or an animator trigger. Enabled instances keep themselves in a shared list, which
 * directional navigation searches for the best neighbour. Enabling must add to that list and
 * disabling must remove from it. The end of the file describes the class, its virtual slots and
 * its fields to the managed runtime.
 */
#include "managed/ui-package/widgets/selectable/Selectable.h"

#include <limits>

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiDeselectReceiver.h"
#include "managed/ui-package/events/receivers/IUiMoveReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerDownReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerEnterReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerExitReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerUpReceiver.h"
#include "managed/ui-package/events/receivers/IUiSelectReceiver.h"
#include "managed/ui-package/rendering/UiGraphic.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"
#include "managed/ui-package/rendering/images/UiImage.h"

namespace VorelEngine::UI
{
// Filled by the static constructor, so it is null until the class is initialised; go through
// GetRegistered to read it.
Selectable::SelectableList* Selectable::s_Registered = nullptr;

void Selectable::cctor()
{
    s_Registered = SelectableList::New();
}

// Defaults are written before the base constructor runs. Groups count as permitting from the
// start, so the first group check reports a change only if some group forbids interaction.
void Selectable::ctor()
{
    m_NavSettings = Navigation::get_defaultNavigation();
    m_TransitionKind = TransitionTint;
    m_TintColors = UiColorBlock::get_DefaultBlock();
    // Allocation does not run the managed constructor, hence the separate call on the next line.
    m_StateTriggers = OrvaneNew<UiAnimationTriggers>();
    m_StateTriggers->ctor();
    m_InteractionAllowed = true;
    m_GroupsPermit = true;
    m_VisualState = StateNormal;
    m_GroupScratch = ComponentList::New();
    UiBehaviourBase::ctor();
}

// Like the setters below, this leaves both comparing and storing to the helper, so assigning an
// equal value causes no refresh.
void Selectable::SetNavSettings(Navigation value)
{
    if (UiSetPropertyHelper::ChangeValue(m_NavSettings, value))
        OnSettingChanged();
}

void Selectable::SetTransitionKind(UiTransitionKind value)
{
    if (UiSetPropertyHelper::ChangeValue(m_TransitionKind, value))
        OnSettingChanged();
}

void Selectable::SetTintColors(UiColorBlock value)
{
    if (UiSetPropertyHelper::ChangeValue(m_TintColors, value))
        OnSettingChanged();
}

void Selectable::SetSwapSprites(SpriteState value)
{
    if (UiSetPropertyHelper::ChangeValue(m_SwapSprites, value))
        OnSettingChanged();
}

void Selectable::SetStateTriggers(UiAnimationTriggers* value)
{
    if (UiSetPropertyHelper::ChangeReference(m_StateTriggers, value))
        OnSettingChanged();
}

void Selectable::SetStateGraphic(UiGraphic* value)
{
    if (UiSetPropertyHelper::ChangeReference(m_StateGraphic, value))
        OnSettingChanged();
}

// Switching off also gives up the selection if this object holds it, so that keyboard input does
// not stay on a control that no longer reacts. Switching on recomputes the state, because events
// that arrived in the meantime changed the flags but not the state.
void Selectable::SetInteractionAllowed(bool value)
{
    if (!UiSetPropertyHelper::ChangeValue(m_InteractionAllowed, value))
        return;
    if (!value)
    {
        EventSystem* primary = EventSystem::GetPrimary();
        // Only this object's own selection is cleared; another object's is left alone.
        if (Object::op_Inequality(primary, nullptr) && Object::op_Equality(primary->GetSelection(), get_gameObject()))
            primary->SelectWithSharedData(nullptr);
    }
    else
        RecomputeVisualState(nullptr);
    OnSettingChanged();
}

Selectable::SelectableList* Selectable::GetRegistered()
{
    // A static call can come before anything else has touched the class, when the list does not
    // exist yet.
    OrvaneEnsureClassInitialized(OrvaneClassOf<Selectable>());
    return s_Registered;
}

// Gives null when the graphic is not an image, which callers must expect.
UiImage* Selectable::GetImage()
{
    return OrvaneAs<UiImage>(m_StateGraphic);
}

// Stores directly, without the comparison and the change notification that SetStateGraphic
// performs.
void Selectable::SetImage(UiImage* value)
{
    m_StateGraphic = value;
}

Animator* Selectable::GetAnimator()
{
    return GetComponent<Animator>();
}

// A held-down control is never highlighted, because the pressed state takes precedence. With
// pointer data, the object where the press began decides whether hovering counts.
bool Selectable::ShouldHighlight(UiEventDataBase* eventData)
{
    if (!IsLive() || IsHeldDown())
        return false;
    if (UiPointerEventData* pointer = OrvaneAs<UiPointerEventData>(eventData))
    {
        GameObject* pressed = pointer->GetPressedObject();
        GameObject* self = get_gameObject();
        const bool pressedHere = Object::op_Equality(pressed, self);
        // Highlighted with focus, when a press that began here has been dragged off, or when the
        // pointer is over it and the press began here or nowhere. Dragging from another object
        // across this one therefore does not highlight it.
        return m_HasFocus || (m_PointerHeld && !m_PointerOver && pressedHere) || (!m_PointerHeld && m_PointerOver && pressedHere)
            || (!m_PointerHeld && m_PointerOver && Object::op_Equality(pressed, nullptr));
    }
    // Other events, and the null passed by SetInteractionAllowed, carry no pressed object, so the
    // flags alone decide.
    return m_HasFocus || m_PointerOver;
}

// Yields only pressed, highlighted or normal, in that order of precedence. Disabled is never
// stored here; ApplyCurrentState puts it in when showing.
void Selectable::RecomputeVisualState(UiEventDataBase* eventData)
{
    if (IsHeldDown())
        m_VisualState = StatePressed;
    else if (ShouldHighlight(eventData))
        m_VisualState = StateHighlighted;
    else
        m_VisualState = StateNormal;
}

// While the control is not live or cannot interact, both the stored state and the visuals stay as
// they are. The handlers have already updated their flags by then, so a later recompute still sees
// them.
void Selectable::RefreshFromEvent(UiEventDataBase* eventData)
{
    if (!IsLive() || !CanInteract())
        return;
    RecomputeVisualState(eventData);
    ApplyCurrentState(false);
}

// Disabled replaces the state only in a local copy. The stored state survives and can be shown
// again once interaction is allowed.
void Selectable::ApplyCurrentState(bool instant)
{
    UiVisualState state = m_VisualState;
    if (IsLive() && !CanInteract())
        state = StateDisabled;
    ApplyVisualState(state, instant);
}

void Selectable::BaseApplyVisualState(UiVisualState state, bool instant)
{
    // These values remain if the state matches no case: black, no sprite and an empty trigger,
    // which FireTrigger ignores.
    Color colour = Color::get_black();
    Sprite* sprite = nullptr;
    OrvaneString* trigger = System::String_Empty;
    switch (state)
    {
    // The normal state sets no sprite, and the null passed on takes away the replacement a
    // previous state put in.
    case StateNormal:
        colour = m_TintColors.m_IdleTint;
        trigger = m_StateTriggers->m_IdleTrigger;
        break;
    case StateHighlighted:
        colour = m_TintColors.m_HoverTint;
        sprite = m_SwapSprites.m_HighlightedSprite;
        trigger = m_StateTriggers->m_HoverTrigger;
        break;
    case StatePressed:
        colour = m_TintColors.m_PressTint;
        sprite = m_SwapSprites.m_PressedSprite;
        trigger = m_StateTriggers->m_PressTrigger;
        break;
    case StateDisabled:
        colour = m_TintColors.m_DisabledTint;
        sprite = m_SwapSprites.m_DisabledSprite;
        trigger = m_StateTriggers->m_DisabledTrigger;
        break;
    }
    // Nothing is shown on an object that is inactive in the hierarchy; OnEnable applies the state
    // when it comes back.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (m_TransitionKind)
    {
    // The scale is applied to the chosen tint: a component of 0.4 with a scale of 2 becomes 0.8.
    case TransitionTint: TintTo(Color::op_Multiply(colour, m_TintColors.m_TintScale), instant); break;
    case TransitionSprite: SwapSpriteTo(sprite); break;
    case TransitionTrigger: FireTrigger(trigger); break;
    case TransitionOff: break;
    }
}

// Clears the flags and removes the effect of the current transition at once. The stored state is
// left alone, as OnEnable sets it anew from the focus flag.
void Selectable::BaseResetVisualsNow()
{
    m_PointerOver = false;
    m_PointerHeld = false;
    m_HasFocus = false;
    switch (m_TransitionKind)
    {
    // White is neutral for a multiplied tint, so the graphic shows its own colours again.
    case TransitionTint: TintTo(Color::get_white(), true); break;
    case TransitionSprite: SwapSpriteTo(nullptr); break;
    case TransitionTrigger: FireTrigger(m_StateTriggers->m_IdleTrigger); break;
    case TransitionOff: break;
    }
}

void Selectable::TintTo(Color colour, bool instant)
{
    if (Object::op_Equality(m_StateGraphic, nullptr))
        return;
    // An instant change is a fade of zero seconds.
    m_StateGraphic->FadeTintTo(colour, instant ? 0.0f : m_TintColors.m_FadeSeconds, true, true);
}

void Selectable::SwapSpriteTo(Sprite* sprite)
{
    UiImage* image = GetImage();
    if (Object::op_Equality(image, nullptr))
        return;
    image->SetReplacementSprite(sprite);
}

// Does nothing unless trigger transitions are selected and an enabled animator with bound
// playables is present. An empty trigger name returns before the resets, so triggers already
// pending stay pending.
void Selectable::FireTrigger(OrvaneString* trigger)
{
    if (m_TransitionKind != TransitionTrigger)
        return;
    Animator* animator = GetAnimator();
    if (Object::op_Equality(animator, nullptr) || !animator->get_isActiveAndEnabled() || !animator->get_hasBoundPlayables())
        return;
    if (System::String_IsNullOrEmpty(trigger))
        return;
    // A trigger remains set until a transition consumes it. Without clearing all four, one from an
    // earlier state could fire after the new one and leave the wrong animation showing.
    animator->ResetTrigger(m_StateTriggers->m_IdleTrigger);
    animator->ResetTrigger(m_StateTriggers->m_PressTrigger);
    animator->ResetTrigger(m_StateTriggers->m_HoverTrigger);
    animator->ResetTrigger(m_StateTriggers->m_DisabledTrigger);
    animator->SetTrigger(trigger);
}

// The explicit mode has to be tested first: its value 4 shares no bit with either axis (4 & 1 and
// 4 & 2 are 0), so the bit test would answer null. With NavVertical, a move to the left gives 2 &
// 1 = 0 and no neighbour.
Selectable* Selectable::AutomaticNeighbour(Selectable* configured, int32_t axisBit, Vector3 localDirection)
{
    if (m_NavSettings.m_Mode == NavExplicit)
        return configured;
    if ((m_NavSettings.m_Mode & axisBit) == 0)
        return nullptr;
    // The direction is turned with the control, so "up" on a rotated control follows its own up
    // axis.
    return PickInDirection(Quaternion::op_Multiply(get_transform()->get_rotation(), localDirection));
}

// The defaults behind the four virtual neighbour slots; a derived class can replace any of them
// separately.
Selectable* Selectable::BaseNeighbourLeft() { return AutomaticNeighbour(m_NavSettings.m_SelectOnLeft, NavHorizontal, Vector3 { -1.0f, 0.0f, 0.0f }); }
Selectable* Selectable::BaseNeighbourRight() { return AutomaticNeighbour(m_NavSettings.m_SelectOnRight, NavHorizontal, Vector3 { 1.0f, 0.0f, 0.0f }); }
Selectable* Selectable::BaseNeighbourUp() { return AutomaticNeighbour(m_NavSettings.m_SelectOnUp, NavVertical, Vector3 { 0.0f, 1.0f, 0.0f }); }
Selectable* Selectable::BaseNeighbourDown() { return AutomaticNeighbour(m_NavSettings.m_SelectOnDown, NavVertical, Vector3 { 0.0f, -1.0f, 0.0f }); }

// Scores every registered control by how well it lies in the given world direction and how near it
// is, measured from this control's edge to the other's centre. Returns null when nothing suitable
// lies ahead.
Selectable* Selectable::PickInDirection(Vector3 direction)
{
    direction = direction.get_normalized();
    Transform* own = get_transform();
    // The edge point is worked out in the control's own space, so the world direction is rotated
    // back first and the resulting point is then transformed to world space.
    const Vector3 local = Quaternion::op_Multiply(Quaternion::Inverse(own->get_rotation()), direction);
    const Vector3 origin = own->TransformPoint(EdgePointToward(OrvaneAs<RectTransform>(own), Vector2 { local.x, local.y }));
    Selectable* best = nullptr;
    // Starting below every possible score lets the first candidate that passes the checks win.
    float bestScore = -std::numeric_limits<float>::infinity();
    SelectableList* registered = GetRegistered();
    for (int32_t i = 0; i < registered->get_Count(); ++i)
    {
        Selectable* candidate = registered->get_Item(i);
        // The engine's equality also catches destroyed objects still in the list.
        if (candidate == this || Object::op_Equality(candidate, nullptr))
            continue;
        // Controls with navigation off are never targets. Those in explicit mode are, since their
        // mode only governs how moves leave them.
        if (!candidate->CanInteract() || candidate->m_NavSettings.m_Mode == NavOff)
            continue;
        Transform* transform = candidate->get_transform();
        // Without a rectangle the transform's own position serves as the centre.
        Vector3 centre = Vector3::get_zero();
        if (RectTransform* rect = OrvaneAs<RectTransform>(transform))
        {
            const Vector2 rectCentre = rect->get_rect().get_center();
            centre = Vector3 { rectCentre.x, rectCentre.y, 0.0f };
        }
        const Vector3 toCandidate = transform->TransformPoint(centre) - origin;
        const float dot = Vector3::Dot(direction, toCandidate);
        // Drops candidates behind or exactly beside the edge point. It also drops one whose centre
        // coincides with it, which would make the division below 0 / 0.
        if (dot <= 0.0f)
            continue;
        // Dividing by the squared distance gives the cosine of the angle over the distance. Moving
        // up, a centre at (0, 10) scores 10 / 100 = 0.1 and one at (3, 4) scores 4 / 25 = 0.16, so
        // a near diagonal neighbour beats a far straight one.
        const float score = dot / toCandidate.get_sqrMagnitude();
        // The strict comparison leaves a tie with the control registered earlier.
        if (score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

// Gives a local point on the rectangle's border, or the origin when there is no rectangle.
Vector3 Selectable::EdgePointToward(RectTransform* rect, Vector2 direction)
{
    if (rect == nullptr)
        return Vector3::get_zero();
    // Dividing by the larger component stretches the direction to the edge of a unit square: (0.6,
    // 0.8) becomes (0.75, 1), which on a 100 x 20 rectangle lies 37.5 right of and 10 above the
    // centre. A zero direction skips the division and yields the centre.
    if (direction != Vector2::get_zero())
        direction = direction / Mathf::Max(Mathf::Abs(direction.x), Mathf::Abs(direction.y));
    const Rect area = rect->get_rect();
    const Vector2 centre = area.get_center();
    const Vector2 size = area.get_size();
    return Vector3 { centre.x + size.x * direction.x * 0.5f, centre.y + size.y * direction.y * 0.5f, 0.0f };
}

// A missing target, or one that is not live, leaves the selection where it is, so a move toward
// nothing does not deselect the current control.
void Selectable::MoveSelectionTo(UiAxisEventData* eventData, Selectable* target)
{
    if (Object::op_Inequality(target, nullptr) && target->IsLive())
        eventData->SetSelectedObject(target->get_gameObject());
}

// Backs off while the event system is already changing the selection, so a call from inside a
// select or deselect handler does not start a nested change.
void Selectable::TakeSelection()
{
    EventSystem* primary = EventSystem::GetPrimary();
    if (Object::op_Equality(primary, nullptr) || primary->IsSelecting())
        return;
    primary->SelectWithSharedData(get_gameObject());
}

// Only the left button counts. With navigation off the control can still be pressed, but does not
// take the selection.
void Selectable::HandlePointerDown(UiPointerEventData* eventData)
{
    if (eventData->m_Button != LeftButton)
        return;
    EventSystem* primary = EventSystem::GetPrimary();
    if (CanInteract() && m_NavSettings.m_Mode != NavOff && Object::op_Inequality(primary, nullptr))
        primary->Select(get_gameObject(), eventData);
    // Set even when interaction is not allowed; RefreshFromEvent decides whether it becomes
    // visible.
    m_PointerHeld = true;
    RefreshFromEvent(eventData);
}

// Ignores the same buttons as the press, so releasing another button cannot end a left-button
// hold.
void Selectable::HandlePointerUp(UiPointerEventData* eventData)
{
    if (eventData->m_Button != LeftButton)
        return;
    m_PointerHeld = false;
    RefreshFromEvent(eventData);
}

// As in the other handlers, the flag changes before the refresh, because the state is computed
// from the flags.
void Selectable::HandlePointerEnter(UiPointerEventData* eventData)
{
    m_PointerOver = true;
    RefreshFromEvent(eventData);
}

void Selectable::HandlePointerExit(UiPointerEventData* eventData)
{
    m_PointerOver = false;
    RefreshFromEvent(eventData);
}

// The focus flag alone keeps the control highlighted after the pointer has left.
void Selectable::HandleSelect(UiEventData* eventData)
{
    m_HasFocus = true;
    RefreshFromEvent(eventData);
}

void Selectable::HandleDeselect(UiEventData* eventData)
{
    m_HasFocus = false;
    RefreshFromEvent(eventData);
}

// Asks the virtual neighbour methods, so overrides in derived classes take effect. A direction
// other than these four changes nothing.
void Selectable::HandleMove(UiAxisEventData* eventData)
{
    switch (eventData->GetDirection())
    {
    case MoveLeft: MoveSelectionTo(eventData, NeighbourLeft()); break;
    case MoveUp: MoveSelectionTo(eventData, NeighbourUp()); break;
    case MoveRight: MoveSelectionTo(eventData, NeighbourRight()); break;
    case MoveDown: MoveSelectionTo(eventData, NeighbourDown()); break;
    default: break;
    }
}

// A graphic assigned beforehand is kept; only a missing one is looked up on the same object.
void Selectable::Awake()
{
    if (Object::op_Equality(m_StateGraphic, nullptr))
        m_StateGraphic = GetComponent<UiGraphic>();
}

// The state starts from the focus flag alone and is shown without a fade, so the control does not
// visibly blend in from an old look.
void Selectable::OnEnable()
{
    BaseOnEnable();
    GetRegistered()->Add(this);
    m_VisualState = m_HasFocus ? StateHighlighted : StateNormal;
    ApplyCurrentState(true);
}

// Leaves the list first, so navigation can no longer pick this control, and calls the base last,
// the reverse of OnEnable.
void Selectable::OnDisable()
{
    GetRegistered()->Remove(this);
    ResetVisualsNow();
    BaseOnDisable();
}

// Walks from this object to the root and combines the canvas groups it meets. Every group passed
// must allow interaction, until one that forbids it or ignores its parents ends the walk.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    Transform* current = get_transform();
    while (current != nullptr)
    {
        // One scratch list is reused at every level to avoid allocating a new one on each step.
        current->GetComponents(System::TypeOf<CanvasGroup>(), m_GroupScratch);
        bool stop = false;
        for (int32_t i = 0; i < m_GroupScratch->get_Count(); ++i)
        {
            auto* group = static_cast<CanvasGroup*>(m_GroupScratch->get_Item(i));
            allow = allow && group->get_interactable();
            // The walk ends only after all groups on this object have been read. A permitting
            // group that ignores its parents therefore shields the control from a forbidding group
            // higher up.
            if (!group->get_interactable() || group->get_ignoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
        current = current->get_parent();
    }
    // Group changes that leave the outcome the same cause no refresh.
    if (allow != m_GroupsPermit)
    {
        m_GroupsPermit = allow;
        OnSettingChanged();
    }
}
}

using VorelEngine::UI::Selectable;
using VorelEngine::UI::UiBehaviourBase;

ORVANE_CLASS(VorelEngine::UI::UiVisualState, "VorelEngine.UI", "UiVisualState", kUiModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::UI::UiTransitionKind, "VorelEngine.UI", "UiTransitionKind", kUiModule, System::Enum) {}

// The list type behind the shared registry is described as the runtime's generic list with
// Selectable as its element type.
ORVANE_CLASS(Selectable::SelectableList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, Selectable*);
    System::Collections::Generic::DescribeList<Selectable*>(builder);
}

// The interfaces listed here are what lets the event system deliver events to the class. Fields up
// to the stored-field call are settings that are saved with the object.
ORVANE_CLASS(Selectable, "VorelEngine.UI", "Selectable", kUiModule, UiBehaviourBase)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerDownReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerUpReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerEnterReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerExitReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiSelectReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiDeselectReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiMoveReceiver);
    ORVANE_FIELD(m_NavSettings, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TransitionKind, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TintColors, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SwapSprites, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StateTriggers, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_InteractionAllowed, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StateGraphic, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<Selectable>(), "Selectable");
    // From here on the fields hold runtime state and are kept out of serialization; OnEnable and
    // the group check rebuild what they need.
    ORVANE_FIELD(m_GroupsPermit, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_VisualState, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_PointerOver, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_PointerHeld, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_HasFocus, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_GroupScratch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_STATIC_FIELD(s_Registered, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&Selectable::cctor);
    ORVANE_METHOD(".ctor", &Selectable::ctor, kOrvaneInstance, kOrvaneNotVirtual);

    // These seven go through virtual slots. Internal calls without the Base prefix can therefore
    // land in a derived class, while the Base versions are the defaults registered here.
    ORVANE_METHOD("CanInteract", &Selectable::BaseCanInteract, kOrvaneInstance, Selectable::kSlotCanInteract);
    ORVANE_METHOD("ResetVisualsNow", &Selectable::BaseResetVisualsNow, kOrvaneInstance, Selectable::kSlotResetVisualsNow);
    ORVANE_METHOD("ApplyVisualState", &Selectable::BaseApplyVisualState, kOrvaneInstance, Selectable::kSlotApplyVisualState);
    ORVANE_METHOD("NeighbourLeft", &Selectable::BaseNeighbourLeft, kOrvaneInstance, Selectable::kSlotNeighbourLeft);
    ORVANE_METHOD("NeighbourRight", &Selectable::BaseNeighbourRight, kOrvaneInstance, Selectable::kSlotNeighbourRight);
    ORVANE_METHOD("NeighbourUp", &Selectable::BaseNeighbourUp, kOrvaneInstance, Selectable::kSlotNeighbourUp);
    ORVANE_METHOD("NeighbourDown", &Selectable::BaseNeighbourDown, kOrvaneInstance, Selectable::kSlotNeighbourDown);

    ORVANE_METHOD("GetNavSettings", &Selectable::GetNavSettings, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetNavSettings", &Selectable::SetNavSettings, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetTransitionKind", &Selectable::GetTransitionKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetTransitionKind", &Selectable::SetTransitionKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetTintColors", &Selectable::GetTintColors, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetTintColors", &Selectable::SetTintColors, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetSwapSprites", &Selectable::GetSwapSprites, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSwapSprites", &Selectable::SetSwapSprites, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetStateTriggers", &Selectable::GetStateTriggers, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetStateTriggers", &Selectable::SetStateTriggers, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetStateGraphic", &Selectable::GetStateGraphic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetStateGraphic", &Selectable::SetStateGraphic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetInteractionAllowed", &Selectable::GetInteractionAllowed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetInteractionAllowed", &Selectable::SetInteractionAllowed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetVisualState", &Selectable::GetVisualState, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetImage", &Selectable::GetImage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetImage", &Selectable::SetImage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetAnimator", &Selectable::GetAnimator, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetRegistered", &Selectable::GetRegistered, kOrvaneStatic, kOrvaneNotVirtual);
    // Two overloads share this managed name and are bound to different C++ functions.
    ORVANE_METHOD("IsHeldDown", &Selectable::IsHeldDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsHeldDown", &Selectable::IsHeldDownObsolete, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PickInDirection", &Selectable::PickInDirection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeSelection", &Selectable::TakeSelection, kOrvaneInstance, kOrvaneNotVirtual);

    // The event handlers are registered as not virtual, so a derived class cannot override them
    // through a slot.
    ORVANE_METHOD("HandlePointerDown", &Selectable::HandlePointerDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerUp", &Selectable::HandlePointerUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerEnter", &Selectable::HandlePointerEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerExit", &Selectable::HandlePointerExit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleSelect", &Selectable::HandleSelect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDeselect", &Selectable::HandleDeselect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleMove", &Selectable::HandleMove, kOrvaneInstance, kOrvaneNotVirtual);

    // The lifecycle methods take over slots that the base class declares, which is how the base's
    // callbacks reach this class.
    ORVANE_METHOD("Awake", &Selectable::Awake, kOrvaneInstance, UiBehaviourBase::kSlotAwake);
    ORVANE_METHOD("OnEnable", &Selectable::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &Selectable::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnCanvasGroupChanged", &Selectable::OnCanvasGroupChanged, kOrvaneInstance, UiBehaviourBase::kSlotOnCanvasGroupChanged);
    ORVANE_METHOD("OnDidApplyAnimationProperties", &Selectable::OnDidApplyAnimationProperties, kOrvaneInstance,
        UiBehaviourBase::kSlotOnDidApplyAnimationProperties);
}
