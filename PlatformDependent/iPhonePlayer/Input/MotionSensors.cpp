/*
 * Reads the motion sensors, receives location and heading updates, turns the values to the
 * content's orientation and passes them on. The polls depend on the manager that
 * StartMotionSensors creates: without it the accelerometer poll does nothing, while the gyroscope
 * poll stores zeros and the identity. Location and heading arrive through the delegate functions
 * instead, which also keep the two status values. The orientation is asked of the shell at each
 * conversion, so a change takes effect with the next value.
 */
#include "PlatformDependent/iPhonePlayer/Input/MotionSensors.h"

#include <cmath>

#include "Platform/iOS/Sensors/CoreLocation.h"
#include "Platform/iOS/Sensors/CoreMotion.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/Input/SensorBridge.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Allocator/Memory.h"

namespace
{
// The gyroscope and device-motion update interval; the shell never changes it.
const double kGyroUpdateInterval = 0.0;

// Owned here: created by StartMotionSensors, deleted by StopMotionSensors, and null in between.
CMMotionManager* s_MotionManager = nullptr;
int32_t s_LocationStatus = kLocationServiceStopped;
int32_t s_HeadingStatus = kLocationServiceStopped;

// The turn of each content orientation 2-4, applied to attitudes.
Quaternionf OrientationQuaternion(int32_t orientation)
{
    switch (orientation)
    {
    case 2: return Quaternionf(0.0f, 0.0f, 1.0f, 0.0f);
    // A quaternion and its negative are the same rotation, so this is a turn of -90 degrees about
    // z and case 4 one of +90.
    case 3: return Quaternionf(0.0f, 0.0f, 0.70710677f, -0.70710677f);
    case 4: return Quaternionf(0.0f, 0.0f, -0.70710677f, -0.70710677f);
    default: return Quaternionf::identity;
    }
}

// Degrees added to headings so that they are measured from the content's top edge.
float HeadingOffset(int32_t orientation)
{
    switch (orientation)
    {
    case 2: return -180.0f;
    case 3: return -270.0f;
    case 4: return -90.0f;
    default: return 0.0f;
    }
}

float OrientHeading(float heading)
{
    // fmod keeps the sign of its first argument, so 360 is added first to outweigh offsets down to
    // -270. A heading of 30 in orientation 3 gives 30 + 360 - 270 = 120; 300 in orientation 2
    // gives 480, which wraps to 120.
    return std::fmod(heading + 360.0f + HeadingOffset(ContentOrientation()), 360.0f);
}

// The content turns about the z axis, so z passes through unchanged.
Vector3f OrientedVector(double x, double y, double z)
{
    float orientedX = static_cast<float>(x);
    float orientedY = static_cast<float>(y);
    RotateToContentOrientation(&orientedX, &orientedY);
    return Vector3f(orientedX, orientedY, static_cast<float>(z));
}

void DidUpdateLocations(const CLLocation* locations, int32_t count)
{
    if (locations == nullptr || count <= 0)
        return;
    // Core Location puts the newest location last; the earlier ones are skipped.
    const CLLocation& location = locations[count - 1];
    s_LocationStatus = kLocationServiceRunning;
    UpdateLocation(location.timestamp, static_cast<float>(location.latitude), static_cast<float>(location.longitude),
        static_cast<float>(location.altitude), static_cast<float>(location.horizontalAccuracy),
        static_cast<float>(location.verticalAccuracy));
}

void DidUpdateHeading(const CLHeading& heading)
{
    // Any update sets the status to running, also after a failure.
    s_HeadingStatus = kLocationServiceRunning;
    const Vector3f raw = OrientedVector(heading.x, heading.y, heading.z);
    const float magnetic = OrientHeading(static_cast<float>(heading.magneticHeading));
    const float trueHeading = OrientHeading(static_cast<float>(heading.trueHeading));
    UpdateHeading(magnetic, trueHeading, raw.x, raw.y, raw.z, heading.timestamp);
}

bool ShouldDisplayHeadingCalibration()
{
    // Tells the system not to show its compass calibration display.
    return false;
}

void DidFailWithError(int32_t)
{
    // The callback doesn't say which service failed, so both are marked.
    s_LocationStatus = kLocationServiceFailed;
    s_HeadingStatus = kLocationServiceFailed;
}

const CLLocationManagerDelegate kLocationDelegate = { DidUpdateLocations, DidUpdateHeading, ShouldDisplayHeadingCalibration,
    DidFailWithError };
}

