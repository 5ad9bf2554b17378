#pragma once

#include <cstdint>

#include "Runtime/Scripting/Marshalling/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// One call from engine code into a managed method. A managed exception never crosses into the
// engine: it lands in the caller's slot, is logged against the context object unless logging is
// turned off, and the call answers null. Lives on the caller's stack; allocates nothing.
struct ScriptingInvocation
{
    ScriptingArguments arguments;
    ScriptingMethodPtr method = nullptr;
    ScriptingObjectPtr object = nullptr;
    ScriptingClassPtr klass = nullptr;  // the target of a static call
    int32_t contextInstanceID = 0;
    bool logExceptions = true;

    explicit ScriptingInvocation(ScriptingMethodPtr method);
    ScriptingInvocation(ScriptingObjectPtr object, ScriptingMethodPtr method);
    // The method found by name in the object's class, any parameter count.
    ScriptingInvocation(ScriptingObjectPtr object, const char* methodName);
    // The method found by name in the class; a static call.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName);

    void InitByName(ScriptingObjectPtr target, const char* methodName);

    // Clears *exception, calls, and answers the result or null. convertArguments hands the
    // arguments over as objects converted to the parameter types.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments = false);
    ScriptingObjectPtr Invoke();
    bool InvokeReturningBool(ScriptingExceptionPtr* exception = nullptr);
    int32_t InvokeReturningInt(ScriptingExceptionPtr* exception = nullptr);

    // False, with an error, without a method; else whether the argument count matches.
    bool Check();
    // Null without invoking when Check fails.
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception);
    int32_t AdjustArgumentCount();
};

ScriptingObjectPtr InvokeScriptingMethod(ScriptingMethodPtr method, void* target, ScriptingArguments& arguments,
    ScriptingExceptionPtr* exception, bool convertArguments);
