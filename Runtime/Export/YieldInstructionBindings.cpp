/*
 * Binds the finalizer entry points of two managed classes to native functions, so that a collected
 * wrapper can let go of its native record.
 */
#include "Runtime/Export/YieldInstructionBindings.h"

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Objects/ScriptingObjectOperations.h"

void RegisterYieldInstructionBindings()
{
    RegisterInternalCall("VorelEngine.Coroutine::ReleaseCoroutine", reinterpret_cast<const void*>(&Coroutine::CleanupCoroutineGC));
    RegisterInternalCall("VorelEngine.AsyncOperation::InternalDestroy", reinterpret_cast<const void*>(&AsyncOperation_Bindings::InternalDestroy));
}
