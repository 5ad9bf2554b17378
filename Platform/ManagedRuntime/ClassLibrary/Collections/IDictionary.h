#pragma once
// System.Collections.IDictionary: the engine keeps its class handle to recognise non-generic
// dictionaries; nothing calls its members through it.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Collections
{
struct IDictionary : OrvaneObject {};
}
