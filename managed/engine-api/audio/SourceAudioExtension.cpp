/*
 * Sets up and tears down a source's plug-in extension and registers its class with do-nothing
 * defaults. An extension starts outside the manager's active list; Shutdown undoes its ties to the
 * manager and to the owning source.
 */
#include "managed/engine-api/audio/SourceAudioExtension.h"

#include "managed/engine-api/audio/AudioClip.h"
#include "managed/engine-api/audio/AudioExtensionManager.h"
#include "managed/engine-api/audio/AudioSource.h"

namespace
{
using VorelEngine::PropertyName;
using VorelEngine::SourceAudioExtension;

// What the base class answers where a subclass does not override.
float BaseReadExtensionProperty(SourceAudioExtension*, PropertyName) { return 0.0f; }
void BaseWriteExtensionProperty(SourceAudioExtension*, PropertyName, float) {}
// One function fills the Play, Stop and ExtensionUpdate slots, since all three take only the
// extension and return nothing.
void BaseOperation(SourceAudioExtension*) {}
}

namespace VorelEngine
{
void SourceAudioExtension::ctor()
{
    // A zero would read as the first position in the active list, so -1 has to be set explicitly.
    m_UpdateIndex = -1;
    ScriptableObject::ctor();
}

void SourceAudioExtension::Shutdown()
{
    // Dispatched to the subclass while the owner and the list entry are still in place.
    Stop();
    // Comes before the owner test, so an extension without an owner leaves the list as well.
    AudioExtensionManager::RemoveExtensionFromManager(this);
    AudioSource* owner = m_AudioSource;
    if (owner == nullptr)
        return;
    // Each field is cleared only if it holds this very extension; another one in the field is
    // kept.
    if (Object::op_Equality(owner->spatializerExtension, this))
        owner->spatializerExtension = nullptr;
    if (Object::op_Equality(owner->ambisonicExtension, this))
        owner->ambisonicExtension = nullptr;
}
}

ORVANE_CLASS(SourceAudioExtension, "VorelEngine", "SourceAudioExtension", kAudioModule, VorelEngine::ScriptableObject)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract);
    ORVANE_FIELD(m_AudioSource, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_UpdateIndex, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &SourceAudioExtension::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_audioSource", &SourceAudioExtension::get_audioSource, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_audioSource", &SourceAudioExtension::set_audioSource, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadExtensionProperty", &BaseReadExtensionProperty, kOrvaneInstance, SourceAudioExtension::kSlotReadExtensionProperty);
    ORVANE_METHOD("WriteExtensionProperty", &BaseWriteExtensionProperty, kOrvaneInstance, SourceAudioExtension::kSlotWriteExtensionProperty);
    ORVANE_METHOD("Play", &BaseOperation, kOrvaneInstance, SourceAudioExtension::kSlotPlay);
    ORVANE_METHOD("Stop", &BaseOperation, kOrvaneInstance, SourceAudioExtension::kSlotStop);
    ORVANE_METHOD("ExtensionUpdate", &BaseOperation, kOrvaneInstance, SourceAudioExtension::kSlotExtensionUpdate);
    ORVANE_METHOD("Shutdown", &SourceAudioExtension::Shutdown, kOrvaneInstance, kOrvaneNotVirtual);
}
