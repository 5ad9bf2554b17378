/*
 * Serves motion samples that a script has set, in place of real sensors. The Script functions
 * store a sample in one shared record and mark it as present, and the manager's getters hand out
 * pointers into that record. All managers therefore see the same samples and availability, while
 * the active flags belong to each manager.
 */
#include "Platform/iOS/CoreMotion.h"

namespace
{
struct ScriptedMotion
{
    bool accelerometerAvailable = true;
    bool gyroAvailable = true;
    bool deviceMotionAvailable = true;
    // Tells a sample that was never scripted from one scripted as all zeros.
    bool hasAccelerometerData = false;
    bool hasGyroData = false;
    bool hasDeviceMotion = false;
    CMAccelerometerData accelerometer {};
    CMGyroData gyro {};
    CMDeviceMotion deviceMotion {};
};

ScriptedMotion s_Motion;
}

bool CMMotionManager::IsAccelerometerAvailable() const
{
    return s_Motion.accelerometerAvailable;
}

bool CMMotionManager::IsGyroAvailable() const
{
    return s_Motion.gyroAvailable;
}

bool CMMotionManager::IsDeviceMotionAvailable() const
{
    return s_Motion.deviceMotionAvailable;
}

const CMAccelerometerData* CMMotionManager::GetAccelerometerData() const
{
    // Null until this manager's accelerometer is active and a sample has been scripted. The
    // pointer leads into the shared record, so a later script call changes what its holder reads.
    return m_AccelerometerActive && s_Motion.hasAccelerometerData ? &s_Motion.accelerometer : nullptr;
}

const CMGyroData* CMMotionManager::GetGyroData() const
{
    return m_GyroActive && s_Motion.hasGyroData ? &s_Motion.gyro : nullptr;
}

const CMDeviceMotion* CMMotionManager::GetDeviceMotion() const
{
    return m_DeviceMotionActive && s_Motion.hasDeviceMotion ? &s_Motion.deviceMotion : nullptr;
}

void SetScriptedMotionAvailability(bool accelerometer, bool gyro, bool deviceMotion)
{
    s_Motion.accelerometerAvailable = accelerometer;
    s_Motion.gyroAvailable = gyro;
    s_Motion.deviceMotionAvailable = deviceMotion;
}

void ScriptAccelerometerData(const CMAccelerometerData& data)
{
    s_Motion.accelerometer = data;
    s_Motion.hasAccelerometerData = true;
}

void ScriptGyroData(const CMGyroData& data)
{
    s_Motion.gyro = data;
    s_Motion.hasGyroData = true;
}

void ScriptDeviceMotion(const CMDeviceMotion& motion)
{
    s_Motion.deviceMotion = motion;
    s_Motion.hasDeviceMotion = true;
}

void ResetScriptedMotion()
{
    // Back to the defaults: three available sensors and no samples.
    s_Motion = ScriptedMotion {};
}
