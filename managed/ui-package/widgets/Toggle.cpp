/*
 * Keeps an on/off flag, its check graphic and its group in step. Clicks and submits go through
 * Flip to SetOn, where the flag is stored, the group may force it back on or turn other members
 * off, the graphic is faded and listeners are told, in that order. Membership follows enabling:
 * JoinGroup puts a live toggle on its group's list and OnDisable takes it off, while the group
 * field stays. The registrations at the end describe the classes to the managed runtime by name.
 */
#include "managed/ui-package/widgets/Toggle.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiPointerClickReceiver.h"
#include "managed/ui-package/events/receivers/IUiSubmitReceiver.h"
#include "managed/ui-package/rendering/UiGraphic.h"
#include "managed/ui-package/widgets/InertRebuildTarget.h"
#include "managed/ui-package/widgets/ToggleGroup.h"

namespace VorelEngine::UI
{
namespace
{
constexpr float kCheckFadeSeconds = 0.1f;
}

void Toggle::ctor()
{
    m_CheckFade = CheckFade;
    m_ValueChanged = OrvaneNew<UiToggleEvent>();
    m_ValueChanged->ctor();
    Selectable::ctor();
}

void Toggle::SetOn(bool value, bool notify)
{
    // An equal flag ends here, which also stops the calls back and forth between a toggle and its
    // group.
    if (m_On == value)
        return;
    // Stored before the group is asked, because AnyOn reads this toggle's flag too. When turning
    // on, this lets the other members go off, since AnyOn then finds this one.
    m_On = value;
    if (Object::op_Inequality(m_ExclusiveGroup, nullptr) && IsLive())
    {
        // Turning off the last member that is on, in a group that does not permit none, puts the
        // flag back to true.
        if (m_On || (!m_ExclusiveGroup->AnyOn() && !m_ExclusiveGroup->m_PermitNone))
        {
            m_On = true;
            m_ExclusiveGroup->OnMemberTurnedOn(this);
        }
    }
    ShowCheck(m_CheckFade == CheckSnap);
    if (!notify)
        return;
    UISystemProfilerApi::AddMarker(OrvaneNewString("Toggle.value"), this);
    // Sends m_On rather than value: a refused SetOn(false) reports true.
    m_ValueChanged->Invoke(m_On);
}

void Toggle::SetExclusiveGroup(ToggleGroup* group)
{
    JoinGroup(group, true);
    ShowCheck(true);
}

void Toggle::ShowCheck(bool instant)
{
    if (Object::op_Equality(m_CheckGraphic, nullptr))
        return;
    m_CheckGraphic->FadeAlphaTo(m_On ? 1.0f : 0.0f, instant ? 0.0f : kCheckFadeSeconds, true);
}

void Toggle::Flip()
{
    if (!IsLive() || !CanInteract())
        return;
    SetOn(!m_On, true);
}

// With storeField false only the membership changes: OnDisable passes null to leave the list,
// while m_ExclusiveGroup remembers where OnEnable has to return.
void Toggle::JoinGroup(ToggleGroup* group, bool storeField)
{
    // Read before the field is overwritten, for the comparison with the new group below.
    ToggleGroup* old = m_ExclusiveGroup;
    if (Object::op_Inequality(old, nullptr))
        old->RemoveMember(this);
    if (storeField)
        m_ExclusiveGroup = group;
    if (group == nullptr || !Object::op_Inequality(group, nullptr) || !IsLive())
        return;
    group->AddMember(this);
    // A toggle that returns to the same group turns nobody off, even when it is on; only a change
    // of group does.
    if (Object::op_Inequality(group, old) && m_On)
        group->OnMemberTurnedOn(this);
}

void Toggle::HandlePointerClick(UiPointerEventData* eventData)
{
    if (eventData->m_Button != LeftButton)
        return;
    Flip();
}

void Toggle::HandleSubmit(UiEventData*)
{
    Flip();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    JoinGroup(m_ExclusiveGroup, false);
    ShowCheck(true);
}

void Toggle::OnDisable()
{
    JoinGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::OnDidApplyAnimationProperties()
{
    if (Object::op_Inequality(m_CheckGraphic, nullptr))
    {
        // An animation may have written m_On without the effects of SetOn, so the alpha of the
        // check tells which state was shown until now.
        const bool shown = !Mathf::Approximately(m_CheckGraphic->GetUiRenderer()->GetColor().a, 0.0f);
        if (m_On != shown)
        {
            // Steps back to the shown state so that SetOn sees a change. With m_On true and alpha
            // 0, m_On becomes false and SetOn(true, true) then applies the group rule, the fade
            // and the event.
            m_On = shown;
            SetOn(!shown, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}
}

using VorelEngine::UI::Toggle;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiToggleEvent;

ORVANE_CLASS(VorelEngine::UI::UiCheckTransition, "VorelEngine.UI", "UiCheckTransition", kUiModule, System::Enum) {}

ORVANE_CLASS(UiToggleEvent, "VorelEngine.UI", "UiToggleEvent", kUiModule, VorelEngine::Events::VorelEvent<bool>)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

ORVANE_CLASS(Toggle, "VorelEngine.UI", "Toggle", kUiModule, VorelEngine::UI::Selectable)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerClickReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiSubmitReceiver);
    ORVANE_FIELD(m_CheckFade, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CheckGraphic, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ExclusiveGroup, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ValueChanged, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_On, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<Toggle>(), "Toggle");
    ORVANE_METHOD(".ctor", &Toggle::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetOn", &Toggle::GetOn, kOrvaneInstance, kOrvaneNotVirtual);
    // SetOn is overloaded, so the casts pick which of the two each entry takes.
    ORVANE_METHOD("SetOn", static_cast<void (Toggle::*)(bool)>(&Toggle::SetOn), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetOn", static_cast<void (Toggle::*)(bool, bool)>(&Toggle::SetOn), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetExclusiveGroup", &Toggle::GetExclusiveGroup, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetExclusiveGroup", &Toggle::SetExclusiveGroup, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetValueChanged", &Toggle::GetValueChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetValueChanged", &Toggle::SetValueChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ShowCheck", &Toggle::ShowCheck, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Flip", &Toggle::Flip, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("JoinGroup", &Toggle::JoinGroup, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerClick", &Toggle::HandlePointerClick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleSubmit", &Toggle::HandleSubmit, kOrvaneInstance, kOrvaneNotVirtual);
    VorelEngine::UI::InertRebuildTarget::Describe(builder);
    // These entries name base-class slots, so virtual calls through those slots reach the Toggle
    // versions.
    ORVANE_METHOD("OnEnable", &Toggle::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &Toggle::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("Start", &Toggle::Start, kOrvaneInstance, UiBehaviourBase::kSlotStart);
    ORVANE_METHOD("OnDidApplyAnimationProperties", &Toggle::OnDidApplyAnimationProperties, kOrvaneInstance,
        UiBehaviourBase::kSlotOnDidApplyAnimationProperties);
}
