/*
 * Keeps an event's persistent and run-time calls in two source lists and merges them on demand
 * into a third for invocation. Each change to a source list only raises m_NeedsRebuild; the merge
 * waits for the next PrepareCalls, so several changes in a row cost one rebuild. The registrations
 * at the end expose the class and its list type to the managed runtime.
 */
#include "managed/engine-api/events/ListenerCallList.h"

#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine::Events
{
void ListenerCallList::ctor()
{
    m_Persistent = CallList::New();
    m_Runtime = CallList::New();
    m_Executing = CallList::New();
    m_NeedsRebuild = true;
}

void ListenerCallList::AddPersistentCall(ListenerCall* call)
{
    m_Persistent->Add(call);
    m_NeedsRebuild = true;
}

void ListenerCallList::AddListener(ListenerCall* call)
{
    m_Runtime->Add(call);
    m_NeedsRebuild = true;
}

// Every match is found before anything is removed, so a call that raises leaves the list whole.
void ListenerCallList::RemoveListener(OrvaneObject* target, System::Reflection::MethodInfo* method)
{
    const int32_t count = m_Runtime->get_Count();
    // One flag per position, so Matches runs once per call and the compaction below works from
    // fixed answers.
    std::vector<bool> matched(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        matched[static_cast<size_t>(i)] = m_Runtime->get_Item(i)->Matches(target, method);
    // Survivors slide down in order, and kept never passes i, so no unread entry is overwritten.
    // With A, B, C, D where B and D match, the list becomes A, C, C, D with kept at 2, and
    // trimming leaves A, C.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!matched[static_cast<size_t>(i)])
            m_Runtime->set_Item(kept++, m_Runtime->get_Item(i));
    }
    // Trimming from the end shifts no other element.
    while (m_Runtime->get_Count() > kept)
        m_Runtime->RemoveAt(m_Runtime->get_Count() - 1);
    // Set even when nothing matched, which costs one extra merge and changes no result.
    m_NeedsRebuild = true;
}

void ListenerCallList::ClearPersistent()
{
    m_Persistent->Clear();
    m_NeedsRebuild = true;
}

CallList* ListenerCallList::PrepareCalls()
{
    if (m_NeedsRebuild)
    {
        // The same list object is refilled, so a reference returned earlier shows the new contents
        // as well.
        m_Executing->Clear();
        for (int32_t i = 0; i < m_Persistent->get_Count(); ++i)
            m_Executing->Add(m_Persistent->get_Item(i));
        for (int32_t i = 0; i < m_Runtime->get_Count(); ++i)
            m_Executing->Add(m_Runtime->get_Item(i));
        // Lowered only after both copies finish; if one raises, the next call starts the merge
        // again from an empty list.
        m_NeedsRebuild = false;
    }
    return m_Executing;
}
}

// The three list fields have this type, so it is registered under the class library's own List`1
// name.
ORVANE_CLASS(VorelEngine::Events::CallList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, VorelEngine::Events::ListenerCall*);
    System::Collections::Generic::DescribeList<VorelEngine::Events::ListenerCall*>(builder);
}

ORVANE_CLASS(VorelEngine::Events::ListenerCallList, "VorelEngine.Events", "ListenerCallList", kCoreModule, System::Object)
{
    using VorelEngine::Events::ListenerCallList;
    ORVANE_FIELD(m_Persistent, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_FIELD(m_Runtime, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_FIELD(m_Executing, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_FIELD(m_NeedsRebuild, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &ListenerCallList::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddPersistentCall", &ListenerCallList::AddPersistentCall, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddListener", &ListenerCallList::AddListener, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoveListener", &ListenerCallList::RemoveListener, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ClearPersistent", &ListenerCallList::ClearPersistent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PrepareCalls", &ListenerCallList::PrepareCalls, kOrvaneInstance, kOrvaneNotVirtual);
}
