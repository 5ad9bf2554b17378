/*
 * Calls the method held by one serialization command on the value a transfer context points at,
 * and turns a managed exception into a log entry, so the transfer does not stop for it.
 */
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"

#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Serialization/SerializationCommandList.h"

namespace
{
// Only engine objects have an instance id; other managed objects log without context.
int32_t GetContextInstanceID(const ScriptingTransferContext& context)
{
    // Struct data has no object header to read a class from, so it logs with id 0.
    if (!context.isObject)
        return 0;
    ScriptingClassPtr objectClass = GetCoreScriptingClasses().Class(kCoreObject);
    if (objectClass == nullptr || !ScriptingClassHasParent(GetScriptingObjectClass(context.data), objectClass))
        return 0;
    return GetInstanceIDFromScriptingWrapper(context.data);
}
}

void InvokeSerializationCallback(const SerializationCommand& command, const ScriptingTransferContext& context)
{
    if (command.method == nullptr || context.data == nullptr)
        return;
    ScriptingArguments arguments;
    ScriptingExceptionPtr exception = nullptr;
    // Passing the exception out parameter brings a managed exception back here as a value to test.
    InvokeScriptingMethod(command.method, GetTransferValueAddress(context), arguments, &exception, false);
    if (exception != nullptr)
        LogScriptingException(exception, GetContextInstanceID(context));
}
