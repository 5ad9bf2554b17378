/*
 * Connects the domain's unhandled-exception event to the log and to the engine. RegisterUECatcher
 * subscribes OnDomainUnhandledException; when the event fires, that method logs the whole chain
 * and then passes type name, message and stack of the outermost exception to the native handler.
 */
#include "managed/engine-api/services/logging/UnhandledExceptionHandler.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/AppDomain.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
void (*s_NativeUnhandledExceptionHandler)(OrvaneString*, OrvaneString*, OrvaneString*) = nullptr;
}

namespace VorelEngine
{
System::UnhandledExceptionEventHandler* UnhandledExceptionHandler::s_Handler = nullptr;

// The delegate is made once and reused, but every call subscribes it to the current domain again.
void UnhandledExceptionHandler::RegisterUECatcher()
{
    if (s_Handler == nullptr)
        s_Handler = OrvaneNewDelegate<System::UnhandledExceptionEventHandler>(nullptr, &OnDomainUnhandledException);
    System::AppDomain::get_CurrentDomain()->add_UnhandledException(s_Handler);
}

void UnhandledExceptionHandler::OnDomainUnhandledException(OrvaneObject*, System::UnhandledExceptionEventArgs* arguments)
{
    OrvaneObject* thrown = arguments->get_ExceptionObject();
    // A thrown object need not be an Exception. Such an object has no message or stack to read, so
    // nothing is logged and the engine is still notified, with three nulls.
    if (!OrvaneIsInstance(thrown, OrvaneClassOf<System::Exception>()))
    {
        NativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
        return;
    }
    System::Exception* exception = static_cast<System::Exception*>(thrown);
    LogExceptionChain(exception);
    // The class name alone, without its namespace.
    OrvaneString* typeName = OrvaneNewString(exception->klass->name);
    OrvaneString* message = exception->get_Message();
    OrvaneString* stackTrace = exception->get_StackTrace();
    NativeUnhandledExceptionHandler(typeName, message, stackTrace);
}

// Runs from the outermost exception inwards, the reverse of the order in
// ExtractStringFromExceptionInternal's stack text. Null logs nothing.
void UnhandledExceptionHandler::LogExceptionChain(System::Exception* exception)
{
    for (System::Exception* current = exception; current != nullptr; current = current->get_InnerException())
        Debug::LogException(current);
}

// The signature string names the engine function to call, so it has to agree with the parameters
// here.
void UnhandledExceptionHandler::NativeUnhandledExceptionHandler(OrvaneString* exceptionType, OrvaneString* message, OrvaneString* stackTrace)
{
    OrvaneInternalCall(s_NativeUnhandledExceptionHandler,
        "VorelEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,System.String,System.String)")(
        exceptionType, message, stackTrace);
}
}

ORVANE_CLASS(VorelEngine::UnhandledExceptionHandler, "VorelEngine", "UnhandledExceptionHandler", kCoreModule, System::Object)
{
    using VorelEngine::UnhandledExceptionHandler;
    ORVANE_STATIC_FIELD(s_Handler, kOrvaneFieldPrivate);
    ORVANE_METHOD("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDomainUnhandledException", &UnhandledExceptionHandler::OnDomainUnhandledException, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("LogExceptionChain", &UnhandledExceptionHandler::LogExceptionChain, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("NativeUnhandledExceptionHandler", &UnhandledExceptionHandler::NativeUnhandledExceptionHandler, kOrvaneStatic,
        kOrvaneNotVirtual);
}
