/*
 * Lays out the fields and virtual slots that managed exception objects share, with the class tree
 * expressed as struct inheritance, so a type without fields of its own keeps its base's layout.
 */
#pragma once
// System.Exception and the exception classes the runtime itself raises.
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace System
{
struct Exception : OrvaneObject
{
    // The message getter takes the first slot after OrvaneObject's own, and kVirtualSlotCount then
    // holds the total including it.
    enum : int32_t { kSlotGetMessage = OrvaneObject::kVirtualSlotCount, kVirtualSlotCount };

    OrvaneString* _message;
    Exception* _innerException;
    OrvaneString* _stackTraceString;
    int32_t _HResult;

    // Goes through the slot, so a class that overrides the getter supplies the text;
    // Exception_get_Message is the non-virtual form.
    OrvaneString* get_Message() { return OrvaneCallVirtual<OrvaneString*>(this, kSlotGetMessage); }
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

OrvaneString* Exception_get_Message(Exception* self);
OrvaneString* Exception_ToString(Exception* self);
}
