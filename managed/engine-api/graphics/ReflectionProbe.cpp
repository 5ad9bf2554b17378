/*
 * Passes two engine events on to script listeners: a probe coming or going, and a new default
 * reflection cubemap. Each Call method reads its static delegate field and, when one is set,
 * invokes it with the arguments unchanged. The registrations below describe the same types to the
 * managed runtime, with the two listener types entered as filled-in forms of the generic Action
 * delegates.
 */
#include "managed/engine-api/graphics/ReflectionProbe.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/textures/Cubemap.h"

namespace VorelEngine
{
ReflectionProbe::ProbeListener* ReflectionProbe::reflectionProbeChanged = nullptr;
ReflectionProbe::DefaultListener* ReflectionProbe::defaultReflectionSet = nullptr;

void ReflectionProbe::CallReflectionProbeEvent(ReflectionProbe* probe, ReflectionProbeEvent probeEvent)
{
    // Read once into a local, so the delegate tested is the one invoked even if a listener clears
    // the field meanwhile. With no listener the event is dropped, not queued. Nothing is caught
    // here: an exception from a listener goes on to the caller.
    if (ProbeListener* listeners = reflectionProbeChanged)
        listeners->Invoke(probe, probeEvent);
}

void ReflectionProbe::CallSetDefaultReflection(Cubemap* defaultReflectionCubemap)
{
    if (DefaultListener* listeners = defaultReflectionSet)
        listeners->Invoke(defaultReflectionCubemap);
}
}

using VorelEngine::Cubemap;
using VorelEngine::ReflectionProbe;
using VorelEngine::ReflectionProbeEvent;

ORVANE_CLASS(ReflectionProbeEvent, "VorelEngine", "ReflectionProbeEvent", kCoreModule, System::Enum) {}

ORVANE_CLASS(ReflectionProbe::ProbeListener, "System", "Action`2", "mscorlib.dll", System::MulticastDelegate)
{
    // The arguments fill the generic parameters by position, 0 with the probe and 1 with the
    // event, so their order has to agree with the ProbeListener alias.
    ORVANE_INFLATED_FROM(System::Action2<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>, ReflectionProbe*, ReflectionProbeEvent);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &ReflectionProbe::ProbeListener::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ReflectionProbe::DefaultListener, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Action1<OrvaneGenericParameter<0>>, Cubemap*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &ReflectionProbe::DefaultListener::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ReflectionProbe, "VorelEngine", "ReflectionProbe", kCoreModule, VorelEngine::Behaviour)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(reflectionProbeChanged, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(defaultReflectionSet, kOrvaneFieldPrivate);
    ORVANE_METHOD("CallReflectionProbeEvent", &ReflectionProbe::CallReflectionProbeEvent, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CallSetDefaultReflection", &ReflectionProbe::CallSetDefaultReflection, kOrvaneStatic, kOrvaneNotVirtual);
}
