#pragma once
// The calls of one event: those built from persistent listeners, those added at run time, and the
// list handed to the invocation loop (persistent first), rebuilt only after a change.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/events/ListenerCall.h"

namespace VorelEngine::Events
{
using CallList = System::Collections::Generic::List<ListenerCall*>;

struct ListenerCallList : OrvaneObject
{
    CallList* m_Persistent;
    CallList* m_Runtime;
    CallList* m_Executing;      // one list object for the life of the event
    bool m_NeedsRebuild;        // m_Executing differs from m_Persistent followed by m_Runtime

    void ctor();
    void AddPersistentCall(ListenerCall* call);
    void AddListener(ListenerCall* call);
    // Removes every run-time call that matches; persistent calls stay.
    void RemoveListener(OrvaneObject* target, System::Reflection::MethodInfo* method);
    void ClearPersistent();
    CallList* PrepareCalls();
};
}
