/*
 * Tests the callback hub, the feature usage table, the subsystem descriptors and the plug-in
 * interface table. The hub tests register small functions that append a word to s_Runs, then call
 * the global step and hook slots directly and compare the words with the expected order. Hub,
 * interfaces and descriptors are shared by the whole process, so the hub tests take their
 * callbacks off again and the interface test picks a fresh id for each run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "Modules/XR/XRCallbackHub.h"
#include "Modules/XR/XRFeatureUsage.h"
#include "Modules/XR/XRSubsystemDescriptors.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

namespace
{
// Shared by the callbacks below, which take no context argument; a test clears it before it runs
// any step.
std::vector<std::string> s_Runs;

void RunsFirst() { s_Runs.push_back("first"); }
void RunsSecond() { s_Runs.push_back("second"); }
void RunsUpdate() { s_Runs.push_back("update"); }
void RunsFixed() { s_Runs.push_back("fixed"); }
void RunsFrameStarted() { s_Runs.push_back("frame started"); }
void RunsOnDevice() { s_Runs.push_back("on device"); }
void RunsFrameComplete() { s_Runs.push_back("frame complete"); }
void RunsPaused(bool paused) { s_Runs.push_back(paused ? "paused" : "resumed"); }

// Counts the ownership moves the hub makes around list 8.
class OwnershipDevice : public GfxDeviceNull
{
public:
    // Only counts and does not call the base class, so the test sees the calls without any real
    // change of ownership.
    void AcquireThreadOwnership() override { ++acquired; }
    void ReleaseThreadOwnership() override { ++released; }
    int acquired = 0;
    int released = 0;
};

// Calls through the table as it stands, so the slot must be filled; fetching the hub first makes
// sure of that.
void RunStep(uint32_t step)
{
    GetPlayerLoopStepTable().nativeSteps[step]();
}

void RunHook(uint32_t slot)
{
    // Takes the full slot number: 231 becomes entry 7, the same sum the hub does when it installs
    // its hooks.
    GetPlayerLoopStepTable().frameHooks[slot - 224]();
}

TEST(XRCallbackHub, StepsAndHooksRunTheirListsInOrder)
{
    XRCallbackHub& hub = GetXRCallbackHub();
    s_Runs.clear();
    // The second list is filled before the first, so the expected "first", "second" can only come
    // from the order in which the step runs its lists.
    hub.GetList(XRCallbackHub::kEarlyUpdateSecond).Register(RunsSecond);
    hub.GetList(XRCallbackHub::kEarlyUpdate).Register(RunsFirst);
    hub.GetList(XRCallbackHub::kUpdate).Register(RunsUpdate);
    hub.GetList(XRCallbackHub::kFixedUpdate).Register(RunsFixed);
    hub.GetList(XRCallbackHub::kFrameStarted).Register(RunsFrameStarted);
    hub.GetList(XRCallbackHub::kFrameComplete).Register(RunsFrameComplete);
    hub.GetPauseList().Register(RunsPaused);

    RunStep(4);
    RunStep(28);
    RunStep(45);
    RunHook(231);
    RunHook(232);
    // Goes through the global event rather than the list, which also checks that the hub joined
    // it.
    GetGlobalCallbacks().pauseChanged.Invoke(true);
    const std::vector<std::string> expected = { "first", "second", "update", "fixed", "frame started", "frame complete", "paused" };
    EXPECT_EQ(s_Runs, expected);

    // The hub outlives this test, so a callback left behind would add words to the runs of later
    // tests.
    hub.GetList(XRCallbackHub::kEarlyUpdateSecond).Unregister(RunsSecond);
    hub.GetList(XRCallbackHub::kEarlyUpdate).Unregister(RunsFirst);
    hub.GetList(XRCallbackHub::kUpdate).Unregister(RunsUpdate);
    hub.GetList(XRCallbackHub::kFixedUpdate).Unregister(RunsFixed);
    hub.GetList(XRCallbackHub::kFrameStarted).Unregister(RunsFrameStarted);
    hub.GetList(XRCallbackHub::kFrameComplete).Unregister(RunsFrameComplete);
    hub.GetPauseList().Unregister(RunsPaused);
}

TEST(XRCallbackHub, FrameStartHoldsTheDeviceOnlyForAThreadedNonEmptyList)
{
    // The test must make its counting device the current one, so it runs only where no device
    // exists yet.
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    OwnershipDevice* device = NewObjectWithLabel<OwnershipDevice>(kMemGfxDevice);
    InitializeGfxDevice(device);
    // Kept so that the mode can be put back after the cases have changed it.
    const int32_t previousMode = GetGfxThreadingMode();
    XRCallbackHub& hub = GetXRCallbackHub();
    hub.GetList(XRCallbackHub::kFrameStarted).Register(RunsFrameStarted);
    struct Case
    {
        const char* name;
        int32_t mode;
        bool onDevice;
        std::vector<std::string> runs;
        int moves;
    };
    // Ownership should move once only when the mode is threaded and list 8 has a callback. Each of
    // the other two cases takes away one of those conditions and expects 0 moves.
    const Case cases[] = {
        { "threaded, empty list 8", kGfxThreadingModeThreaded, false, { "frame started" }, 0 },
        { "threaded", kGfxThreadingModeThreaded, true, { "on device", "frame started" }, 1 },
        { "direct", kGfxThreadingModeDirect, true, { "on device", "frame started" }, 0 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        s_Runs.clear();
        // One device serves all the cases, so its counters start again from zero for each.
        device->acquired = device->released = 0;
        SetGfxThreadingMode(test.mode);
        if (test.onDevice)
            hub.GetList(XRCallbackHub::kFrameStartedOnDevice).Register(RunsOnDevice);
        RunHook(231);
        // Done before the checks and in each case, so that the next one starts with list 8 empty.
        hub.GetList(XRCallbackHub::kFrameStartedOnDevice).Unregister(RunsOnDevice);
        EXPECT_EQ(s_Runs, test.runs);
        EXPECT_EQ(device->acquired, test.moves);
        EXPECT_EQ(device->released, test.moves);
    }
    hub.GetList(XRCallbackHub::kFrameStarted).Unregister(RunsFrameStarted);
    SetGfxThreadingMode(previousMode);
    // Comes after the loop because the cases read the counters through the device pointer.
    DestroyGfxDevice();
}

TEST(XRFeatureUsage, IdsAreTheSeededHashOfTheNameAndTheTableHoldsEveryUsage)
{
    // The 9 is the length of "IsTracked" without its terminator; hashing the terminator too would
    // give another id.
    EXPECT_EQ(XRFeatureUsageId("IsTracked"), XXH32("IsTracked", 9, 0x8F37154Bu));
    EXPECT_EQ(MakeXRFeatureUsageName("IsTracked").id, XRFeatureUsageId("IsTracked"));
    const XRFeatureUsageName* usages = GetXRFeatureUsageNames();
    // The spots sit at the edges of the table's groups. Three single names and 5 x 6 pose names
    // fill 0 to 32, BatteryLevel is 33, 22 controls fill 34 to 55, 20 buttons 56 to 75 and 28 axes
    // 76 to 103. A name added or lost in an earlier group shifts the later spots.
    const std::pair<int, const char*> spots[] = {
        { 0, "None" }, { 1, "IsTracked" }, { 3, "DevicePosition" }, { 32, "CameraAngularAcceleration" }, { 33, "BatteryLevel" },
        { 46, "PrimaryButton" }, { 55, "Thumbrest" }, { 56, "ButtonId0" }, { 75, "ButtonId19" }, { 76, "AxisId1" }, { 103, "AxisId28" },
    };
    for (const auto& [index, name] : spots)
    {
        EXPECT_EQ(usages[index].name, name);
        EXPECT_EQ(usages[index].id, XRFeatureUsageId(name));
    }
}

// Fills the whole record with the marker and then writes the identifier and its terminator over
// the start. The rest keeps the marker, so records for the same device can be told apart. The
// identifier must fit in the record with its terminator.
XRSubsystemDescriptorRecord Descriptor(const char* identifier, char marker)
{
    XRSubsystemDescriptorRecord record;
    std::memset(record.bytes, marker, sizeof(record.bytes));
    std::strcpy(record.bytes, identifier);
    return record;
}

TEST(XRSubsystemDescriptors, PluginsRegisterEnabledDescriptorsIgnoringCaseAndTheLatestWins)
{
    ScopedManager<BuildSettings, kBuildSettingsSlot> build;
    build.Get().enabledVRDevices.push_back(core::string("Cardboard"));
    build.Get().enabledVRDevices.push_back(core::string("Stereo"));
    const XRSubsystemInterface* xr = static_cast<const XRSubsystemInterface*>(
        GetPluginInterfaces()->GetInterfaceSplit(kXRSubsystemInterfaceGUIDHigh, kXRSubsystemInterfaceGUIDLow));
    ASSERT_NE(xr, nullptr);
    XRSubsystemDescriptors& descriptors = GetXRSubsystemDescriptors();

    const XRSubsystemDescriptorRecord first = Descriptor("CARDBOARD", 'a');
    const XRSubsystemDescriptorRecord other = Descriptor("stereo", 'b');
    const XRSubsystemDescriptorRecord again = Descriptor("cardBoard", 'c');
    // Has an enabled name as its beginning, so it shows that the whole identifier must match.
    const XRSubsystemDescriptorRecord unlisted = Descriptor("Cardboard2", 'd');
    XRSubsystemDescriptorRecord unterminatedBytes;
    // No zero byte anywhere, so the identifier never ends inside the record; it is expected to be
    // dropped.
    std::memset(unterminatedBytes.bytes, 'S', sizeof(unterminatedBytes.bytes));
    const XRSubsystemDescriptorRecord& unterminated = unterminatedBytes;
    for (const XRSubsystemDescriptorRecord* record : { &first, &other, &again, &unlisted, &unterminated })
        xr->RegisterDescriptor(record);
    // Neither a null record nor the forward call may change the list checked below.
    xr->RegisterDescriptor(nullptr);
    xr->ForwardToVRDevice();

    // One record per identifier, the latest last.
    const dynamic_array<XRSubsystemDescriptorRecord>& records = descriptors.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    // The third record replaces the first, which differs from it only in case, and goes to the
    // end. That leaves the "stereo" record at 0 and the 'c' record at 1.
    EXPECT_EQ(std::memcmp(records[0].bytes, other.bytes, XRSubsystemDescriptorRecord::kSize), 0);
    EXPECT_EQ(std::memcmp(records[1].bytes, again.bytes, XRSubsystemDescriptorRecord::kSize), 0);

    // Without enabled devices every descriptor is dropped.
    build.Get().enabledVRDevices.clear();
    xr->RegisterDescriptor(&first);
    EXPECT_EQ(records.size(), 2u);
}

TEST(PluginInterfaces, TheFirstRegistrationOfAnIdStays)
{
    // Static, so the registered addresses stay valid after the test returns.
    static int first = 1;
    static int second = 2;
    static uint64_t run = 0;
    // Steps by two so that low + 1 is never registered: the first run uses 0x567A and checks
    // 0x567B, the second uses 0x567C.
    const uint64_t low = 0x5678 + 2 * ++run;  // a fresh id on every run of the test
    PluginInterfaces& interfaces = *GetPluginInterfaces();
    const PluginInterfaceGUID guid = { 0x1234, low };
    EXPECT_EQ(interfaces.GetInterface(&guid), nullptr);
    interfaces.RegisterInterface(&guid, &first);
    // Same id in its split form with another pointer; the lookups below must still give the first
    // one in both forms.
    interfaces.RegisterInterfaceSplit(0x1234, low, &second);
    EXPECT_EQ(interfaces.GetInterface(&guid), &first);
    EXPECT_EQ(interfaces.GetInterfaceSplit(0x1234, low), &first);
    EXPECT_EQ(interfaces.GetInterfaceSplit(0x1234, low + 1), nullptr);
}
}
