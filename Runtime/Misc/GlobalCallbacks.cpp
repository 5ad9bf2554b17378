#include "Runtime/Misc/GlobalCallbacks.h"

static_assert(sizeof(GlobalCallbacks) == kGlobalCallbackListCount * sizeof(CallbackArray<>), "every list has its place");

// Constant-initialised: usable from static constructors of any unit.
static constinit GlobalCallbacks s_GlobalCallbacks;

GlobalCallbacks& GetGlobalCallbacks()
{
    return s_GlobalCallbacks;
}
