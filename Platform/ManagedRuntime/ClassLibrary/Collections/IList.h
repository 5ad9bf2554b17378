#pragma once
// System.Collections.IList: the engine keeps its class handle to recognise non-generic lists;
// nothing calls its members through it.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Collections
{
struct IList : OrvaneObject {};
}
