#include "Runtime/BaseClasses/EngineRegistration.h"

#include "Runtime/BaseClasses/ModuleRegistry.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const ComponentDependency kDependencies[] = {
    { &AudioListener::s_TypeRecord, &Transform::s_TypeRecord },
    { &AudioSource::s_TypeRecord, &Transform::s_TypeRecord },
};

const ModuleSpec kAudioModuleSpec = { "Audio", kDependencies, sizeof(kDependencies) / sizeof(kDependencies[0]) };
}

void RegisterModule_Audio()
{
    GetModuleRegistry().AddModule(kAudioModuleSpec, nullptr, nullptr);
}
