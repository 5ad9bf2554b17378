#include "PlatformDependent/iPhonePlayer/Input/MotionSensors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/iOS/Sensors/CoreLocation.h"
#include "Platform/iOS/Sensors/CoreMotion.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/Input/MotionInput.h"
#include "PlatformDependent/iPhonePlayer/Input/SensorBridge.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"

namespace
{
int32_t s_Orientation = 1;
bool s_GyroscopeUpdates = false;

// A shell whose content orientation and gyroscope flag the test sets; the previous callbacks
// come back afterwards.
class MotionSensorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousShell = GetShellCallbacks();
        ShellCallbacks shell = m_PreviousShell;
        shell.contentOrientation = [] { return s_Orientation; };
        shell.gyroscopeUpdatesEnabled = [] { return s_GyroscopeUpdates; };
        SetShellCallbacks(shell);
        s_Orientation = 1;
        s_GyroscopeUpdates = false;
        ResetScriptedMotion();
        ResetMotionSensors();
        ResetMotionInput();
        InitNativeInput();
    }
    void TearDown() override
    {
        ResetMotionSensors();
        ResetScriptedMotion();
        ResetMotionInput();
        ResetTouchesForFrame();
        SetShellCallbacks(m_PreviousShell);
    }

    std::vector<AccelerationEvent> Events()
    {
        std::vector<AccelerationEvent> events(AccelerationEventCount());
        for (uint32_t index = 0; index < events.size(); ++index)
            EXPECT_TRUE(CopyAccelerationEvent(index, &events[index]));
        return events;
    }

    ShellCallbacks m_PreviousShell {};
    ScopedPlayerSettings m_Settings;
};

void ExpectVector(const Vector3f& actual, float x, float y, float z, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
    EXPECT_FLOAT_EQ(actual.z, z) << what;
}

void ExpectQuaternion(const Quaternionf& actual, const Quaternionf& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-6f) << what;
}
}

TEST_F(MotionSensorsTest, TheAccelerometerRunsAtThePlayerSettingsFrequencyAndNotAtZero)
{
    m_Settings.Get().accelerometerFrequency = 60;
    StartMotionSensors();
    EXPECT_EQ(AccelerometerUpdateInterval(), static_cast<double>(1.0f / 60.0f));
    // A second start keeps the running manager as it is.
    m_Settings.Get().accelerometerFrequency = 10;
    StartMotionSensors();
    EXPECT_EQ(AccelerometerUpdateInterval(), static_cast<double>(1.0f / 60.0f));
    // A start after a stop makes a new manager, which starts the accelerometer again.
    StopMotionSensors();
    StartMotionSensors();
    EXPECT_EQ(AccelerometerUpdateInterval(), static_cast<double>(1.0f / 10.0f));

    StopMotionSensors();
    m_Settings.Get().accelerometerFrequency = 0;
    StartMotionSensors();
    EXPECT_EQ(AccelerometerUpdateInterval(), 0.0);
    ScriptAccelerometerData(CMAccelerometerData { { 0.5, 0.0, 0.0 }, 1.0 });
    PollAccelerometer();
    EXPECT_EQ(AccelerationEventCount(), 0u);
}

TEST_F(MotionSensorsTest, AccelerationIsTurnedIntoTheContentOrientation)
{
    struct Case
    {
        int32_t orientation;
        float x, y;
    };
    const Case cases[] = {
        { 1, 1.0f, 0.0f },
        { 2, -1.0f, 0.0f },
        { 3, 0.0f, 1.0f },
        { 4, 0.0f, -1.0f },
    };
    m_Settings.Get().accelerometerFrequency = 60;
    StartMotionSensors();
    double time = 1.0;
    for (const Case& test : cases)
    {
        s_Orientation = test.orientation;
        ScriptAccelerometerData(CMAccelerometerData { { 1.0, 0.0, -0.25 }, time });
        time += 1.0;
        PollAccelerometer();
        CommitTouchFrame();
        const std::vector<AccelerationEvent> events = Events();
        ASSERT_EQ(events.size(), 1u) << test.orientation;
        EXPECT_EQ(events[0].x, test.x) << test.orientation;
        EXPECT_EQ(events[0].y, test.y) << test.orientation;
        EXPECT_EQ(events[0].z, -0.25f) << test.orientation;
    }
}

