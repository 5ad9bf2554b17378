/*
 * Gives each exception class its runtime description and supplies the shared constructors, message
 * building and raise helpers. A constructor stores the class's own HResult and perhaps a message;
 * the final text is worked out later, when get_Message is called through its virtual slot, where
 * ArgumentException adds the parameter name. The raise helpers create the object, then fill
 * _paramName, then raise, because the constructors take no parameter name.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

namespace
{
// The constructors of every exception class: each sets its class's HResult.
template<uint32_t HResult>
void Constructor(System::Exception* self)
{
    // The template argument is unsigned while the field is signed, so 0x80131500 is stored as
    // -2146233088. _message is left alone, and a null there makes Exception_get_Message build a
    // default text.
    self->_HResult = static_cast<int32_t>(HResult);
}

template<uint32_t HResult>
void ConstructorWithMessage(System::Exception* self, OrvaneString* message)
{
    self->_HResult = static_cast<int32_t>(HResult);
    self->_message = message;
}

// These constructors do not chain to a base class's; each class below registers its own pair,
// which is how a derived class gets its own HResult.
template<uint32_t HResult>
void DescribeConstructors(OrvaneClassBuilder& builder)
{
    ORVANE_METHOD(".ctor", &Constructor<HResult>, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &ConstructorWithMessage<HResult>, kOrvaneInstance, kOrvaneNotVirtual);
}

OrvaneString* Exception_get_StackTrace(System::Exception* self) { return self->_stackTraceString; }

OrvaneString* ArgumentException_get_Message(System::ArgumentException* self)
{
    // This must be the direct call: self->get_Message() would dispatch back to this function and
    // never end.
    OrvaneString* message = System::Exception_get_Message(self);
    if (System::String_IsNullOrEmpty(self->_paramName))
        return message;
    // "Bad value." with _paramName "index" becomes "Bad value.", a line break, then "Parameter
    // name: index".
    return System::String_Concat(System::String_Concat(message, OrvaneNewString("\nParameter name: ")), self->_paramName);
}
}

namespace System
{
OrvaneString* Exception_get_Message(Exception* self)
{
    if (self->_message != nullptr)
        return self->_message;
    // Uses the object's runtime class, so a FormatException created without a message names
    // System.FormatException, not the base class.
    const std::string text = "Exception of type '" + OrvaneClassFullName(self->klass) + "' was thrown.";
    return OrvaneNewString(text.c_str());
}

void RaiseArgumentOutOfRange(const char* parameterName, const char* message)
{
    // A null message selects the general range text; the parameter name is appended later by
    // get_Message, not here.
    OrvaneObject* exception = OrvaneCreateException(OrvaneClassOf<ArgumentOutOfRangeException>(),
        message != nullptr ? message : "Specified argument was out of the range of valid values.");
    // The result is tested for null, so the name is stored only when there is an object to hold
    // it.
    if (exception != nullptr)
        static_cast<ArgumentOutOfRangeException*>(exception)->_paramName = OrvaneNewString(parameterName);
    OrvaneRaise(exception);
}

void RaiseArgumentWithParameter(const char* message, const char* parameterName)
{
    // Same steps as RaiseArgumentOutOfRange, but there is no fallback text here, so callers supply
    // the message.
    OrvaneObject* exception = OrvaneCreateException(OrvaneClassOf<ArgumentException>(), message);
    if (exception != nullptr)
        static_cast<ArgumentException*>(exception)->_paramName = OrvaneNewString(parameterName);
    OrvaneRaise(exception);
}

OrvaneString* Exception_ToString(Exception* self)
{
    OrvaneString* name = OrvaneNewString((OrvaneClassFullName(self->klass) + ": ").c_str());
    // The virtual getter is used, so an argument exception prints its parameter name too. The
    // inner exception and stack trace are not part of the result.
    return String_Concat(name, self->get_Message());
}
}

ORVANE_CLASS(System::Exception, "System", "Exception", "mscorlib.dll", System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(_message, kOrvaneFieldPrivate);
    ORVANE_FIELD(_innerException, kOrvaneFieldPrivate);
    ORVANE_FIELD(_stackTraceString, kOrvaneFieldPrivate);
    ORVANE_FIELD(_HResult, kOrvaneFieldPrivate);
    DescribeConstructors<0x80131500>(builder);
    // ArgumentException registers its own getter in this same slot, which is how get_Message on a
    // base pointer reaches it.
    ORVANE_METHOD("get_Message", &System::Exception_get_Message, kOrvaneInstance, System::Exception::kSlotGetMessage);
    ORVANE_METHOD("get_StackTrace", &Exception_get_StackTrace, kOrvaneInstance, System::Exception::kSlotGetStackTrace);
    ORVANE_METHOD("ToString", &System::Exception_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("get_InnerException", &System::Exception::get_InnerException, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::SystemException, "System", "SystemException", "mscorlib.dll", System::Exception) { DescribeConstructors<0x80131501>(builder); }

ORVANE_CLASS(System::ArgumentException, "System", "ArgumentException", "mscorlib.dll", System::SystemException)
{
    ORVANE_FIELD(_paramName, kOrvaneFieldPrivate);
    DescribeConstructors<0x80070057>(builder);
    ORVANE_METHOD("get_Message", &ArgumentException_get_Message, kOrvaneInstance, System::Exception::kSlotGetMessage);
    ORVANE_METHOD("get_ParamName", &System::ArgumentException::get_ParamName, kOrvaneInstance, kOrvaneNotVirtual);
}

// Shares its HResult with NullReferenceException, so the class, not the code, tells them apart.
ORVANE_CLASS(System::ArgumentNullException, "System", "ArgumentNullException", "mscorlib.dll", System::ArgumentException) { DescribeConstructors<0x80004003>(builder); }
ORVANE_CLASS(System::NullReferenceException, "System", "NullReferenceException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80004003>(builder); }
ORVANE_CLASS(System::IndexOutOfRangeException, "System", "IndexOutOfRangeException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80131508>(builder); }
ORVANE_CLASS(System::InvalidCastException, "System", "InvalidCastException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80004002>(builder); }
ORVANE_CLASS(System::MissingMethodException, "System", "MissingMethodException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80131513>(builder); }
ORVANE_CLASS(System::OutOfMemoryException, "System", "OutOfMemoryException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x8007000E>(builder); }
ORVANE_CLASS(System::NotSupportedException, "System", "NotSupportedException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80131515>(builder); }
ORVANE_CLASS(System::ArithmeticException, "System", "ArithmeticException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80070216>(builder); }
// Derives from ArithmeticException, as DivideByZeroException does, so one handler can take both.
ORVANE_CLASS(System::OverflowException, "System", "OverflowException", "mscorlib.dll", System::ArithmeticException) { DescribeConstructors<0x80131516>(builder); }

ORVANE_CLASS(System::TypeInitializationException, "System", "TypeInitializationException", "mscorlib.dll", System::SystemException)
{
    // Neither registered constructor fills this field, so it has to be set after the object is
    // created.
    ORVANE_FIELD(_typeName, kOrvaneFieldPrivate);
    DescribeConstructors<0x80131534>(builder);
}

// Inherits ArgumentException's _paramName and message getter, which is what lets
// RaiseArgumentOutOfRange store a name and have it shown.
ORVANE_CLASS(System::ArgumentOutOfRangeException, "System", "ArgumentOutOfRangeException", "mscorlib.dll", System::ArgumentException) { DescribeConstructors<0x80131502>(builder); }
ORVANE_CLASS(System::InvalidOperationException, "System", "InvalidOperationException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80131509>(builder); }
// A handler for InvalidOperationException also catches this one, since that is its base class.
ORVANE_CLASS(System::ObjectDisposedException, "System", "ObjectDisposedException", "mscorlib.dll", System::InvalidOperationException) { DescribeConstructors<0x80131622>(builder); }
ORVANE_CLASS(System::NotImplementedException, "System", "NotImplementedException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80004001>(builder); }
ORVANE_CLASS(System::FormatException, "System", "FormatException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80131537>(builder); }
// Carries the same HResult as its base, FormatException.
ORVANE_CLASS(System::UriFormatException, "System", "UriFormatException", "mscorlib.dll", System::FormatException) { DescribeConstructors<0x80131537>(builder); }
ORVANE_CLASS(System::DivideByZeroException, "System", "DivideByZeroException", "mscorlib.dll", System::ArithmeticException) { DescribeConstructors<0x80020012>(builder); }
ORVANE_CLASS(System::TimeoutException, "System", "TimeoutException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80131505>(builder); }
ORVANE_CLASS(System::Collections::Generic::KeyNotFoundException, "System.Collections.Generic", "KeyNotFoundException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80131577>(builder); }
ORVANE_CLASS(System::Threading::SynchronizationLockException, "System.Threading", "SynchronizationLockException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80131518>(builder); }
ORVANE_CLASS(System::IO::IOException, "System.IO", "IOException", "mscorlib.dll", System::SystemException) { DescribeConstructors<0x80131620>(builder); }
// Derives from IOException, so code that handles I/O failures in general also gets the end of a
// stream.
ORVANE_CLASS(System::IO::EndOfStreamException, "System.IO", "EndOfStreamException", "mscorlib.dll", System::IO::IOException) { DescribeConstructors<0x80070026>(builder); }
