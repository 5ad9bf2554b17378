/*
 * Holds the list of member toggles and turns the rest off when one turns on. Group and toggle call
 * each other: a toggle stores its new flag and calls OnMemberTurnedOn, which switches the others
 * through Toggle::SetOn, and each of those that was on asks AnyOn in turn. The caller's flag must
 * therefore already be true, or a group that does not permit none would put the others back on.
 */
#include "managed/ui-package/widgets/ToggleGroup.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/widgets/Toggle.h"

namespace VorelEngine::UI
{
namespace
{
OrvaneCoroutine OnMembersRoutine(ToggleGroup* group)
{
    // The count is read again on each resume, so a list that shrank between two steps is not
    // indexed past its end.
    for (int32_t i = 0; i < group->m_Members->get_Count(); ++i)
    {
        Toggle* member = group->m_Members->get_Item(i);
        if (member->GetOn())
            co_yield member;
    }
}
}

void ToggleGroup::ctor()
{
    m_PermitNone = false;
    m_Members = ToggleList::New();
    UiBehaviourBase::ctor();
}

void ToggleGroup::AddMember(Toggle* toggle)
{
    if (!m_Members->Contains(toggle))
        m_Members->Add(toggle);
}

// Removing a toggle that is not in the list changes nothing; Toggle::JoinGroup relies on this when
// a disabled toggle, already out, is enabled again.
void ToggleGroup::RemoveMember(Toggle* toggle)
{
    m_Members->Remove(toggle);
}

void ToggleGroup::RequireMember(Toggle* toggle)
{
    if (toggle != nullptr && m_Members->Contains(toggle))
        return;
    OrvaneString* message = System::String_Format2(OrvaneNewString("Toggle {0} is not a member of the toggle group {1}"), toggle, this);
    System::RaiseNew<System::ArgumentException>(OrvaneStringToUTF8(message).c_str());
}

void ToggleGroup::OnMemberTurnedOn(Toggle* toggle)
{
    // Raises before a flag is touched, so a toggle from outside the group cannot turn its members
    // off.
    RequireMember(toggle);
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
    {
        Toggle* member = m_Members->get_Item(i);
        // Members already off return at once from SetOn and raise no event.
        if (member != toggle)
            member->SetOn(false);
    }
}

bool ToggleGroup::AnyOn()
{
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
    {
        if (m_Members->get_Item(i)->GetOn())
            return true;
    }
    return false;
}

System::Collections::IEnumerator* ToggleGroup::OnMembers()
{
    return OnMembersRoutine(this);
}

void ToggleGroup::TurnAllOff()
{
    const bool permitNone = m_PermitNone;
    // Without this the last member that is on would put itself back on in SetOn. Listeners called
    // during the loop see the setting as true.
    m_PermitNone = true;
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
        m_Members->get_Item(i)->SetOn(false);
    m_PermitNone = permitNone;
}
}

using VorelEngine::UI::Toggle;
using VorelEngine::UI::ToggleGroup;

ORVANE_CLASS(ToggleGroup::ToggleList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, Toggle*);
    System::Collections::Generic::DescribeList<Toggle*>(builder);
}

ORVANE_CLASS(ToggleGroup, "VorelEngine.UI", "ToggleGroup", kUiModule, VorelEngine::UI::UiBehaviourBase)
{
    ORVANE_FIELD(m_PermitNone, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<ToggleGroup>(), "ToggleGroup");
    // Left out of serialization: toggles add themselves again as they are enabled.
    ORVANE_FIELD(m_Members, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &ToggleGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPermitNone", &ToggleGroup::GetPermitNone, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetPermitNone", &ToggleGroup::SetPermitNone, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddMember", &ToggleGroup::AddMember, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoveMember", &ToggleGroup::RemoveMember, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RequireMember", &ToggleGroup::RequireMember, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMemberTurnedOn", &ToggleGroup::OnMemberTurnedOn, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AnyOn", &ToggleGroup::AnyOn, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMembers", &ToggleGroup::OnMembers, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TurnAllOff", &ToggleGroup::TurnAllOff, kOrvaneInstance, kOrvaneNotVirtual);
}
