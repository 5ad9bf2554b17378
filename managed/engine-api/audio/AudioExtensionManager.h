#pragma once
// Creates the plug-in extensions of sources and the listener from the registration entries,
// hands them the properties the engine collected, updates the live ones once per audio update and
// drops source extensions whose source stopped, a few per update.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct AudioAmbisonicExtensionDefinition;
struct AudioListener;
struct AudioSource;
struct AudioSpatializerExtensionDefinition;
struct ListenerAudioExtension;
struct SourceAudioExtension;

struct AudioExtensionManager : OrvaneObject
{
    template<class T>
    using List = System::Collections::Generic::List<T>;

    static List<AudioSpatializerExtensionDefinition*>* m_ListenerSpatializerExtensionDefinitions;
    static List<AudioSpatializerExtensionDefinition*>* m_SourceSpatializerExtensionDefinitions;
    static List<AudioAmbisonicExtensionDefinition*>* m_SourceAmbisonicDecoderExtensionDefinitions;
    static List<SourceAudioExtension*>* m_SourceExtensionsToUpdate;
    static int32_t m_NextStopIndex;             // where the next stop check starts
    static bool m_BuiltinDefinitionsRegistered;
    static PropertyName m_SpatializerName;
    static PropertyName m_SpatializerExtensionName;  // set at the first source property transfer
    static PropertyName m_ListenerSpatializerExtensionName;

    static void cctor();

    // Null when no entry serves the configured plug-in; a null owner raises NullReferenceException.
    static SourceAudioExtension* AddSpatializerExtension(AudioSource* source);
    static SourceAudioExtension* AddAmbisonicDecoderExtension(AudioSource* source);
    static ListenerAudioExtension* AddSpatializerExtension(AudioListener* listener);
    // Passes the owner's collected properties of that extension to it, then clears them.
    static void WriteExtensionProperties(SourceAudioExtension* extension, OrvaneString* extensionName);
    static void WriteExtensionProperties(ListenerAudioExtension* extension, OrvaneString* extensionName);
    // Plays a non-null extension and puts it in the active list once.
    static void PlayExtension(SourceAudioExtension* extension);
    static void AddExtensionToManager(SourceAudioExtension* extension);
    // Swaps the last element into its place; an extension not in the list is only marked so.
    static void RemoveExtensionFromManager(SourceAudioExtension* extension);
    // Once per audio update: every live extension's update, then at most count / 8 + 1 stop checks.
    static void Update();
    // The engine's current listener, or null.
    static OrvaneObject* GetAudioListener();
    static void RegisterBuiltinDefinitions();
};

// An owner's extension by class: the one it has, else a new scriptable object of that class,
// kept (null included) only when it is an Extension.
template<class Extension>
Extension* AddExtensionOfType(Extension*& field, System::Type* extensionType)
{
    if (Object::op_Inequality(field, nullptr))
        return field;
    field = OrvaneAs<Extension>(ScriptableObject::CreateInstance(extensionType));
    return field;
}
}
