#pragma once
// Managed exceptions travel through native frames as C++ exceptions of OrvaneExceptionWrapper;
// `finally` blocks are destructors. Every entry from native code into managed code catches them
// (orvane_runtime_invoke and friends), so none unwinds an engine frame.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

class OrvaneExceptionWrapper
{
public:
    explicit OrvaneExceptionWrapper(OrvaneObject* exception);
    OrvaneExceptionWrapper(const OrvaneExceptionWrapper& other);
    OrvaneExceptionWrapper& operator=(const OrvaneExceptionWrapper& other) = delete;
    ~OrvaneExceptionWrapper();

    OrvaneObject* Exception() const { return *m_Cell; }

private:
    // The C++ exception object lives outside the collector's heap, so the managed exception is
    // kept in a cell the collector scans while the wrapper exists.
    OrvaneObject** m_Cell;
    OrvaneObject* m_Unrooted;       // used only when no cell could be had (runtime not started)
};

// Makes the exception the runtime must be able to raise without memory; orvane_init calls it.
void OrvaneExceptionsInitialize();

// Throws the managed exception; null raises NullReferenceException instead.
[[noreturn]] void OrvaneRaise(OrvaneObject* exception);
[[noreturn]] void OrvaneRaiseNullReference();
[[noreturn]] void OrvaneRaiseIndexOutOfRange();
[[noreturn]] void OrvaneRaiseInvalidCast(const OrvaneClass* from, const OrvaneClass* to);
[[noreturn]] void OrvaneRaiseOverflow();
[[noreturn]] void OrvaneRaiseOutOfMemory();
[[noreturn]] void OrvaneRaiseArgument(const char* message);
[[noreturn]] void OrvaneRaiseArgumentNull(const char* parameterName);
[[noreturn]] void OrvaneRaiseMissingMethod(const char* signature);
// A value-type parameter was given no argument.
[[noreturn]] void OrvaneRaiseMissingArgument();

// A new exception of the class with the message (null keeps the class's default message);
// null when the class is not an exception class.
OrvaneObject* OrvaneCreateException(OrvaneClass* exceptionClass, const char* message);
OrvaneObject* OrvaneCreateArgumentNullException(const char* parameterName);
OrvaneObject* OrvaneCreateTypeInitializationException(OrvaneClass* klass, OrvaneObject* innerException);

// The managed exception a C++ exception stands for: the wrapped one, OutOfMemoryException for
// std::bad_alloc, a logged System.Exception for anything else. Call inside a catch block.
OrvaneObject* OrvaneCurrentExceptionAsManaged();

// Reports an exception nobody caught (finalizers, runtime threads, calls without an exception
// slot) to AppDomain.UnhandledException and the log.
void OrvaneReportUnhandledException(OrvaneObject* exception);

// Runs `body`; a managed exception lands in *exception (null on success). Without an exception
// slot it is reported as unhandled.
template<class Body>
inline bool OrvaneCatchManaged(OrvaneObject** exception, Body&& body)
{
    if (exception != nullptr)
        *exception = nullptr;
    try
    {
        body();
        return true;
    }
    catch (...)
    {
        OrvaneObject* caught = OrvaneCurrentExceptionAsManaged();
        if (exception != nullptr)
            *exception = caught;
        else
            OrvaneReportUnhandledException(caught);
        return false;
    }
}

// "System.ArgumentException: message" for logs.
std::string OrvaneDescribeException(OrvaneObject* exception);
