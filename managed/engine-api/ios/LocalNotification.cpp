/*
 * Gives a finalized local notification's engine record back to the platform and registers the
 * managed class. Finalize only forwards the raw pointer to NotificationHelper, and a zero pointer
 * goes through unchecked because the helper accepts it. The static constructor computes the
 * reference date in ticks.
 */
#include "managed/engine-api/ios/LocalNotification.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Time/DateTime.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/ios/NotificationHelper.h"

namespace
{
void LocalNotification_cctor()
{
    System::DateTime referenceDate;
    referenceDate.ctorDateTimeKind(2001, 1, 1, 0, 0, 0, System::DateTimeKind::Utc);
    VorelEngine::iOS::LocalNotification::m_NSReferenceDateTicks = referenceDate.get_Ticks();
}
}

namespace VorelEngine::iOS
{
// Reads 0 until the static constructor above has run, so the class must be initialized before the
// value is used.
int64_t LocalNotification::m_NSReferenceDateTicks = 0;

// The runtime runs the base finalizer after this one, also when it throws.
void LocalNotification::Finalize() { NotificationHelper::DestroyLocal(notificationWrapper); }
}

ORVANE_CLASS(VorelEngine::iOS::LocalNotification, "VorelEngine.iOS", "LocalNotification", kCoreModule, System::Object)
{
    using VorelEngine::iOS::LocalNotification;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(notificationWrapper, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(m_NSReferenceDateTicks, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&LocalNotification_cctor);
    ORVANE_METHOD("Finalize", &LocalNotification::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
}
