#include "Platform/ManagedRuntime/ClassLibrary/AppDomain.h"

#include <atomic>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace System
{
AppDomain* AppDomain::s_CurrentDomain = nullptr;
UnhandledExceptionEventHandler* AppDomain::UnhandledException = nullptr;

void UnhandledExceptionEventHandler::Invoke(OrvaneObject* sender, UnhandledExceptionEventArgs* arguments)
{
    OrvaneDelegateInvoke<void>(this, sender, arguments);
}

void AppDomain::Initialize(const char* friendlyName)
{
    if (s_CurrentDomain != nullptr)
        return;
    AppDomain* domain = OrvaneNew<AppDomain>();
    domain->_friendlyName = OrvaneNewString(friendlyName);
    s_CurrentDomain = domain;
}

AppDomain* AppDomain::get_CurrentDomain() { return s_CurrentDomain; }

namespace
{
// Subscribers may come and go on any thread: swap the chain with a compare-and-exchange.
template<class Change>
void UpdateListeners(Change change)
{
    std::atomic_ref<UnhandledExceptionEventHandler*> field(AppDomain::UnhandledException);
    UnhandledExceptionEventHandler* current = field.load();
    while (!field.compare_exchange_weak(current, static_cast<UnhandledExceptionEventHandler*>(change(current))))
    {
    }
}
}

void AppDomain::add_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    UpdateListeners([&](OrvaneDelegate* current) { return OrvaneDelegateCombine(current, handler); });
}

void AppDomain::remove_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    UpdateListeners([&](OrvaneDelegate* current) { return OrvaneDelegateRemove(current, handler); });
}

bool AppDomain::RaiseUnhandledException(OrvaneObject* exception)
{
    UnhandledExceptionEventHandler* handlers = std::atomic_ref<UnhandledExceptionEventHandler*>(UnhandledException).load();
    if (handlers == nullptr)
        return false;
    auto* arguments = OrvaneNew<UnhandledExceptionEventArgs>();
    arguments->_exception = exception;
    handlers->Invoke(s_CurrentDomain, arguments);
    return true;
}
}

ORVANE_CLASS(System::UnhandledExceptionEventArgs, "System", "UnhandledExceptionEventArgs", "mscorlib.dll", System::Object)
{
    ORVANE_FIELD(_exception, kOrvaneFieldPrivate);
    ORVANE_FIELD(_isTerminating, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_ExceptionObject", &System::UnhandledExceptionEventArgs::get_ExceptionObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsTerminating", &System::UnhandledExceptionEventArgs::get_IsTerminating, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::UnhandledExceptionEventHandler, "System", "UnhandledExceptionEventHandler", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::UnhandledExceptionEventHandler::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::AppDomain, "System", "AppDomain", "mscorlib.dll", System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(_friendlyName, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_CurrentDomain, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(UnhandledException, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_CurrentDomain", &System::AppDomain::get_CurrentDomain, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("add_UnhandledException", &System::AppDomain::add_UnhandledException, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_UnhandledException", &System::AppDomain::remove_UnhandledException, kOrvaneInstance, kOrvaneNotVirtual);
}
