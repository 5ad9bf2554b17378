#include "Platform/ManagedRuntime/Calls/OrvaneException.h"

#include <cstring>
#include <exception>
#include <new>

#include "Platform/ManagedRuntime/ClassLibrary/AppDomain.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneDomain.h"
#include "Platform/ManagedRuntime/OrvaneLog.h"

namespace
{
// Raised when even the exception cannot be allocated; a static, so the collector sees it.
OrvaneObject* s_OutOfMemory = nullptr;

const OrvaneMethod* ParameterlessConstructor(const OrvaneClass* klass)
{
    for (; klass != nullptr; klass = klass->parent)
    {
        if (const OrvaneMethod* constructor = OrvaneFindMethod(klass, ".ctor", 0))
            return constructor;
    }
    return nullptr;
}

template<class E>
[[noreturn]] void RaiseNew(const char* message)
{
    OrvaneRaise(OrvaneCreateException(OrvaneClassOf<E>(), message));
}
}

OrvaneExceptionWrapper::OrvaneExceptionWrapper(OrvaneObject* exception)
    : m_Cell(static_cast<OrvaneObject**>(OrvaneGCAllocateUncollectable(sizeof(OrvaneObject*)))), m_Unrooted(exception)
{
    if (m_Cell == nullptr)
        m_Cell = &m_Unrooted;
    *m_Cell = exception;
}

OrvaneExceptionWrapper::OrvaneExceptionWrapper(const OrvaneExceptionWrapper& other) : OrvaneExceptionWrapper(other.Exception()) {}

OrvaneExceptionWrapper::~OrvaneExceptionWrapper()
{
    if (m_Cell != &m_Unrooted)
        OrvaneGCFree(m_Cell);
}

void OrvaneExceptionsInitialize()
{
    if (s_OutOfMemory == nullptr)
        s_OutOfMemory = OrvaneCreateException(OrvaneClassOf<System::OutOfMemoryException>(), "Insufficient memory to continue the execution of the program.");
}

OrvaneObject* OrvaneCreateException(OrvaneClass* exceptionClass, const char* message)
{
    OrvaneClass* base = OrvaneClassOf<System::Exception>();
    if (exceptionClass == nullptr || base == nullptr || !OrvaneHasParent(exceptionClass, base))
        return nullptr;
    OrvaneObject* exception = OrvaneTryNewObject(exceptionClass);
    if (exception == nullptr)
        return nullptr;
    if (const OrvaneMethod* constructor = ParameterlessConstructor(exceptionClass))
        reinterpret_cast<void (*)(OrvaneObject*)>(constructor->code)(exception);
    if (message != nullptr)
        static_cast<System::Exception*>(exception)->_message = OrvaneTryNewString(message, std::strlen(message));
    return exception;
}

OrvaneObject* OrvaneCreateArgumentNullException(const char* parameterName)
{
    OrvaneObject* exception = OrvaneCreateException(OrvaneClassOf<System::ArgumentNullException>(), "Value cannot be null.");
    if (exception != nullptr && parameterName != nullptr)
        static_cast<System::ArgumentNullException*>(exception)->_paramName = OrvaneTryNewString(parameterName, std::strlen(parameterName));
    return exception;
}

OrvaneObject* OrvaneCreateTypeInitializationException(OrvaneClass* klass, OrvaneObject* innerException)
{
    const std::string name = OrvaneClassFullName(klass);
    const std::string message = "The type initializer for '" + name + "' threw an exception.";
    auto* exception = static_cast<System::TypeInitializationException*>(
        OrvaneCreateException(OrvaneClassOf<System::TypeInitializationException>(), message.c_str()));
    if (exception == nullptr)
        return innerException;
    exception->_typeName = OrvaneTryNewString(name.c_str(), name.size());
    exception->_innerException = static_cast<System::Exception*>(innerException);
    return exception;
}

