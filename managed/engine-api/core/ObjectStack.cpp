#include "managed/engine-api/core/ObjectStack.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

ORVANE_CLASS(VorelEngineInternal::ObjectStack, "VorelEngineInternal", "ObjectStack", kCoreModule, System::Collections::Stack)
{
    ORVANE_METHOD(".ctor", &VorelEngineInternal::ObjectStack::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
