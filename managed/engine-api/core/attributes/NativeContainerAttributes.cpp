/*
 * Registers the sealed marker attributes for native containers by expanding the two name lists
 * from the header. The same lists declare the structs, so a name added to one of them is declared
 * and registered together.
 */
#include "managed/engine-api/core/attributes/NativeContainerAttributes.h"

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

// Scope is the C++ namespace and NameSpace its managed spelling; they are passed separately
// because "::" has to become "." in the text.
#define VOREL_REGISTER_MARKER_ATTRIBUTE(Scope, NameSpace, Name)                                   \
    ORVANE_CLASS(Scope::Name, NameSpace, #Name, kCoreModule, System::Attribute)                   \
    {                                                                                             \
        ORVANE_CLASS_FLAGS(kOrvaneClassSealed);                                                   \
        ORVANE_METHOD(".ctor", &Scope::Name::ctor, kOrvaneInstance, kOrvaneNotVirtual);           \
    }
#define VOREL_REGISTER_COLLECTIONS_ATTRIBUTE(Name) VOREL_REGISTER_MARKER_ATTRIBUTE(Vorel::Collections, "Vorel.Collections", Name)
#define VOREL_REGISTER_COLLECTIONS_UNSAFE_ATTRIBUTE(Name) \
    VOREL_REGISTER_MARKER_ATTRIBUTE(Vorel::Collections::LowLevel::Unsafe, "Vorel.Collections.LowLevel.Unsafe", Name)

VOREL_COLLECTIONS_ATTRIBUTES(VOREL_REGISTER_COLLECTIONS_ATTRIBUTE)
VOREL_COLLECTIONS_UNSAFE_ATTRIBUTES(VOREL_REGISTER_COLLECTIONS_UNSAFE_ATTRIBUTE)
