/*
 * Gives managed code the backing array of a generic list by reading the list object's first field
 * directly, and registers that function as an internal call.
 */
#include "Runtime/Scripting/Marshalling/NoAllocHelpers.h"

#include <cstring>

#include "Runtime/Scripting/InternalCallRegistration.h"

namespace
{
// Every managed object's first field follows its 16-byte header.
const size_t kFirstFieldOffset = 16;
}

ScriptingArrayPtr NoAllocHelpers::ExtractArrayFromList(ScriptingObjectPtr list)
{
    if (list == nullptr)
        return nullptr;
    ScriptingArrayPtr items;
    // Copies the reference, not the elements: the result is the list's own array, so writes to it
    // show in the list.
    std::memcpy(&items, reinterpret_cast<const unsigned char*>(list) + kFirstFieldOffset, sizeof(items));
    return items;
}

void RegisterNoAllocHelpersBindings()
{
    RegisterInternalCall("VorelEngine.NoAllocHelpers::ExtractArrayFromList", reinterpret_cast<const void*>(&NoAllocHelpers::ExtractArrayFromList));
}
