#pragma once
// System.Collections.ArrayList: only its class is used (the engine's common class handles), so it
// has no members here.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Collections
{
struct ArrayList : OrvaneObject {};
}
