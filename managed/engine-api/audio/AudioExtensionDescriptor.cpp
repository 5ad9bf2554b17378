/*
 * Turns the three name parts held by a descriptor into a class of the managed runtime and
 * describes the descriptor and the two definition types to that runtime. GetExtensionType joins
 * the parts, looks the class up and keeps the result in m_ExtensionType, so later calls return it
 * without another search.
 */
#include "managed/engine-api/audio/AudioExtensionDescriptor.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "managed/engine-api/audio/AudioClip.h"

namespace VorelEngine
{
System::Type* AudioExtensionDescriptor::GetExtensionType()
{
    if (m_ExtensionType != nullptr)
        return m_ExtensionType;
    // With parts "VorelEngineTests", "Audio" and "RecordingSourceExtension" the joined name is
    // "VorelEngineTests.Audio.RecordingSourceExtension"; note that m_FirstName comes last.
    OrvaneArrayOf<OrvaneString*>* parts = OrvaneNewArrayOf<OrvaneString*>(5);
    OrvaneString** part = parts->Elements();
    part[0] = m_SecondName;
    part[1] = OrvaneNewString(".");
    part[2] = m_ThirdName;
    part[3] = OrvaneNewString(".");
    part[4] = m_FirstName;
    OrvaneString* name = System::String_ConcatArray(parts);
    System::Type* type = System::Type::GetTypeByName(
        System::Type::AppendAssemblyName(name, OrvaneNewString("VorelEngine.AudioModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null")));
    // The name without an assembly is the second attempt, which lets a class outside the audio
    // module serve a plug-in. If this fails too, null is stored and returned, so callers must cope
    // with a null type.
    if (type == nullptr)
        type = System::Type::GetTypeByName(name);
    m_ExtensionType = type;
    return type;
}
}

using VorelEngine::AudioExtensionDescriptor;

ORVANE_CLASS(AudioExtensionDescriptor, "VorelEngine", "AudioExtensionDescriptor", kAudioModule, System::Object)
{
    ORVANE_FIELD(m_FirstName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SecondName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ThirdName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ExtensionType, kOrvaneFieldPrivate);
    ORVANE_METHOD("GetExtensionType", &AudioExtensionDescriptor::GetExtensionType, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::AudioSpatializerExtensionDefinition, "VorelEngine", "AudioSpatializerExtensionDefinition", kAudioModule, System::Object)
{
    ORVANE_FIELD(spatializerName, kOrvaneFieldPublic);
    ORVANE_FIELD(definition, kOrvaneFieldPublic);
}

ORVANE_CLASS(VorelEngine::AudioAmbisonicExtensionDefinition, "VorelEngine", "AudioAmbisonicExtensionDefinition", kAudioModule, System::Object)
{
    ORVANE_FIELD(ambisonicPluginName, kOrvaneFieldPublic);
    ORVANE_FIELD(definition, kOrvaneFieldPublic);
}
