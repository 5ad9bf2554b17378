#include "managed/engine-api/EngineObjects.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace
{
constexpr const char* kCoreModule = "VorelEngine.CoreModule.dll";
}

ORVANE_CLASS(VorelEngine::Object, "VorelEngine", "Object", kCoreModule, System::Object)
{
    ORVANE_FIELD(m_CachedPtr, kOrvaneFieldPrivate);
}
ORVANE_CLASS(VorelEngine::GameObject, "VorelEngine", "GameObject", kCoreModule, VorelEngine::Object) {}
ORVANE_CLASS(VorelEngine::Component, "VorelEngine", "Component", kCoreModule, VorelEngine::Object) {}
ORVANE_CLASS(VorelEngine::Transform, "VorelEngine", "Transform", kCoreModule, VorelEngine::Component) {}
ORVANE_CLASS(VorelEngine::Behaviour, "VorelEngine", "Behaviour", kCoreModule, VorelEngine::Component) {}
ORVANE_CLASS(VorelEngine::MonoBehaviour, "VorelEngine", "MonoBehaviour", kCoreModule, VorelEngine::Behaviour) {}
ORVANE_CLASS(VorelEngine::ScriptableObject, "VorelEngine", "ScriptableObject", kCoreModule, VorelEngine::Object) {}
