/*
 * Finds, creates and drives the audio plug-in extensions of sources and the listener. An owner
 * without an extension is matched against the registered definitions; the first class that yields
 * an extension is bound to the owner, and a spatializer extension also receives the properties
 * gathered on that owner. Playing puts a source extension in the active list, and Update runs that
 * list and drops extensions whose source no longer plays. The state is static and is set up by the
 * static constructor, so methods that use it first call EnsureStatics or
 * RegisterBuiltinDefinitions.
 */
#include "managed/engine-api/audio/AudioExtensionManager.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/audio/AudioExtensionDescriptor.h"
#include "managed/engine-api/audio/AudioListener.h"
#include "managed/engine-api/audio/AudioSettings.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/audio/ListenerAudioExtension.h"
#include "managed/engine-api/audio/SourceAudioExtension.h"

namespace
{
using namespace VorelEngine;
using System::Collections::Generic::List;
using T0 = OrvaneGenericParameter<0>;

OrvaneObject* (*s_GetAudioListener)() = nullptr;

// Native code reads the static members directly, and the lists are null until cctor has run. This
// forces the constructor to run first, so it must come before the first use of a list in an entry
// point.
void EnsureStatics() { OrvaneEnsureClassInitialized(OrvaneClassOf<AudioExtensionManager>()); }

// Both plug-in names are read from AudioSettings at each call and not kept, so an entry is
// compared with the name configured at that moment.
PropertyName SpatializerPluginName() { return PropertyName::FromString(AudioSettings::GetSpatializerPluginName()); }
PropertyName AmbisonicDecoderPluginName() { return PropertyName::FromString(AudioSettings::GetAmbisonicDecoderPluginName()); }

template<class Definition>
AudioExtensionDescriptor* DescriptorOf(Definition* entry)
{
    // A matching entry must carry a descriptor; one without it raises NullReferenceException and
    // ends the search instead of being passed over.
    if (entry == nullptr || entry->definition == nullptr)
        OrvaneRaiseNullReference();
    return entry->definition;
}

// The first entry that matches and whose class makes an extension on the owner: `matches` reads the
// entry's plug-in name, `add` creates the extension by type (null when it cannot), and `adopt`
// binds what was made to its owner. Changing the list meanwhile raises InvalidOperationException.
template<class Definition, class Extension, class Matches, class Add, class Adopt>
Extension* FirstServedExtension(List<Definition*>* entries, Matches matches, Add add, Adopt adopt)
{
    for (Definition* entry : *entries)
    {
        if (entry == nullptr)
            OrvaneRaiseNullReference();
        if (!matches(*entry))
            continue;
        // The type may be null when the descriptor's class can't be found. The `add` step then has
        // to give null, and the search goes on with the next entry, so one unusable definition
        // doesn't block a later one with the same plug-in name.
        Extension* extension = add(DescriptorOf(entry)->GetExtensionType());
        if (Object::op_Equality(extension, nullptr))
            continue;
        // Asking the descriptor again costs no second look-up, since a resolved type is kept
        // there.
        adopt(extension, DescriptorOf(entry)->GetExtensionType());
        return extension;
    }
    return nullptr;
}

// Hands the owner's properties collected for this extension to it, reading the count afresh each
// time since a write may change what was collected, and then clears them.
template<class Extension, class Owner>
void TransferProperties(Extension* extension, Owner* owner, PropertyName& storedName, OrvaneString* extensionName)
{
    // An id of 0 marks a name that has not been set. The caller passes a static by reference, so
    // the id computed here is kept for later transfers.
    if (storedName.id == 0)
        storedName = PropertyName::FromString(extensionName);
    for (int32_t index = 0;; ++index)
    {
        // The end test comes before the read, so an owner with no properties goes straight to the
        // clearing. With two properties, the first for another extension and the second for this
        // one, index 0 is skipped, index 1 is written, and index 2 reaches the count and ends the
        // loop.
        if (index >= owner->GetNumExtensionProperties())
        {
            // Clearing waits until the walk is over, because removing entries earlier would shift
            // the indices still to be read. Properties stored under other extension names stay
            // with the owner.
            owner->ClearExtensionProperties(storedName);
            return;
        }
        if (owner->ReadExtensionName(index) != storedName)
            continue;
        const PropertyName propertyName = owner->ReadExtensionPropertyName(index);
        extension->WriteExtensionProperty(propertyName, owner->ReadExtensionPropertyValue(index));
    }
}

// Hands its argument back so that a check can sit inside an expression:
// NotNull(NotNull(extension)->m_AudioSource) raises for a null extension before the field is read,
// and again for a missing source.
template<class Owner>
Owner* NotNull(Owner* owner)
{
    if (owner == nullptr)
        OrvaneRaiseNullReference();
    return owner;
}

// The source is tested first because the two calls after it need one. An extension without a
// source, or with a disabled one, counts as not playing, so Update stops and drops it.
bool IsPlaying(SourceAudioExtension* extension)
{
    AudioSource* source = extension->m_AudioSource;
    return Object::op_Implicit(source) && source->get_enabled() && source->get_isPlaying();
}
}

