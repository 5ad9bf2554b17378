#pragma once
// The audio listener component, with the spatializer extension made for it.
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct ListenerAudioExtension;

struct AudioListener : Behaviour
{
    ListenerAudioExtension* spatializerExtension;  // may be null

    // The plug-in properties the engine collected for the listener.
    int32_t GetNumExtensionProperties();
    PropertyName ReadExtensionName(int32_t index);
    PropertyName ReadExtensionPropertyName(int32_t index);
    float ReadExtensionPropertyValue(int32_t index);
    void ClearExtensionProperties(PropertyName extensionName);

    // The extension of that class, made once; null when the class makes no listener extension.
    ListenerAudioExtension* AddExtension(System::Type* extensionType);
};
}
