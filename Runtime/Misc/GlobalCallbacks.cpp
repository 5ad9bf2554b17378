#include "Runtime/Misc/GlobalCallbacks.h"

// Constant-initialised: usable from static constructors of any unit.
static constinit GlobalCallbacks s_GlobalCallbacks;

GlobalCallbacks& GetGlobalCallbacks()
{
    return s_GlobalCallbacks;
}
