/*
 * Carries calls from engine code into managed methods and turns their outcome into plain native
 * values. The constructors settle the method and its target, the caller fills in the arguments,
 * and the invoking methods all end in one function that enters the runtime. A thrown exception is
 * logged there and replaced by a null result, which the typed variants turn into zero or false.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr method_)
    : method(method_)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr object_, ScriptingMethodPtr method_)
    : method(method_)
    , object(object_)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr object_, const char* methodName)
{
    InitByName(object_, methodName);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass_, const char* methodName)
    : method(FindScriptingMethodByName(klass_, methodName))
    , klass(klass_)
{
}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
    : method(FindScriptingMethodInAssembly(assembly, nameSpace, className, methodName))
{
}

void ScriptingInvocation::InitByName(ScriptingObjectPtr target, const char* methodName)
{
    object = target;
    // The -1 accepts any parameter count. A null target leaves method null, which Check reports
    // and the unchecked Invoke does not look for.
    method = target == nullptr ? nullptr : FindScriptingMethodInClass(GetScriptingObjectClass(target), methodName, -1);
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool convertArguments)
{
    *exception = nullptr;
    // An instance wins over a class when both are set.
    void* target = object != nullptr ? static_cast<void*>(object) : static_cast<void*>(klass);
    ScriptingObjectPtr result = InvokeScriptingMethod(method, target, arguments, exception, convertArguments);
    if (*exception == nullptr)
        return result;
    // Logging does not clear the slot, so the caller can still tell a throw from a method that
    // returned null.
    if (logExceptions)
        LogScriptingException(*exception, contextInstanceID, nullptr, true);
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocation::Invoke()
{
    // The exception is dropped after logging, so here null may mean either a throw or a null
    // result.
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception, false);
}

namespace
{
// T must have the size and layout of the method's boxed return value, because the bytes are read
// without a type check.
template<class T>
T InvokeReturning(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    // Invoke writes through its slot unconditionally, so a caller that passes null gets a local
    // one.
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &local;
    ScriptingObjectPtr result = invocation.Invoke(slot, false);
    if (*slot != nullptr || result == nullptr)
        return T();
    return *static_cast<const T*>(UnboxScriptingValue(result));
}
}

bool ScriptingInvocation::InvokeReturningBool(ScriptingExceptionPtr* exception)
{
    // A managed bool is one byte; comparing it with 0 makes any nonzero byte true.
    return InvokeReturning<uint8_t>(*this, exception) != 0;
}

int32_t ScriptingInvocation::InvokeReturningInt(ScriptingExceptionPtr* exception)
{
    return InvokeReturning<int32_t>(*this, exception);
}

bool ScriptingInvocation::Check()
{
    if (method == nullptr)
    {
        LogFormatted(kLogModeError, 0, 0, "Failed to call function because it was null");
        return false;
    }
    return arguments.CountMatches(method);
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    // A failed check leaves the caller's slot as it was, since only Invoke clears it.
    if (!Check())
        return nullptr;
    ScriptingExceptionPtr local = nullptr;
    return Invoke(exception != nullptr ? exception : &local, false);
}

int32_t ScriptingInvocation::AdjustArgumentCount() { return arguments.AdjustCount(method); }

ScriptingObjectPtr InvokeScriptingMethod(ScriptingMethodPtr method, void* target, ScriptingArguments& arguments,
    ScriptingExceptionPtr* exception, bool convertArguments)
{
    OrvaneObject** thrown = reinterpret_cast<OrvaneObject**>(exception);
    OrvaneMethod* nativeMethod = reinterpret_cast<OrvaneMethod*>(method);
    // Only the converting call is given the argument count; the plain one receives just the
    // pointer array, so a mismatch has to be caught earlier through Check or AdjustArgumentCount.
    OrvaneObject* result = convertArguments
        ? orvane_runtime_invoke_convert_args(nativeMethod, target, reinterpret_cast<OrvaneObject**>(arguments.arguments), arguments.count, thrown)
        : orvane_runtime_invoke(nativeMethod, target, arguments.arguments, thrown);
    return reinterpret_cast<ScriptingObjectPtr>(result);
}