namespace VorelEngine
{
List<AudioSpatializerExtensionDefinition*>* AudioExtensionManager::m_ListenerSpatializerExtensionDefinitions = nullptr;
List<AudioSpatializerExtensionDefinition*>* AudioExtensionManager::m_SourceSpatializerExtensionDefinitions = nullptr;
List<AudioAmbisonicExtensionDefinition*>* AudioExtensionManager::m_SourceAmbisonicDecoderExtensionDefinitions = nullptr;
List<SourceAudioExtension*>* AudioExtensionManager::m_SourceExtensionsToUpdate = nullptr;
int32_t AudioExtensionManager::m_NextStopIndex = 0;
bool AudioExtensionManager::m_BuiltinDefinitionsRegistered = false;
PropertyName AudioExtensionManager::m_SpatializerName {};
PropertyName AudioExtensionManager::m_SpatializerExtensionName {};
PropertyName AudioExtensionManager::m_ListenerSpatializerExtensionName {};

// Creates the four lists and puts the other statics in their starting state. Definitions and
// active extensions can be added only after this has run.
void AudioExtensionManager::cctor()
{
    m_ListenerSpatializerExtensionDefinitions = List<AudioSpatializerExtensionDefinition*>::New();
    m_SourceSpatializerExtensionDefinitions = List<AudioSpatializerExtensionDefinition*>::New();
    m_SourceAmbisonicDecoderExtensionDefinitions = List<AudioAmbisonicExtensionDefinition*>::New();
    m_SourceExtensionsToUpdate = List<SourceAudioExtension*>::New();
    m_NextStopIndex = 0;
    m_BuiltinDefinitionsRegistered = false;
    m_SpatializerName = PropertyName {};
    m_SpatializerExtensionName = PropertyName {};
    m_ListenerSpatializerExtensionName = PropertyName {};
}

OrvaneObject* AudioExtensionManager::GetAudioListener()
{
    return OrvaneInternalCall(s_GetAudioListener, "VorelEngine.AudioExtensionManager::GetAudioListener()")();
}

// This system has no built-in extensions: the plug-in names are read, and nothing is registered.
void AudioExtensionManager::RegisterBuiltinDefinitions()
{
    // This comes before the early return, so callers can rely on the lists existing after any
    // call, not just the first.
    EnsureStatics();
    if (m_BuiltinDefinitionsRegistered)
        return;
    AudioSettings::GetSpatializerPluginName();
    AudioSettings::GetAmbisonicDecoderPluginName();
    m_BuiltinDefinitionsRegistered = true;
}

SourceAudioExtension* AudioExtensionManager::AddSpatializerExtension(AudioSource* source)
{
    NotNull(source);
    // The spatialize flag is tested before the existing extension, so a source with spatialization
    // off gets null even when it still holds an extension from earlier.
    if (!source->get_spatializeInternal())
        return nullptr;
    // A source keeps its extension between plays, so a repeated call returns the same object and
    // doesn't transfer properties again.
    if (Object::op_Inequality(source->spatializerExtension, nullptr))
        return source->spatializerExtension;
    RegisterBuiltinDefinitions();
    return FirstServedExtension<AudioSpatializerExtensionDefinition, SourceAudioExtension>(
        m_SourceSpatializerExtensionDefinitions,
        [](AudioSpatializerExtensionDefinition& entry) { return entry.spatializerName == SpatializerPluginName(); },
        [source](System::Type* type) { return source->AddSpatializerExtension(type); },
        [source](SourceAudioExtension* extension, System::Type* type) {
            // The order matters: WriteExtensionProperties finds the owner through the extension's
            // m_AudioSource and raises NullReferenceException when that is null, so the source has
            // to be bound first.
            extension->set_audioSource(source);
            source->spatializerExtension = extension;
            WriteExtensionProperties(extension, type->get_Name());
        });
}

// Works like the spatializer version for sources, but with the decoder list and name, without
// testing the spatialize flag, and without a property transfer, which is why `adopt` ignores the
// type.
SourceAudioExtension* AudioExtensionManager::AddAmbisonicDecoderExtension(AudioSource* source)
{
    NotNull(source);
    if (Object::op_Inequality(source->ambisonicExtension, nullptr))
        return source->ambisonicExtension;
    RegisterBuiltinDefinitions();
    return FirstServedExtension<AudioAmbisonicExtensionDefinition, SourceAudioExtension>(
        m_SourceAmbisonicDecoderExtensionDefinitions,
        [](AudioAmbisonicExtensionDefinition& entry) { return entry.ambisonicPluginName == AmbisonicDecoderPluginName(); },
        [source](System::Type* type) { return source->AddAmbisonicExtension(type); },
        [source](SourceAudioExtension* extension, System::Type*) {
            extension->set_audioSource(source);
            source->ambisonicExtension = extension;
        });
}

ListenerAudioExtension* AudioExtensionManager::AddSpatializerExtension(AudioListener* listener)
{
    NotNull(listener);
    if (Object::op_Inequality(listener->spatializerExtension, nullptr))
        return listener->spatializerExtension;
    RegisterBuiltinDefinitions();
    return FirstServedExtension<AudioSpatializerExtensionDefinition, ListenerAudioExtension>(
        m_ListenerSpatializerExtensionDefinitions,
        [](AudioSpatializerExtensionDefinition& entry) {
            // A listener entry may name either plug-in, so one listener extension can serve the
            // spatializer or the ambisonic decoder. Whichever matching entry comes first in the
            // list and yields an extension wins.
            return entry.spatializerName == SpatializerPluginName() || entry.spatializerName == AmbisonicDecoderPluginName();
        },
        [listener](System::Type* type) { return listener->AddExtension(type); },
        [listener](ListenerAudioExtension* extension, System::Type* type) {
            // As with sources, the owner is bound before the transfer, which reads it back from
            // m_AudioListener.
            extension->set_audioListener(listener);
            listener->spatializerExtension = extension;
            WriteExtensionProperties(extension, type->get_Name());
        });
}

void AudioExtensionManager::WriteExtensionProperties(SourceAudioExtension* extension, OrvaneString* extensionName)
{
    // The stored name is a static that cctor resets to empty, so the constructor has to run before
    // the transfer fills it.
    EnsureStatics();
    AudioSource* owner = NotNull(NotNull(extension)->m_AudioSource);
    TransferProperties(extension, owner, m_SpatializerExtensionName, extensionName);
}

void AudioExtensionManager::WriteExtensionProperties(ListenerAudioExtension* extension, OrvaneString* extensionName)
{
    EnsureStatics();
    AudioListener* owner = NotNull(NotNull(extension)->m_AudioListener);
    TransferProperties(extension, owner, m_ListenerSpatializerExtensionName, extensionName);
}

// Going through AddExtensionToManager on each play is what brings back an extension that Update
// dropped after its source stopped; one still in the list is left where it is.
void AudioExtensionManager::PlayExtension(SourceAudioExtension* extension)
{
    if (Object::op_Equality(extension, nullptr))
        return;
    extension->Play();
    AddExtensionToManager(extension);
}

void AudioExtensionManager::AddExtensionToManager(SourceAudioExtension* extension)
{
    RegisterBuiltinDefinitions();
    // An m_UpdateIndex of -1 means "not in the active list"; otherwise it is the extension's
    // position there. This test keeps an extension from being listed twice, which would give it
    // two updates per pass and leave one position unrecorded.
    if (NotNull(extension)->m_UpdateIndex != -1)
        return;
    m_SourceExtensionsToUpdate->Add(extension);
    // The index is taken after the Add, so it is that of the new last element: a list that grew
    // from 3 to 4 gives 3.
    extension->m_UpdateIndex = m_SourceExtensionsToUpdate->get_Count() - 1;
}

void AudioExtensionManager::RemoveExtensionFromManager(SourceAudioExtension* extension)
{
    EnsureStatics();
    List<SourceAudioExtension*>* active = m_SourceExtensionsToUpdate;
    const int32_t index = NotNull(extension)->m_UpdateIndex;
    const int32_t count = active->get_Count();
    // Covers both -1 and an index beyond the end of the list, for instance after the list was
    // cleared. The reset lets the extension be added again later.
    if (index < 0 || index >= count)
    {
        extension->m_UpdateIndex = -1;
        return;
    }
    // Filling the gap with the last element avoids shifting the rest, at the price of order.
    // Removing index 1 of 8 moves the element at 7 to 1, records 1 in it and cuts the list to 7.
    SourceAudioExtension* last = active->get_Item(count - 1);
    active->set_Item(index, last);
    NotNull(last)->m_UpdateIndex = index;
    active->RemoveAt(count - 1);
    // This write must come last. When the extension is itself the last element, `last` is the same
    // object and has just been given its old index, which would wrongly mark it as still listed.
    extension->m_UpdateIndex = -1;
}

// Runs in three steps: the listener's extension, then the updates of the active source extensions,
// then a limited number of stop checks. Since updates come before checks, an extension whose
// source has already stopped still gets its update in the pass that drops it.
void AudioExtensionManager::Update()
{
    RegisterBuiltinDefinitions();
    OrvaneObject* current = GetAudioListener();
    // The class must be exactly AudioListener; an object of a derived class is treated as no
    // listener, and the step is skipped.
    AudioListener* listener = current != nullptr && current->klass == OrvaneClassOf<AudioListener>() ? static_cast<AudioListener*>(current) : nullptr;
    if (Object::op_Inequality(listener, nullptr))
    {
        // The listener has no play event here to create its extension, so it is made on demand
        // during an update. While no entry serves it, the look-up is repeated on each pass.
        ListenerAudioExtension* extension = AddSpatializerExtension(listener);
        if (Object::op_Inequality(extension, nullptr))
            extension->ExtensionUpdate();
    }

    List<SourceAudioExtension*>* active = m_SourceExtensionsToUpdate;
    // The count is read on each turn because an ExtensionUpdate may change the list.
    for (int32_t index = 0; index < active->get_Count(); ++index)
        NotNull(active->get_Item(index))->ExtensionUpdate();

    // The list may have shrunk since the last pass, for example through
    // RemoveExtensionFromManager, and left the kept position past its end.
    if (m_NextStopIndex >= active->get_Count())
        m_NextStopIndex = 0;
    if (active->get_Count() == 0)
        return;
    // The division rounds down and the 1 guarantees progress: 7 extensions give 1 check, 8 or 9
    // give 2, 16 give 3. The number is fixed here, so removals in the loop don't lower it; the
    // loop condition ends it early once the list is empty.
    const int32_t budget = active->get_Count() / 8 + 1;
    for (int32_t check = 0; check < budget && active->get_Count() > 0; ++check)
    {
        SourceAudioExtension* extension = NotNull(active->get_Item(m_NextStopIndex));
        // The position advances only past an extension that stays. After a removal the former last
        // element sits at this index, and moving on would leave it unchecked until the next round.
        if (IsPlaying(extension))
            ++m_NextStopIndex;
        else
        {
            // The element moved into this place is looked at next.
            extension->Stop();
            RemoveExtensionFromManager(extension);
        }
        // Wrapping inside the loop keeps get_Item in range for the next check. After the last
        // element is removed, or found playing, the checks carry on from 0.
        if (m_NextStopIndex >= active->get_Count())
            m_NextStopIndex = 0;
    }
}
}

