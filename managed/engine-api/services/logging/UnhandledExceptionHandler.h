#pragma once
// Catches managed exceptions nobody handled: logs the chain, then hands the outermost to the
// engine, which keeps its texts for the crash report.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
struct Exception;
struct UnhandledExceptionEventArgs;
struct UnhandledExceptionEventHandler;
}

namespace VorelEngine
{
struct UnhandledExceptionHandler : OrvaneObject
{
    static System::UnhandledExceptionEventHandler* s_Handler;   // made on first registration

    // Adds the cached handler to the current domain's unhandled-exception event.
    static void RegisterUECatcher();
    static void OnDomainUnhandledException(OrvaneObject* sender, System::UnhandledExceptionEventArgs* arguments);
    // The exception, then each inner one, as exception entries.
    static void LogExceptionChain(System::Exception* exception);
    static void NativeUnhandledExceptionHandler(OrvaneString* exceptionType, OrvaneString* message, OrvaneString* stackTrace);
};
}
