#pragma once
// For tests of the class library: the full class name of the managed exception a call raises.
#include <string>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"

// Empty when `body` returns normally.
template<class Body>
std::string RaisedExceptionClass(Body body)
{
    try
    {
        body();
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        return OrvaneClassFullName(wrapper.Exception()->klass);
    }
    return std::string();
}