void StartMotionSensors()
{
    // A later call finds the manager and goes through the gyroscope part again, which picks up a
    // shell setting turned on since. The accelerometer is set up only along with a new manager.
    const bool existed = s_MotionManager != nullptr;
    if (!existed)
        s_MotionManager = NewObjectWithLabel<CMMotionManager>(kMemInput);
    const ShellCallbacks& shell = GetShellCallbacks();
    // A shell without this callback counts as having gyroscope updates off.
    const bool gyroscopeUpdates = shell.gyroscopeUpdatesEnabled != nullptr && shell.gyroscopeUpdatesEnabled();
    if (gyroscopeUpdates && s_MotionManager->IsGyroAvailable())
    {
        s_MotionManager->StartGyroUpdates();
        s_MotionManager->SetGyroUpdateInterval(kGyroUpdateInterval);
    }
    if (gyroscopeUpdates && s_MotionManager->IsDeviceMotionAvailable())
    {
        s_MotionManager->StartDeviceMotionUpdates();
        s_MotionManager->SetDeviceMotionUpdateInterval(kGyroUpdateInterval);
    }
    if (existed)
        return;
    const int32_t frequency = AccelerometerFrequencySetting();
    // The lower bound of 1 turns the accelerometer off for zero or negative settings and keeps the
    // division below from zero. A setting of 60 gives an interval of 1/60 second.
    if (s_MotionManager->IsAccelerometerAvailable() && frequency >= 1)
    {
        s_MotionManager->SetAccelerometerUpdateInterval(1.0f / static_cast<float>(frequency));
        s_MotionManager->StartAccelerometerUpdates();
    }
}

void StopMotionSensors()
{
    if (s_MotionManager == nullptr)
        return;
    // All updates are stopped while the manager still exists; the null afterwards is what the
    // polls and getters test for.
    s_MotionManager->StopGyroUpdates();
    s_MotionManager->StopDeviceMotionUpdates();
    s_MotionManager->StopAccelerometerUpdates();
    DeleteObjectWithLabel(s_MotionManager, kMemInput);
    s_MotionManager = nullptr;
}

void PollAccelerometer()
{
    const CMAccelerometerData* data = s_MotionManager != nullptr ? s_MotionManager->GetAccelerometerData() : nullptr;
    // No data leaves the previous sample in place, unlike PollGyroscope, which overwrites with
    // rest values.
    if (data == nullptr)
        return;
    const Vector3f acceleration = OrientedVector(data->acceleration.x, data->acceleration.y, data->acceleration.z);
    SetAccelerometerSample(acceleration.x, acceleration.y, acceleration.z, data->timestamp);
}

void PollGyroscope()
{
    // The two sources are independent: the plain rate comes from the gyroscope, the other four
    // values from device motion. Whichever is missing is replaced by zeros, or by the identity for
    // the attitude.
    const CMGyroData* gyro = s_MotionManager != nullptr ? s_MotionManager->GetGyroData() : nullptr;
    const CMDeviceMotion* motion = s_MotionManager != nullptr ? s_MotionManager->GetDeviceMotion() : nullptr;
    const CMRotationRate noRate = { 0.0, 0.0, 0.0 };
    const CMAcceleration noAcceleration = { 0.0, 0.0, 0.0 };
    const CMRotationRate& rate = gyro != nullptr ? gyro->rotationRate : noRate;
    const CMRotationRate& unbiasedRate = motion != nullptr ? motion->rotationRate : noRate;
    const CMAcceleration& userAcceleration = motion != nullptr ? motion->userAcceleration : noAcceleration;
    const CMAcceleration& gravity = motion != nullptr ? motion->gravity : noAcceleration;
    const Quaternionf attitude = motion != nullptr
        ? Quaternionf(static_cast<float>(motion->attitude.x), static_cast<float>(motion->attitude.y),
              static_cast<float>(motion->attitude.z), static_cast<float>(motion->attitude.w))
        : Quaternionf::identity;

    const Vector3f oriented[] = {
        OrientedVector(rate.x, rate.y, rate.z),
        OrientedVector(unbiasedRate.x, unbiasedRate.y, unbiasedRate.z),
        OrientedVector(userAcceleration.x, userAcceleration.y, userAcceleration.z),
        OrientedVector(gravity.x, gravity.y, gravity.z),
    };
    SetGyroRotationRate(oriented[0].x, oriented[0].y, oriented[0].z);
    SetGyroUnbiasedRotationRate(oriented[1].x, oriented[1].y, oriented[1].z);
    SetGyroUserAcceleration(oriented[2].x, oriented[2].y, oriented[2].z);
    SetGyroGravity(oriented[3].x, oriented[3].y, oriented[3].z);
    // The attitude is a rotation, not a vector, so it is turned by a quaternion product and not by
    // OrientedVector.
    const Quaternionf orientedAttitude = OrientAttitude(attitude);
    SetGyroAttitude(orientedAttitude.x, orientedAttitude.y, orientedAttitude.z, orientedAttitude.w);
}

