#pragma once
// System.AttributeUsageAttribute: the engine keeps its class handle; no member is read.
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace System
{
struct AttributeUsageAttribute : Attribute {};
}
