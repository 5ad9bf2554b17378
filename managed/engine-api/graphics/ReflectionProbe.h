#pragma once
// Reflection probes as far as scripts follow them: two notifications the engine raises by name.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Cubemap;

// 0 a probe was added, 1 it is about to be removed.
enum ReflectionProbeEvent : int32_t
{
    ReflectionProbeEvent_ReflectionProbeAdded = 0,
    ReflectionProbeEvent_ReflectionProbeRemoved = 1,
};

struct ReflectionProbe : Behaviour
{
    using ProbeListener = System::Action2<ReflectionProbe*, ReflectionProbeEvent>;
    using DefaultListener = System::Action1<Cubemap*>;

    static ProbeListener* reflectionProbeChanged;  // may be null
    static DefaultListener* defaultReflectionSet;  // may be null

    static void CallReflectionProbeEvent(ReflectionProbe* probe, ReflectionProbeEvent probeEvent);
    static void CallSetDefaultReflection(Cubemap* defaultReflectionCubemap);
};
}
