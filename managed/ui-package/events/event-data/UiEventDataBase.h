#pragma once
// The root of the UI event records: only whether a receiver has used the event. Records are
// long-lived and reused, so senders clear the flag before each use.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::UI
{
struct UiEventDataBase : OrvaneObject
{
    enum : int32_t
    {
        kSlotClearConsumed = OrvaneObject::kVirtualSlotCount,
        kSlotConsume,
        kSlotIsConsumed,
        kVirtualSlotCount
    };

    bool m_Consumed;    // a receiver has used the event

    void ctor() {}

    void ClearConsumed() { OrvaneCallVirtual<void>(this, kSlotClearConsumed); }
    void Consume() { OrvaneCallVirtual<void>(this, kSlotConsume); }
    bool IsConsumed() { return OrvaneCallVirtual<bool>(this, kSlotIsConsumed); }

    void BaseClearConsumed() { m_Consumed = false; }
    void BaseConsume() { m_Consumed = true; }
    bool BaseIsConsumed() { return m_Consumed; }
};
}
