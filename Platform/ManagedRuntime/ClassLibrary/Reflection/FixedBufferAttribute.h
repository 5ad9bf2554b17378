#pragma once
// System.Runtime.CompilerServices.FixedBufferAttribute marks a field holding a fixed-size buffer;
// the serializer tests for it and reads the buffer struct's "FixedElementField", not the attribute.
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace System::Runtime::CompilerServices
{
struct FixedBufferAttribute : Attribute {};
}
