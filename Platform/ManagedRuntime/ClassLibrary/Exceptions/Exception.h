/*
 * Lays out managed exception objects as C++ structs and gives native code one way to raise them.
 * The struct tree mirrors the managed inheritance, so an ArgumentNullException is also an
 * ArgumentException, a SystemException and an Exception, and carries their fields. RaiseNew takes
 * the struct type, looks up its runtime class, creates the object and raises it, so many types
 * need no body of their own.
 */
#pragma once
// System.Exception and the exception classes the runtime itself raises.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
struct Exception : OrvaneObject
{
    // Numbering continues where OrvaneObject's slots end: with n inherited slots, get_Message is
    // n, get_StackTrace is n + 1 and the new count is n + 2. Inserting or reordering entries
    // shifts the indices that the calls below dispatch by.
    enum : int32_t { kSlotGetMessage = OrvaneObject::kVirtualSlotCount, kSlotGetStackTrace, kVirtualSlotCount };

    OrvaneString* _message;
    Exception* _innerException;
    OrvaneString* _stackTraceString;
    int32_t _HResult;

    // Goes through the virtual slot, so a class that overrides the property supplies its own text;
    // reading _message directly would bypass that.
    OrvaneString* get_Message() { return OrvaneCallVirtual<OrvaneString*>(this, kSlotGetMessage); }
    // The stack text kept with the exception; null when none was recorded.
    OrvaneString* get_StackTrace() { return OrvaneCallVirtual<OrvaneString*>(this, kSlotGetStackTrace); }
    Exception* get_InnerException() { return _innerException; }
};

struct SystemException : Exception {};

struct ArgumentException : SystemException
{
    OrvaneString* _paramName;

    OrvaneString* get_ParamName() { return _paramName; }
};

struct ArgumentNullException : ArgumentException {};
struct NullReferenceException : SystemException {};
struct IndexOutOfRangeException : SystemException {};
struct InvalidCastException : SystemException {};
struct MissingMethodException : SystemException {};
struct OutOfMemoryException : SystemException {};
struct NotSupportedException : SystemException {};
struct ArithmeticException : SystemException {};
struct OverflowException : ArithmeticException {};

struct TypeInitializationException : SystemException
{
    OrvaneString* _typeName;
};

struct ArgumentOutOfRangeException : ArgumentException {};
struct InvalidOperationException : SystemException {};
struct ObjectDisposedException : InvalidOperationException {};
struct NotImplementedException : SystemException {};
struct FormatException : SystemException {};
struct UriFormatException : FormatException {};
struct DivideByZeroException : ArithmeticException {};
struct TimeoutException : SystemException {};
}

namespace System::Collections::Generic
{
struct KeyNotFoundException : SystemException {};
}

namespace System::Threading
{
struct SynchronizationLockException : SystemException {};
}

namespace System::IO
{
struct IOException : SystemException {};
struct EndOfStreamException : IOException {};
}

namespace System
{
// Raises a new exception of class E with the message (null keeps the class's default message).
template<class E>
[[noreturn]] inline void RaiseNew(const char* message)
{
    OrvaneRaise(OrvaneCreateException(OrvaneClassOf<E>(), message));
}

[[noreturn]] void RaiseArgumentOutOfRange(const char* parameterName, const char* message);
[[noreturn]] void RaiseArgumentWithParameter(const char* message, const char* parameterName);

OrvaneString* Exception_get_Message(Exception* self);
OrvaneString* Exception_ToString(Exception* self);
}
