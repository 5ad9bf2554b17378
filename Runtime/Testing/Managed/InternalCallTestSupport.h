#pragma once

// Helpers of the internal-call tests: a registered binding by its managed name, and the message of
// the managed exception a call raises.
#include <string>

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

template<class Function>
Function ResolveInternalCallAs(const char* name)
{
    return reinterpret_cast<Function>(const_cast<void*>(OrvaneResolveInternalCall(name)));
}

// "Class: message" of the managed exception the body raises; empty when it raises none.
template<class Body>
std::string RaisedException(Body body)
{
    try
    {
        body();
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        ScriptingExceptionInfo info;
        GetExceptionMessageAndStackTrace(reinterpret_cast<ScriptingExceptionPtr>(wrapper.Exception()), info);
        return info.message.c_str();
    }
    return std::string();
}