using VorelEngine::AudioExtensionManager;

// Each list instantiation held by the manager is described to the runtime as its own class, tied
// to the generic List<T0> it is inflated from. A static list with a new element type needs a
// similar block.
ORVANE_CLASS(List<SourceAudioExtension*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<T0>, SourceAudioExtension*);
    System::Collections::Generic::DescribeList<SourceAudioExtension*>(builder);
}

ORVANE_CLASS(List<AudioSpatializerExtensionDefinition*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<T0>, AudioSpatializerExtensionDefinition*);
    System::Collections::Generic::DescribeList<AudioSpatializerExtensionDefinition*>(builder);
}

ORVANE_CLASS(List<AudioAmbisonicExtensionDefinition*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<T0>, AudioAmbisonicExtensionDefinition*);
    System::Collections::Generic::DescribeList<AudioAmbisonicExtensionDefinition*>(builder);
}

ORVANE_CLASS(AudioExtensionManager, "VorelEngine", "AudioExtensionManager", kAudioModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(m_ListenerSpatializerExtensionDefinitions, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_SourceSpatializerExtensionDefinitions, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_SourceAmbisonicDecoderExtensionDefinitions, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_SourceExtensionsToUpdate, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_NextStopIndex, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_BuiltinDefinitionsRegistered, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_SpatializerName, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_SpatializerExtensionName, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_ListenerSpatializerExtensionName, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&AudioExtensionManager::cctor);
    // The casts pick one overload each, since the address of an overloaded method is ambiguous by
    // itself. Both overloads are registered under the same managed name.
    ORVANE_METHOD("AddSpatializerExtension", static_cast<SourceAudioExtension* (*)(AudioSource*)>(&AudioExtensionManager::AddSpatializerExtension),
        kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("AddAmbisonicDecoderExtension", &AudioExtensionManager::AddAmbisonicDecoderExtension, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("AddSpatializerExtension",
        static_cast<ListenerAudioExtension* (*)(AudioListener*)>(&AudioExtensionManager::AddSpatializerExtension), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("WriteExtensionProperties",
        static_cast<void (*)(SourceAudioExtension*, OrvaneString*)>(&AudioExtensionManager::WriteExtensionProperties), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("WriteExtensionProperties",
        static_cast<void (*)(ListenerAudioExtension*, OrvaneString*)>(&AudioExtensionManager::WriteExtensionProperties), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayExtension", &AudioExtensionManager::PlayExtension, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("AddExtensionToManager", &AudioExtensionManager::AddExtensionToManager, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoveExtensionFromManager", &AudioExtensionManager::RemoveExtensionFromManager, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &AudioExtensionManager::Update, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetAudioListener", &AudioExtensionManager::GetAudioListener, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RegisterBuiltinDefinitions", &AudioExtensionManager::RegisterBuiltinDefinitions, kOrvaneStatic, kOrvaneNotVirtual);
}
