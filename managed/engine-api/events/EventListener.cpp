/*
 * Registers the listener delegates of the scene notifications, together with the open one- and
 * two-argument definitions. The definitions are only marked as generic and sealed; the closed
 * instances get their members, and their link back to the definition, from
 * DescribeListenerDelegate. The aliases keep commas in template arguments out of the registration
 * macro.
 */
#include "managed/engine-api/events/EventListener.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/events/EventRegistration.h"
#include "managed/engine-api/scenes/Scene.h"

namespace
{
using VorelEngine::Events::EventListener;
using VorelEngine::SceneManagement::LoadSceneMode;
using VorelEngine::SceneManagement::Scene;
using T0 = OrvaneGenericParameter<0>;
using T1 = OrvaneGenericParameter<1>;
using GenericListener1 = EventListener<T0>;
using GenericListener2 = EventListener<T0, T1>;
using SceneListener = EventListener<Scene>;
using SceneLoadedListener = EventListener<Scene, LoadSceneMode>;
using SceneChangedListener = EventListener<Scene, Scene>;
}

// Every one-argument instance names this class as its definition, including those registered with
// the events, so register it exactly once.
ORVANE_CLASS(GenericListener1, "VorelEngine.Events", "EventListener`1", kCoreModule, System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}
ORVANE_CLASS(GenericListener2, "VorelEngine.Events", "EventListener`2", kCoreModule, System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}
ORVANE_CLASS(SceneListener, "VorelEngine.Events", "EventListener`1", kCoreModule, System::MulticastDelegate)
{
    VorelEngine::Events::DescribeListenerDelegate<Scene>(builder);
}
// The number after the backtick counts the type arguments, two here.
ORVANE_CLASS(SceneLoadedListener, "VorelEngine.Events", "EventListener`2", kCoreModule, System::MulticastDelegate)
{
    VorelEngine::Events::DescribeListenerDelegate<Scene, LoadSceneMode>(builder);
}
ORVANE_CLASS(SceneChangedListener, "VorelEngine.Events", "EventListener`2", kCoreModule, System::MulticastDelegate)
{
    VorelEngine::Events::DescribeListenerDelegate<Scene, Scene>(builder);
}
