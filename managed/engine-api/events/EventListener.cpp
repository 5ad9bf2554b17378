#include "managed/engine-api/events/EventListener.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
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

template<class Listener, class Builder>
void DescribeListener(Builder& builder)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &Listener::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &Listener::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &Listener::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}
}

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
    ORVANE_INFLATED_FROM(GenericListener1, Scene);
    DescribeListener<SceneListener>(builder);
}
ORVANE_CLASS(SceneLoadedListener, "VorelEngine.Events", "EventListener`2", kCoreModule, System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(GenericListener2, Scene, LoadSceneMode);
    DescribeListener<SceneLoadedListener>(builder);
}
ORVANE_CLASS(SceneChangedListener, "VorelEngine.Events", "EventListener`2", kCoreModule, System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(GenericListener2, Scene, Scene);
    DescribeListener<SceneChangedListener>(builder);
}
