#pragma once

#include <cstdint>

// The plain setters through which the shell's sensor and controller code hands its readings to
// the engine, and the location and heading samples the engine's location input reads. Main
// thread only.

struct LocationSample
{
    double timestamp;           // seconds since 1970
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};

struct HeadingSample
{
    float magneticHeading;      // degrees
    float trueHeading;
    float rawX, rawY, rawZ;     // raw magnetic vector
    double timestamp;           // seconds since 1970
};

void UpdateLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
    float verticalAccuracy);
void UpdateHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp);
// The latest samples; all zero until the first.
const LocationSample& GetLocationSample();
const HeadingSample& GetHeadingSample();

void SetAccelerometerSample(float x, float y, float z, double timestamp);
void SetGyroRotationRate(float x, float y, float z);
void SetGyroUnbiasedRotationRate(float x, float y, float z);
void SetGyroGravity(float x, float y, float z);
void SetGyroUserAcceleration(float x, float y, float z);
void SetGyroAttitude(float x, float y, float z, float w);
bool GyroAvailableEntry();

void SetJoystickAxis(int32_t joystick, int32_t axis, float value);
void SetJoystickButton(int32_t keyCode, int32_t pressed);
// The key code of a key name; 0 for a null, empty or unknown name.
int32_t KeyCodeFromName(const char* name);
