#pragma once
// The engine's records of platform notifications that managed wrappers own: a local one holds
// its retained platform notification, a remote one three texts and its retained payload. The
// records are allocated under the Default label; the managed finalizers free them through
// "VorelEngine.iOS.NotificationHelper::DestroyLocal" and "::DestroyRemote".
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

class NSRetainedObject;
class UILocalNotification;

struct LocalNotificationWrapper
{
    UILocalNotification* notification = nullptr;  // one reference; null once released
};

struct RemoteNotificationWrapper
{
    core::string alertBody;
    core::string soundName;
    core::string category;
    NSRetainedObject* payload = nullptr;  // one reference; null once released
};

namespace NotificationScripting
{
// Releases the held notification and clears the reference; the caller frees the wrapper.
void DestroyLocal(LocalNotificationWrapper& wrapper);
// Releases the held payload; the caller frees the wrapper, and its texts with it.
void DestroyRemote(RemoteNotificationWrapper& wrapper);
}

// Registers the two destroy bindings; each tolerates a zero record.
void RegisterNotificationBindings();

// The local notifications the application received while running or was launched with, as
// copies holding one reference each, oldest first. Kept for the process's life; nothing in the
// player reads them. Main thread.
void ReceiveLocalNotification(const UILocalNotification& notification);
const dynamic_array<UILocalNotification*>& GetReceivedLocalNotifications();
// Releases the copies, for tests.
void ClearReceivedLocalNotifications();
