#include "managed/engine-api/scenes/Scene.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine::SceneManagement
{
bool Scene::Equals(OrvaneObject* other) const
{
    if (other == nullptr || other->klass != OrvaneClassOf<Scene>())
        return false;
    return OrvaneUnboxValue<Scene>(other).m_Handle == m_Handle;
}
}

ORVANE_CLASS(VorelEngine::SceneManagement::LoadSceneMode, "VorelEngine.SceneManagement", "LoadSceneMode", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::SceneManagement::Scene, "VorelEngine.SceneManagement", "Scene", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_handle", &VorelEngine::SceneManagement::Scene::get_handle, kOrvaneInstance, kOrvaneNotVirtual);
}