TEST_F(MotionSensorsTest, EachFrameHoldsItsOwnSampleWithTheTimeSinceThePreviousOne)
{
    m_Settings.Get().accelerometerFrequency = 60;
    StartMotionSensors();
    const double stamps[] = { 10.0, 10.5, 10.5 };
    const float deltas[] = { 0.0f, 0.5f, 0.0f };  // the first sample and an unchanged time give 0
    for (int frame = 0; frame < 3; ++frame)
    {
        ScriptAccelerometerData(CMAccelerometerData { { 0.1 * (frame + 1), 0.0, 0.0 }, stamps[frame] });
        PollAccelerometer();
        const std::vector<AccelerationEvent> events = Events();
        ASSERT_EQ(events.size(), 1u) << frame;
        EXPECT_FLOAT_EQ(events[0].x, 0.1f * static_cast<float>(frame + 1)) << frame;
        EXPECT_EQ(events[0].timeDelta, deltas[frame]) << frame;
        CommitTouchFrame();
    }
    ResetTouchesForFrame();
    EXPECT_EQ(AccelerationEventCount(), 0u);
    ExpectVector(LastAcceleration(), 0.0f, 0.0f, 0.0f, "after a reset");
}

TEST_F(MotionSensorsTest, SamplesOfOneFrameStopAt120)
{
    for (int sample = 0; sample < 130; ++sample)
        SetAccelerometerSample(static_cast<float>(sample), 0.0f, 0.0f, 1.0 + sample);
    EXPECT_EQ(AccelerationEventCount(), static_cast<uint32_t>(kMaxAccelerationEvents));
    // The dropped samples still count as the latest reading.
    ExpectVector(LastAcceleration(), 129.0f, 0.0f, 0.0f, "last");
    AccelerationEvent untouched = { 7.0f, 7.0f, 7.0f, 7.0f };
    EXPECT_FALSE(CopyAccelerationEvent(kMaxAccelerationEvents, &untouched));
    EXPECT_EQ(untouched.x, 7.0f);
}

TEST_F(MotionSensorsTest, WithoutGyroscopeUpdatesTheStateIsZeroWithTheOrientedIdentity)
{
    ScriptGyroData(CMGyroData { { 1.0, 2.0, 3.0 }, 1.0 });
    StartMotionSensors();
    s_Orientation = 2;
    PollGyroscope();
    const GyroState& gyro = GetGyroState();
    ExpectVector(gyro.rotationRate, 0.0f, 0.0f, 0.0f, "rate");
    ExpectVector(gyro.gravity, 0.0f, 0.0f, 0.0f, "gravity");
    ExpectQuaternion(gyro.attitude, Quaternionf(0.0f, 0.0f, 1.0f, 0.0f), "attitude");
    EXPECT_TRUE(GyroAvailableEntry());
    ResetMotionSensors();
    EXPECT_FALSE(GyroAvailableEntry());
}

TEST_F(MotionSensorsTest, GyroscopeAndDeviceMotionAreTurnedIntoTheContentOrientation)
{
    s_GyroscopeUpdates = true;
    s_Orientation = 3;
    StartMotionSensors();
    ScriptGyroData(CMGyroData { { 1.0, 2.0, 3.0 }, 1.0 });
    ScriptDeviceMotion(CMDeviceMotion { { 0.0, 0.0, 0.0, 1.0 }, { 4.0, 5.0, 6.0 }, { 0.0, -1.0, 0.0 }, { 0.5, 0.25, 0.125 }, 1.0 });
    PollGyroscope();
    const GyroState& gyro = GetGyroState();
    // Orientation 3 turns (x, y) into (-y, x).
    ExpectVector(gyro.rotationRate, -2.0f, 1.0f, 3.0f, "rate");
    ExpectVector(gyro.unbiasedRotationRate, -5.0f, 4.0f, 6.0f, "unbiased rate");
    ExpectVector(gyro.gravity, 1.0f, 0.0f, 0.0f, "gravity");
    ExpectVector(gyro.userAcceleration, -0.25f, 0.5f, 0.125f, "user acceleration");
    ExpectQuaternion(gyro.attitude, Quaternionf(0.0f, 0.0f, 0.70710677f, -0.70710677f), "attitude");
}

TEST(MotionSensors, RotationBetweenVectors)
{
    struct Case
    {
        Vector3f u, v;
        Quaternionf expected;
    };
    const float half = 0.70710677f;
    const Case cases[] = {
        { Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, -1.0f), Quaternionf::identity },
        { Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, -1.0f), Quaternionf(0.0f, 0.0f, 1.0f, 0.0f) },
        { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f), Quaternionf::identity },
        { Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.0f, 3.0f, 0.0f), Quaternionf(0.0f, 0.0f, half, half) },
    };
    for (const Case& test : cases)
        ExpectQuaternion(RotationBetweenVectors(test.u, test.v), test.expected, "case");
}

