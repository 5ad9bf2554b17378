/*
 * Returns a finalized remote notification's engine record through NotificationHelper and registers
 * the managed class with its one field. Finalize leaves notificationWrapper set, so calling it by
 * hand requires clearing the field before the collector finalizes the object again.
 */
#include "managed/engine-api/ios/RemoteNotification.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/ios/NotificationHelper.h"

namespace VorelEngine::iOS
{
// The runtime runs the base finalizer after this one, also when it throws.
void RemoteNotification::Finalize() { NotificationHelper::DestroyRemote(notificationWrapper); }
}

ORVANE_CLASS(VorelEngine::iOS::RemoteNotification, "VorelEngine.iOS", "RemoteNotification", kCoreModule, System::Object)
{
    using VorelEngine::iOS::RemoteNotification;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(notificationWrapper, kOrvaneFieldPrivate);
    ORVANE_METHOD("Finalize", &RemoteNotification::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
}
