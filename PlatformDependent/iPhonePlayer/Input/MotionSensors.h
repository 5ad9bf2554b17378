#pragma once

#include <cstdint>

struct CLLocationManagerDelegate;
struct Quaternionf;
struct Vector3f;

// The device's motion sensors and location service turned into engine input. Sensors are pulled
// once a frame by the per-frame input poll, gyroscope first, and every value is rotated from the
// device's frame into the frame of the content's interface orientation before it is stored.
// Main thread only.

// Creates the motion manager; on a fresh manager starts the accelerometer at the player
// setting's frequency (none at 0). Gyroscope and device motion start only with the shell's
// gyroscope feature flag.
void StartMotionSensors();
// Stops every update and releases the manager.
void StopMotionSensors();
// The latest accelerometer reading as this frame's sample; nothing without one.
void PollAccelerometer();
// The latest gyroscope and device-motion readings into the gyroscope state; zeros and the
// (oriented) identity attitude where a reading is missing.
void PollGyroscope();
bool IsGyroscopeAvailable();
// The accelerometer's update interval in seconds; 0 while none is started.
double AccelerometerUpdateInterval();

// The main view's interface orientation: 1 portrait, 2 upside down, 3 and 4 landscape.
int32_t ContentOrientation();
// (x, y) from the device's frame into the content's; z is never changed.
void RotateToContentOrientation(float* x, float* y);
// The attitude a turned by the content orientation's quaternion (a * c), or a in portrait.
Quaternionf OrientAttitude(const Quaternionf& a);
// The rotation taking u to v: the identity for (nearly) zero or equal directions, half a turn
// about z for opposite ones.
Quaternionf RotationBetweenVectors(const Vector3f& u, const Vector3f& v);

// Location service states.
enum LocationServiceStatus : int32_t
{
    kLocationServiceStopped = 0,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3,
};

// The location manager's delegate: locations and headings reach the sensor bridge, headings
// turned into the content's orientation; errors fail both services.
const CLLocationManagerDelegate& GetLocationServiceDelegate();
int32_t LocationServiceStatus();
int32_t HeadingServiceStatus();
bool IsHeadingAvailable();

// Back to no manager and stopped services, for tests.
void ResetMotionSensors();
