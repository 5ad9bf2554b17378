/*
 * Checks that finalizing a notification wrapper releases the platform object and that an empty
 * wrapper finalizes without raising. The tests build engine records by hand, attach them to
 * managed objects and call Finalize directly instead of waiting for a collection. The bindings
 * must be registered first, since Finalize ends in a native call.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/iOS/UIKit/UILocalNotification.h"
#include "PlatformDependent/iPhonePlayer/NotificationScripting.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/ios/LocalNotification.h"
#include "managed/engine-api/ios/RemoteNotification.h"

namespace
{
using VorelEngine::iOS::LocalNotification;
using VorelEngine::iOS::RemoteNotification;

TEST(NotificationRecords, FinalizersReleaseThePlatformObjectsAndFreeTheRecords)
{
    ScopedFixtureMonoManager managed;
    RegisterNotificationBindings();
    UILocalNotification* platformLocal = UILocalNotification::New();
    // The second reference keeps the object alive past the finalizer, so its count can still be
    // read: two before, one after.
    platformLocal->Retain();
    LocalNotificationWrapper* localRecord = NewObjectWithLabel<LocalNotificationWrapper>(kMemDefault);
    localRecord->notification = platformLocal;
    LocalNotification* local = OrvaneNew<LocalNotification>();
    local->notificationWrapper = localRecord;
    local->Finalize();
    // The collector finalizes the object again later: its record is gone by then.
    local->notificationWrapper = nullptr;
    EXPECT_EQ(platformLocal->RetainCount(), 1);
    platformLocal->Release();

    UILocalNotification* payload = UILocalNotification::New();
    payload->Retain();
    RemoteNotificationWrapper* remoteRecord = NewObjectWithLabel<RemoteNotificationWrapper>(kMemDefault);
    // Gives the record heap storage of its own, so that freeing it has to destroy the string too.
    remoteRecord->alertBody = "a message long enough to live outside the inline buffer";
    remoteRecord->payload = payload;
    RemoteNotification* remote = OrvaneNew<RemoteNotification>();
    remote->notificationWrapper = remoteRecord;
    remote->Finalize();
    remote->notificationWrapper = nullptr;
    EXPECT_EQ(payload->RetainCount(), 1);
    payload->Release();
}

TEST(NotificationRecords, AZeroRecordFinalizesHarmlessly)
{
    ScopedFixtureMonoManager managed;
    RegisterNotificationBindings();
    // Nothing assigns notificationWrapper here, so both finalizers pass on a zero record.
    LocalNotification* local = OrvaneNew<LocalNotification>();
    RemoteNotification* remote = OrvaneNew<RemoteNotification>();
    EXPECT_EQ(RaisedExceptionClass([&] { local->Finalize(); }), "");
    EXPECT_EQ(RaisedExceptionClass([&] { remote->Finalize(); }), "");
}

TEST(NotificationRecords, PlatformDatesCountFromTheFirstOf2001)
{
    ScopedFixtureMonoManager managed;
    // Forces the static constructor to run; without it the field could still hold its initial 0.
    OrvaneEnsureClassInitialized(OrvaneClassOf<LocalNotification>());
    // 2000 Gregorian years are 730485 days, and each day has 864000000000 ticks.
    EXPECT_EQ(LocalNotification::m_NSReferenceDateTicks, 631139040000000000);
}
}
