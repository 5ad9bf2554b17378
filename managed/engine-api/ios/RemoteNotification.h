#pragma once
// The managed wrapper of a received remote notification; it owns the engine record and frees it
// when finalized.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::iOS
{
struct RemoteNotification : OrvaneObject
{
    void* notificationWrapper;  // the engine record; may be zero

    void Finalize();
};
}
