#pragma once
// The core module's stack of objects: the class library's non-generic stack under the engine's
// own name, for the GUI's group stacks.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Stack.h"

namespace VorelEngineInternal
{
struct ObjectStack : System::Collections::Stack
{
    void ctor() { System::Collections::Stack::ctor(); }

    static ObjectStack* New()
    {
        ObjectStack* stack = OrvaneNew<ObjectStack>();
        stack->ctor();
        return stack;
    }
};
}
