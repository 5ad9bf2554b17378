/*
 * Frees the engine's notification records for managed code and keeps the application's own copies
 * of the local notifications it received. Each destroy binding takes an untyped record, drops the
 * platform reference it holds through the matching NotificationScripting function, then frees the
 * record itself. The received list is separate from those records: it grows with each received
 * notification until it is cleared as a whole.
 */
#include "PlatformDependent/iPhonePlayer/NotificationScripting.h"

#include "Platform/iOS/UIKit/UILocalNotification.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Scripting/InternalCallRegistration.h"

namespace NotificationScripting
{
void DestroyLocal(LocalNotificationWrapper& wrapper)
{
    if (wrapper.notification != nullptr)
        wrapper.notification->Release();
    // With the reference nulled, a second call on the same wrapper does nothing instead of
    // releasing twice.
    wrapper.notification = nullptr;
}

void DestroyRemote(RemoteNotificationWrapper& wrapper)
{
    if (wrapper.payload != nullptr)
        wrapper.payload->Release();
    wrapper.payload = nullptr;
}
}

namespace
{
dynamic_array<UILocalNotification*>& ReceivedLocalNotifications()
{
    // Built on first use, so no caller depends on the order in which files initialise their
    // statics.
    static dynamic_array<UILocalNotification*> s_Received(kMemDefault);
    return s_Received;
}

void NotificationHelper_DestroyLocal(void* record)
{
    if (record == nullptr)
        return;
    LocalNotificationWrapper* wrapper = static_cast<LocalNotificationWrapper*>(record);
    NotificationScripting::DestroyLocal(*wrapper);
    // Must follow the release, which still needs the pointer stored in the record.
    DeleteObjectWithLabel(wrapper, kMemDefault);
}

void NotificationHelper_DestroyRemote(void* record)
{
    if (record == nullptr)
        return;
    RemoteNotificationWrapper* wrapper = static_cast<RemoteNotificationWrapper*>(record);
    NotificationScripting::DestroyRemote(*wrapper);
    DeleteObjectWithLabel(wrapper, kMemDefault);
}
}

void RegisterNotificationBindings()
{
    RegisterInternalCall("VorelEngine.iOS.NotificationHelper::DestroyLocal", reinterpret_cast<const void*>(&NotificationHelper_DestroyLocal));
    RegisterInternalCall("VorelEngine.iOS.NotificationHelper::DestroyRemote", reinterpret_cast<const void*>(&NotificationHelper_DestroyRemote));
}

void ReceiveLocalNotification(const UILocalNotification& notification)
{
    // The copy's reference belongs to the list until ClearReceivedLocalNotifications gives it up.
    ReceivedLocalNotifications().push_back(notification.Copy());
}

const dynamic_array<UILocalNotification*>& GetReceivedLocalNotifications()
{
    return ReceivedLocalNotifications();
}

void ClearReceivedLocalNotifications()
{
    dynamic_array<UILocalNotification*>& received = ReceivedLocalNotifications();
    // The list holds raw pointers, so emptying it alone would leave the references unreleased.
    for (UILocalNotification* notification : received)
        notification->Release();
    received.clear_dealloc();
}
