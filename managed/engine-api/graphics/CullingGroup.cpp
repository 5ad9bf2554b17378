/*
 * Connects the managed culling group to the engine in both directions. Disposal and finalization
 * go down through internal calls, while state changes come up through SendEvents, which unpacks
 * the engine's records and invokes the delegate. The two paths share m_Ptr: Dispose clears it, and
 * Finalize takes a value still there as a sign that Dispose never completed.
 */
#include "managed/engine-api/graphics/CullingGroup.h"

#include <cstring>

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::CullingGroup;
using VorelEngine::CullingGroupEvent;

// Each slot starts null and is passed to OrvaneInternalCall with the managed signature that
// identifies the engine function.
void (*s_DisposeInternal)(CullingGroup*) = nullptr;
void (*s_FinalizerFailure)(CullingGroup*) = nullptr;
}

namespace VorelEngine
{
void CullingGroup::Dispose()
{
    DisposeInternal();
    // Cleared only after the internal call, because the engine reads the pointer from this object.
    // If the call raises, this line is not reached.
    m_Ptr = nullptr;
}

void CullingGroup::Finalize()
{
    if (m_Ptr != nullptr)
        FinalizerFailure();
}

void CullingGroup::DisposeInternal() { OrvaneInternalCall(s_DisposeInternal, "VorelEngine.CullingGroup::DisposeInternal()")(this); }
void CullingGroup::FinalizerFailure() { OrvaneInternalCall(s_FinalizerFailure, "VorelEngine.CullingGroup::FinalizerFailure()")(this); }

// A null group raises even when count is zero. With no listener or a count below one it returns
// before touching eventsPtr.
void CullingGroup::SendEvents(CullingGroup* culling, void* eventsPtr, int32_t count)
{
    if (culling == nullptr)
        OrvaneRaiseNullReference();
    if (culling->m_OnStateChanged == nullptr || count < 1)
        return;
    const unsigned char* records = static_cast<const unsigned char*>(eventsPtr);
    for (int32_t index = 0; index < count; ++index)
    {
        // Read again each time: a handler may replace or clear it.
        StateChanged* handler = culling->m_OnStateChanged;
        // If the handler clears the field during the first of three events, the second pass raises
        // here and the last two events are not delivered.
        if (handler == nullptr)
            OrvaneRaiseNullReference();
        CullingGroupEvent sphere;
        // The buffer arrives untyped, so each record is copied into a local. Records are 8 bytes,
        // which puts index 2 at byte 16.
        std::memcpy(&sphere, records + sizeof(CullingGroupEvent) * index, sizeof(sphere));
        handler->Invoke(sphere);
    }
}
}

ORVANE_CLASS(CullingGroupEvent, "VorelEngine", "CullingGroupEvent", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Index, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PrevState, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ThisState, kOrvaneFieldPrivate);
}

ORVANE_CLASS(CullingGroup::StateChanged, "", "StateChanged", kCoreModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(CullingGroup);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &CullingGroup::StateChanged::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &CullingGroup::StateChanged::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &CullingGroup::StateChanged::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(CullingGroup, "VorelEngine", "CullingGroup", kCoreModule, System::Object)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OnStateChanged, kOrvaneFieldPrivate);
    ORVANE_METHOD("Dispose", &CullingGroup::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the finalizer's virtual slot, unlike the other methods, which are registered as not
    // virtual.
    ORVANE_METHOD("Finalize", &CullingGroup::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("DisposeInternal", &CullingGroup::DisposeInternal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("FinalizerFailure", &CullingGroup::FinalizerFailure, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SendEvents", &CullingGroup::SendEvents, kOrvaneStatic, kOrvaneNotVirtual);
}
