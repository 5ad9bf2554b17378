/*
 * Registers the abstract listener extension with the class library and supplies the default
 * behaviour of its three overridable operations. Calls made through the header's methods go by
 * slot number and end in these defaults unless a subclass has put its own function in the slot.
 */
#include "managed/engine-api/audio/ListenerAudioExtension.h"

#include "managed/engine-api/audio/AudioClip.h"
#include "managed/engine-api/audio/AudioListener.h"

namespace
{
using VorelEngine::ListenerAudioExtension;
using VorelEngine::PropertyName;

// What the base class answers where a subclass does not override.
float BaseReadExtensionProperty(ListenerAudioExtension*, PropertyName) { return 0.0f; }
// The value is dropped, so reading it back from the base class still gives 0.
void BaseWriteExtensionProperty(ListenerAudioExtension*, PropertyName, float) {}
void BaseExtensionUpdate(ListenerAudioExtension*) {}
}

ORVANE_CLASS(ListenerAudioExtension, "VorelEngine", "ListenerAudioExtension", kAudioModule, VorelEngine::ScriptableObject)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract);
    ORVANE_FIELD(m_AudioListener, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &ListenerAudioExtension::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_audioListener", &ListenerAudioExtension::get_audioListener, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_audioListener", &ListenerAudioExtension::set_audioListener, kOrvaneInstance, kOrvaneNotVirtual);
    // The slot gets the base function, not the member of the same name: that member itself calls
    // through the slot and would call itself without end.
    ORVANE_METHOD("ReadExtensionProperty", &BaseReadExtensionProperty, kOrvaneInstance, ListenerAudioExtension::kSlotReadExtensionProperty);
    ORVANE_METHOD("WriteExtensionProperty", &BaseWriteExtensionProperty, kOrvaneInstance, ListenerAudioExtension::kSlotWriteExtensionProperty);
    ORVANE_METHOD("ExtensionUpdate", &BaseExtensionUpdate, kOrvaneInstance, ListenerAudioExtension::kSlotExtensionUpdate);
}