void OrvaneRaise(OrvaneObject* exception)
{
    if (exception == nullptr)
        exception = OrvaneCreateException(OrvaneClassOf<System::NullReferenceException>(), "Object reference not set to an instance of an object.");
    if (exception == nullptr)
        exception = s_OutOfMemory;
    throw OrvaneExceptionWrapper(exception);
}

void OrvaneRaiseNullReference() { RaiseNew<System::NullReferenceException>("Object reference not set to an instance of an object."); }
void OrvaneRaiseIndexOutOfRange() { RaiseNew<System::IndexOutOfRangeException>("Index was outside the bounds of the array."); }
void OrvaneRaiseOverflow() { RaiseNew<System::OverflowException>("Arithmetic operation resulted in an overflow."); }
void OrvaneRaiseArgument(const char* message) { RaiseNew<System::ArgumentException>(message); }
void OrvaneRaiseArgumentNull(const char* parameterName) { OrvaneRaise(OrvaneCreateArgumentNullException(parameterName)); }
void OrvaneRaiseMissingMethod(const char* signature) { RaiseNew<System::MissingMethodException>(signature); }
void OrvaneRaiseMissingArgument() { RaiseNew<System::ArgumentException>("An argument of a value-type parameter is missing."); }

void OrvaneRaiseOutOfMemory()
{
    OrvaneObject* exception = OrvaneCreateException(OrvaneClassOf<System::OutOfMemoryException>(), "Insufficient memory to continue the execution of the program.");
    OrvaneRaise(exception != nullptr ? exception : s_OutOfMemory);
}

void OrvaneRaiseInvalidCast(const OrvaneClass* from, const OrvaneClass* to)
{
    const std::string message = "Unable to cast object of type '" + OrvaneClassFullName(from) + "' to type '" + OrvaneClassFullName(to) + "'.";
    RaiseNew<System::InvalidCastException>(message.c_str());
}

OrvaneObject* OrvaneCurrentExceptionAsManaged()
{
    try
    {
        throw;
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        return wrapper.Exception();
    }
    catch (const std::bad_alloc&)
    {
        OrvaneObject* exception = OrvaneCreateException(OrvaneClassOf<System::OutOfMemoryException>(), nullptr);
        return exception != nullptr ? exception : s_OutOfMemory;
    }
    catch (const std::exception& native)
    {
        OrvaneLog("Managed runtime: native exception in managed code: %s", native.what());
        return OrvaneCreateException(OrvaneClassOf<System::Exception>(), native.what());
    }
    catch (...)
    {
        OrvaneLog("Managed runtime: unknown native exception in managed code");
        return OrvaneCreateException(OrvaneClassOf<System::Exception>(), "Unknown native exception");
    }
}

std::string OrvaneDescribeException(OrvaneObject* exception)
{
    if (exception == nullptr)
        return "null exception";
    std::string text = OrvaneClassFullName(exception->klass);
    OrvaneString* message = nullptr;
    try
    {
        message = static_cast<System::Exception*>(exception)->get_Message();
    }
    catch (...)
    {
        message = static_cast<System::Exception*>(exception)->_message;
    }
    if (message != nullptr)
        text += ": " + OrvaneStringToUTF8(message);
    return text;
}

void OrvaneReportUnhandledException(OrvaneObject* exception)
{
    OrvaneLog("Unhandled managed exception: %s", OrvaneDescribeException(exception).c_str());
    try
    {
        System::AppDomain::RaiseUnhandledException(exception);
    }
    catch (...)
    {
        OrvaneLog("Managed runtime: an unhandled-exception listener threw");
    }
}

extern "C" {

void orvane_raise_exception(OrvaneObject* exception) { OrvaneRaise(exception); }

OrvaneObject* orvane_exception_from_name_msg(OrvaneImage* image, const char* nameSpace, const char* name, const char* message)
{
    return OrvaneCreateException(OrvaneFindClass(image, nameSpace, name), message);
}

OrvaneObject* orvane_get_exception_argument_null(const char* parameterName) { return OrvaneCreateArgumentNullException(parameterName); }
}
