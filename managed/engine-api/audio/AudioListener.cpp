/*
 * Binds the listener component to the engine's extension property calls and registers it with the
 * managed runtime. The five property methods pass this as the owner to one file-level helper,
 * which holds the listener's signatures and the function pointers for them. Extension creation
 * takes another path: it works on the listener's own spatializer field.
 */
#include "managed/engine-api/audio/AudioListener.h"

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/audio/AudioClip.h"
#include "managed/engine-api/audio/AudioExtensionManager.h"
#include "managed/engine-api/audio/AudioExtensionProperties.h"
#include "managed/engine-api/audio/ListenerAudioExtension.h"

namespace
{
using VorelEngine::AudioListener;

// The helper picks entries by position: 0 count, 1 extension name, 2 property name, 3 value, 4
// clear. Swapping two entries would call an engine function through a pointer of the wrong type.
// Entries 1, 2 and 4 name the listener explicitly and take the property name by reference, which
// matches the pointer arguments the helper passes.
const char* const kExtensionPropertySignatures[5] = {
    "VorelEngine.AudioListener::GetNumExtensionProperties()",
    "VorelEngine.AudioListener::INTERNAL_CALL_ReadExtensionName(VorelEngine.AudioListener,System.Int32,VorelEngine.PropertyName&)",
    "VorelEngine.AudioListener::INTERNAL_CALL_ReadExtensionPropertyName(VorelEngine.AudioListener,System.Int32,VorelEngine.PropertyName&)",
    "VorelEngine.AudioListener::ReadExtensionPropertyValue(System.Int32)",
    "VorelEngine.AudioListener::INTERNAL_CALL_ClearExtensionProperties(VorelEngine.AudioListener,VorelEngine.PropertyName&)",
};
// Shared by all listeners, since it stores nothing per object; the owner comes with each call. It
// keeps a reference to the array above, which must therefore live as long as it does.
VorelEngine::AudioExtensionProperties s_ExtensionProperties(kExtensionPropertySignatures);
}

namespace VorelEngine
{
int32_t AudioListener::GetNumExtensionProperties() { return s_ExtensionProperties.GetNumExtensionProperties(this); }
PropertyName AudioListener::ReadExtensionName(int32_t index) { return s_ExtensionProperties.ReadExtensionName(this, index); }
PropertyName AudioListener::ReadExtensionPropertyName(int32_t index) { return s_ExtensionProperties.ReadExtensionPropertyName(this, index); }
float AudioListener::ReadExtensionPropertyValue(int32_t index) { return s_ExtensionProperties.ReadExtensionPropertyValue(this, index); }
void AudioListener::ClearExtensionProperties(PropertyName extensionName) { s_ExtensionProperties.ClearExtensionProperties(this, extensionName); }

ListenerAudioExtension* AudioListener::AddExtension(System::Type* extensionType)
{
    // The field is handed over along with the type, so an extension already made for this listener
    // can be found there instead of being made again.
    return AddExtensionOfType(spatializerExtension, extensionType);
}
}

ORVANE_CLASS(AudioListener, "VorelEngine", "AudioListener", kAudioModule, VorelEngine::Behaviour)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(spatializerExtension, kOrvaneFieldPrivate);
    ORVANE_METHOD("GetNumExtensionProperties", &AudioListener::GetNumExtensionProperties, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadExtensionName", &AudioListener::ReadExtensionName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadExtensionPropertyName", &AudioListener::ReadExtensionPropertyName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadExtensionPropertyValue", &AudioListener::ReadExtensionPropertyValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ClearExtensionProperties", &AudioListener::ClearExtensionProperties, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddExtension", &AudioListener::AddExtension, kOrvaneInstance, kOrvaneNotVirtual);
}
