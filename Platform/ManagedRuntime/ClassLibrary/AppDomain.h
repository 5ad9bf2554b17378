#pragma once
// System.AppDomain with its UnhandledException event, raised for exceptions that nobody caught on
// finalizer and runtime threads.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"

namespace System
{
struct UnhandledExceptionEventArgs : OrvaneObject
{
    OrvaneObject* _exception;
    bool _isTerminating;

    OrvaneObject* get_ExceptionObject() { return _exception; }
    bool get_IsTerminating() { return _isTerminating; }
};

// void UnhandledExceptionEventHandler(object sender, UnhandledExceptionEventArgs e)
struct UnhandledExceptionEventHandler : MulticastDelegate
{
    void Invoke(OrvaneObject* sender, UnhandledExceptionEventArgs* arguments);
};

struct AppDomain : OrvaneObject
{
    OrvaneString* _friendlyName;

    static AppDomain* s_CurrentDomain;
    static UnhandledExceptionEventHandler* UnhandledException;     // null while nobody listens

    // Makes the current domain's object when the runtime starts.
    static void Initialize(const char* friendlyName);
    static AppDomain* get_CurrentDomain();
    void add_UnhandledException(UnhandledExceptionEventHandler* handler);
    void remove_UnhandledException(UnhandledExceptionEventHandler* handler);
    // Invokes the listeners in subscription order; answers whether any listened.
    static bool RaiseUnhandledException(OrvaneObject* exception);
};
}
