/*
 * Passes a type and a path to the engine's built-in resource lookup and returns the wrapper it
 * answers with. The arguments are not checked here, and a null answer goes back unchanged.
 */
#include "managed/engine-api/services/Resources.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
VorelEngine::Object* (*s_GetBuiltinResource)(System::Type*, OrvaneString*) = nullptr;
}

namespace VorelEngine
{
Object* Resources::GetBuiltinResource(System::Type* type, OrvaneString* path)
{
    return OrvaneInternalCall(s_GetBuiltinResource, "VorelEngine.Resources::GetBuiltinResource(System.Type,System.String)")(type, path);
}
}

ORVANE_CLASS(VorelEngine::Resources, "VorelEngine", "Resources", kCoreModule, System::Object)
{
    // The header has a template of the same name, so the cast selects the untyped two-argument
    // form for registration.
    ORVANE_METHOD("GetBuiltinResource", static_cast<VorelEngine::Object* (*)(System::Type*, OrvaneString*)>(&VorelEngine::Resources::GetBuiltinResource),
        kOrvaneStatic, kOrvaneNotVirtual);
}
