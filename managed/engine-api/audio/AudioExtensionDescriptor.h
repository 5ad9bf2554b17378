#pragma once
// Names the class that serves a plug-in, and the registration entries that pair a plug-in name
// with such a descriptor: spatializer entries (sources and the listener) and ambisonic-decoder
// entries (sources).
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "managed/engine-api/ValueTypes.h"

namespace VorelEngine
{
struct AudioExtensionDescriptor : OrvaneObject
{
    // The class name is "<second>.<third>.<first>", resolved in the audio module's assembly.
    OrvaneString* m_FirstName;
    OrvaneString* m_SecondName;
    OrvaneString* m_ThirdName;
    System::Type* m_ExtensionType;  // null until resolved; a failed look-up is tried again

    System::Type* GetExtensionType();
};

struct AudioSpatializerExtensionDefinition : OrvaneObject
{
    PropertyName spatializerName;
    AudioExtensionDescriptor* definition;
};

struct AudioAmbisonicExtensionDefinition : OrvaneObject
{
    PropertyName ambisonicPluginName;
    AudioExtensionDescriptor* definition;
};
}
