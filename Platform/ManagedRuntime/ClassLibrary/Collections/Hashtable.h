#pragma once
// System.Collections.Hashtable: only its class is used (the engine's common class handles), so it
// has no members here.
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace System::Collections
{
struct Hashtable : OrvaneObject {};
}
