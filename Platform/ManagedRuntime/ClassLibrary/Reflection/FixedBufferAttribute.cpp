#include "Platform/ManagedRuntime/ClassLibrary/Reflection/FixedBufferAttribute.h"

ORVANE_CLASS(System::Runtime::CompilerServices::FixedBufferAttribute, "System.Runtime.CompilerServices", "FixedBufferAttribute",
    "mscorlib.dll", System::Attribute) {}
