#pragma once
// Frees the engine records behind the platform notification wrappers.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::iOS
{
struct NotificationHelper : OrvaneObject
{
    // Each tolerates a zero record.
    static void DestroyLocal(void* target);
    static void DestroyRemote(void* target);
};
}