TEST_F(MotionSensorsTest, HeadingsAreMeasuredFromTheContentsTop)
{
    struct Case
    {
        int32_t orientation;
        float heading;
    };
    const Case cases[] = { { 1, 10.0f }, { 2, 190.0f }, { 3, 100.0f }, { 4, 280.0f } };
    const CLLocationManagerDelegate& delegate = GetLocationServiceDelegate();
    for (const Case& test : cases)
    {
        s_Orientation = test.orientation;
        delegate.didUpdateHeading(CLHeading { 10.0, 20.0, 1.0, 0.0, 5.0, 1234.5 });
        const HeadingSample& sample = GetHeadingSample();
        EXPECT_FLOAT_EQ(sample.magneticHeading, test.heading) << test.orientation;
        EXPECT_FLOAT_EQ(sample.trueHeading, std::fmod(test.heading + 10.0f, 360.0f)) << test.orientation;
        EXPECT_EQ(sample.rawZ, 5.0f);
        EXPECT_EQ(sample.timestamp, 1234.5);
    }
    EXPECT_EQ(GetHeadingSample().rawX, 0.0f);   // (1, 0) in orientation 4
    EXPECT_EQ(GetHeadingSample().rawY, -1.0f);
    EXPECT_EQ(HeadingServiceStatus(), kLocationServiceRunning);
    EXPECT_FALSE(delegate.shouldDisplayHeadingCalibration());
}

TEST_F(MotionSensorsTest, TheNewestLocationIsStoredAndAnErrorFailsBothServices)
{
    const CLLocationManagerDelegate& delegate = GetLocationServiceDelegate();
    EXPECT_EQ(LocationServiceStatus(), kLocationServiceStopped);
    const CLLocation locations[] = {
        { 100.0, 1.0, 2.0, 3.0, 4.0, 5.0 },
        { 200.0, 48.5, 9.25, 310.0, 65.0, 10.0 },
    };
    delegate.didUpdateLocations(locations, 2);
    const LocationSample& sample = GetLocationSample();
    EXPECT_EQ(sample.timestamp, 200.0);
    EXPECT_EQ(sample.latitude, 48.5f);
    EXPECT_EQ(sample.longitude, 9.25f);
    EXPECT_EQ(sample.altitude, 310.0f);
    EXPECT_EQ(sample.horizontalAccuracy, 65.0f);
    EXPECT_EQ(sample.verticalAccuracy, 10.0f);
    EXPECT_EQ(LocationServiceStatus(), kLocationServiceRunning);
    // An empty list changes nothing.
    delegate.didUpdateLocations(nullptr, 0);
    EXPECT_EQ(GetLocationSample().timestamp, 200.0);

    delegate.didFailWithError(1);
    EXPECT_EQ(LocationServiceStatus(), kLocationServiceFailed);
    EXPECT_EQ(HeadingServiceStatus(), kLocationServiceFailed);

    SetScriptedHeadingAvailable(false);
    EXPECT_FALSE(IsHeadingAvailable());
    SetScriptedHeadingAvailable(true);
    EXPECT_TRUE(IsHeadingAvailable());
}

TEST_F(MotionSensorsTest, ThePlayerSettingsTheShellApplies)
{
    EXPECT_FALSE(AnimateRotationSetting());
    m_Settings.Get().useOSAutorotation = true;
    EXPECT_TRUE(AnimateRotationSetting());
    m_Settings.Get().hideHomeButton = true;
    EXPECT_TRUE(HideHomeIndicatorSetting());
    m_Settings.Get().accelerometerFrequency = 30;
    EXPECT_EQ(AccelerometerFrequencySetting(), 30);

    struct Case
    {
        int32_t mode;
        bool top, left, bottom, right;
    };
    const Case cases[] = {
        { 0, false, false, false, false },
        { 1, true, false, false, false },
        { 2, false, true, false, false },
        { 4, false, false, true, false },
        { 8, false, false, false, true },
        { 15, true, true, true, true },
    };
    for (const Case& test : cases)
    {
        m_Settings.Get().deferSystemGesturesMode = test.mode;
        EXPECT_EQ(DeferSystemGesturesTop(), test.top) << test.mode;
        EXPECT_EQ(DeferSystemGesturesLeft(), test.left) << test.mode;
        EXPECT_EQ(DeferSystemGesturesBottom(), test.bottom) << test.mode;
        EXPECT_EQ(DeferSystemGesturesRight(), test.right) << test.mode;
    }
}

TEST(SensorBridge, KeyCodeFromNameAnswersZeroForEmptyAndUnknownNames)
{
    EXPECT_EQ(KeyCodeFromName(""), 0);
    EXPECT_EQ(KeyCodeFromName(nullptr), 0);
    EXPECT_EQ(KeyCodeFromName("no such key"), 0);
    EXPECT_NE(KeyCodeFromName("joystick 2 button 4"), 0);
    EXPECT_NE(KeyCodeFromName("joystick button 16"), 0);
}