bool IsGyroscopeAvailable()
{
    return s_MotionManager != nullptr && s_MotionManager->IsGyroAvailable();
}

double AccelerometerUpdateInterval()
{
    // An inactive accelerometer reads as 0, whatever interval was set.
    return s_MotionManager != nullptr && s_MotionManager->IsAccelerometerActive() ? s_MotionManager->GetAccelerometerUpdateInterval() : 0.0;
}

int32_t ContentOrientation()
{
    const ShellCallbacks& shell = GetShellCallbacks();
    // Without a callback the orientation is 1, which leaves values unturned.
    return shell.contentOrientation != nullptr ? shell.contentOrientation() : 1;
}

void RotateToContentOrientation(float* x, float* y)
{
    // Both inputs are copied first, since each result may need the other's old value.
    const float inX = *x;
    const float inY = *y;
    switch (ContentOrientation())
    {
    case 2: *x = -inX; *y = -inY; break;
    // A quarter turn: (1, 0) becomes (0, 1) here and (0, -1) in case 4.
    case 3: *x = -inY; *y = inX; break;
    case 4: *x = inY; *y = -inX; break;
    default: break;
    }
}

Quaternionf OrientAttitude(const Quaternionf& a)
{
    const int32_t orientation = ContentOrientation();
    if (orientation < 2 || orientation > 4)
        return a;
    // Quaternion products don't commute, so the attitude has to stay on the left.
    return a * OrientationQuaternion(orientation);
}

Quaternionf RotationBetweenVectors(const Vector3f& u, const Vector3f& v)
{
    const float kEpsilon = 1.1920929e-7f;
    const float lengthU = Magnitude(u);
    const float lengthV = Magnitude(v);
    // A vector this short has no usable direction, and dividing by its length could give
    // infinities.
    if (lengthU < kEpsilon || lengthV < kEpsilon)
        return Quaternionf::identity;
    const Vector3f unitU = u / lengthU;
    const Vector3f unitV = v / lengthV;
    const float c = Dot(unitU, unitV);
    if (c >= 0.999999f)
        return Quaternionf::identity;
    // Close to -1 the divisor s below goes to zero, so opposite vectors get a fixed result
    // instead.
    if (c < -0.999999f)
        return Quaternionf(0.0f, 0.0f, 1.0f, 0.0f);
    // With c the cosine of the angle, s is twice the cosine of half the angle. Dividing the cross
    // product by s leaves the axis times the sine of the half angle, without any trigonometric
    // call. At 90 degrees c is 0, s is 1.4142, and both w and the axis length come to 0.7071.
    const float s = std::sqrt(2.0f * (1.0f + c));
    const Vector3f axis = Cross(unitU, unitV) / s;
    const Quaternionf q(axis.x, axis.y, axis.z, s * 0.5f);
    // Scales away rounding errors, so the result has unit length.
    return q * (1.0f / std::sqrt(Dot(q, q)));
}

const CLLocationManagerDelegate& GetLocationServiceDelegate()
{
    return kLocationDelegate;
}

int32_t LocationServiceStatus()
{
    return s_LocationStatus;
}

int32_t HeadingServiceStatus()
{
    return s_HeadingStatus;
}

bool IsHeadingAvailable()
{
    return CLLocationManagerHeadingAvailable();
}

void ResetMotionSensors()
{
    // Deletes the manager too, so the next start sets the accelerometer up again.
    StopMotionSensors();
    s_LocationStatus = kLocationServiceStopped;
    s_HeadingStatus = kLocationServiceStopped;
}
