#pragma once
// Makes its enabled member toggles mutually exclusive; unless it permits none, the last toggle
// that is on cannot be turned off.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace System::Collections
{
struct IEnumerator;
}

namespace VorelEngine::UI
{
struct Toggle;

struct ToggleGroup : UiBehaviourBase
{
    using ToggleList = System::Collections::Generic::List<Toggle*>;

    bool m_PermitNone;          // stored; all members may be off
    ToggleList* m_Members;      // the enabled toggles that joined, in joining order

    void ctor();

    bool GetPermitNone() { return m_PermitNone; }
    void SetPermitNone(bool value) { m_PermitNone = value; }

    void AddMember(Toggle* toggle);
    void RemoveMember(Toggle* toggle);
    // Raises an argument error when the toggle is null or not a member.
    void RequireMember(Toggle* toggle);
    // Turns every other member off, each raising its own event.
    void OnMemberTurnedOn(Toggle* toggle);
    bool AnyOn();
    // The members that are on, in member order, read as the walk goes.
    System::Collections::IEnumerator* OnMembers();
    // Turns every member off even when the group does not permit none.
    void TurnAllOff();
};
}
