/*
 * Exposes handle validation and type lookup to managed code as internal calls. Both take the
 * handle by pointer; the validity query answers false for a bad handle, whereas the type query
 * goes through CheckPlayableHandle before it touches the playable.
 */
#include "Runtime/Director/Core/PlayableHandleBindings.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
bool PlayableHandle_IsValid(const HPlayable* handle)
{
    return handle != nullptr && handle->IsValid();
}

ScriptingObjectPtr PlayableHandle_GetPlayableType(const HPlayable* handle)
{
    // A null pointer becomes the null handle, so both cases raise the same ArgumentNullException.
    const HPlayable checked = handle != nullptr ? *handle : HPlayable();
    CheckPlayableHandle(checked, false);
    return GetScriptingSystemTypeOfClass(checked.Get()->GetManagedClass());
}
}

void RegisterPlayableHandleBindings()
{
    RegisterInternalCall("VorelEngine.Playables.PlayableHandle::IsValid_Injected", reinterpret_cast<const void*>(&PlayableHandle_IsValid));
    RegisterInternalCall("VorelEngine.Playables.PlayableHandle::GetPlayableType_Injected", reinterpret_cast<const void*>(&PlayableHandle_GetPlayableType));
}
