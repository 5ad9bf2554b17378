#pragma once
// The managed wrapper of a platform local notification; it owns the engine record and frees it
// when finalized.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::iOS
{
struct LocalNotification : OrvaneObject
{
    void* notificationWrapper;  // the engine record; may be zero

    // Ticks (100 ns since 0001-01-01) of 2001-01-01 00:00:00 UTC, where platform dates count from.
    static int64_t m_NSReferenceDateTicks;

    void Finalize();
};
}
