/*
 * Takes readings from the shell and passes them to the engine. Acceleration, gyro and joystick
 * values go straight on to other functions, while location and heading are kept here, each update
 * replacing the whole sample. Nothing locks the samples, so updates and reads must stay on one
 * thread.
 */
#include "PlatformDependent/iPhonePlayer/Input/SensorBridge.h"

#include "PlatformDependent/iPhonePlayer/Input/MotionInput.h"
#include "PlatformDependent/iPhonePlayer/Input/MotionSensors.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// The getters return references to these, so a caller that holds one sees later updates; copy the
// sample to keep it fixed.
LocationSample s_Location {};
HeadingSample s_Heading {};
}

void UpdateLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
    float verticalAccuracy)
{
    s_Location = LocationSample { timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy };
}

void UpdateHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp)
{
    s_Heading = HeadingSample { magneticHeading, trueHeading, rawX, rawY, rawZ, timestamp };
}

const LocationSample& GetLocationSample()
{
    return s_Location;
}

const HeadingSample& GetHeadingSample()
{
    return s_Heading;
}

void SetAccelerometerSample(float x, float y, float z, double timestamp)
{
    AddAccelerationEvent(x, y, z, timestamp);
}

void SetGyroRotationRate(float x, float y, float z)
{
    StoreGyroRotationRate(x, y, z);
}

void SetGyroUnbiasedRotationRate(float x, float y, float z)
{
    StoreGyroUnbiasedRotationRate(x, y, z);
}

void SetGyroGravity(float x, float y, float z)
{
    StoreGyroGravity(x, y, z);
}

void SetGyroUserAcceleration(float x, float y, float z)
{
    StoreGyroUserAcceleration(x, y, z);
}

void SetGyroAttitude(float x, float y, float z, float w)
{
    StoreGyroAttitude(x, y, z, w);
}

bool GyroAvailableEntry()
{
    return IsGyroscopeAvailable();
}

void SetJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    ForwardJoystickAxis(joystick, axis, value);
}

void SetJoystickButton(int32_t keyCode, int32_t pressed)
{
    // Any nonzero value counts as pressed, -1 or 2 as much as 1.
    ForwardJoystickButton(keyCode, pressed != 0);
}

int32_t KeyCodeFromName(const char* name)
{
    // Null is answered here and never reaches StringToKey; an empty name does.
    return name != nullptr ? StringToKey(name) : 0;
}
