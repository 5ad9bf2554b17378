/*
 * Feeds scripted samples to motion managers by two routes. A script call stores its sample in one
 * shared record, then calls the handler of each registered manager whose matching sensor is
 * active; the getters return pointers into that same record. Managers register on construction and
 * leave on destruction, so the registry holds plain pointers and owns nothing.
 */
#include "Platform/iOS/Sensors/CoreMotion.h"

#include <algorithm>
#include <vector>

namespace
{
struct ScriptedMotion
{
    bool accelerometerAvailable = true;
    bool gyroAvailable = true;
    bool deviceMotionAvailable = true;
    bool hasAccelerometerData = false;
    bool hasGyroData = false;
    bool hasDeviceMotion = false;
    CMAccelerometerData accelerometer {};
    CMGyroData gyro {};
    CMDeviceMotion deviceMotion {};
};

ScriptedMotion s_Motion;
std::vector<CMMotionManager*> s_Managers;  // alive, in the order made
}

CMMotionManager::CMMotionManager()
{
    s_Managers.push_back(this);
}

CMMotionManager::~CMMotionManager()
{
    s_Managers.erase(std::remove(s_Managers.begin(), s_Managers.end(), this), s_Managers.end());
}

void CMMotionManager::StartAccelerometerUpdates(std::function<void(const CMAccelerometerData&)> handler)
{
    // The handler is kept even when the sensor is absent and the start leaves it inactive, so a
    // later start without a handler argument would still use this one.
    accelerometerHandler = std::move(handler);
    StartAccelerometerUpdates();
}

void CMMotionManager::StartGyroUpdates(std::function<void(const CMGyroData&)> handler)
{
    gyroHandler = std::move(handler);
    StartGyroUpdates();
}

void CMMotionManager::StartDeviceMotionUpdates(std::function<void(const CMDeviceMotion&)> handler)
{
    deviceMotionHandler = std::move(handler);
    StartDeviceMotionUpdates();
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
    // A manager started after a sample sees it at once; one started before gets null until the
    // first arrives. The pointer leads into the shared record, so the next sample changes what it
    // shows.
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
    // A manager copies availability into its active flag when started, so one already active stays
    // active when its sensor is withdrawn here.
    s_Motion.accelerometerAvailable = accelerometer;
    s_Motion.gyroAvailable = gyro;
    s_Motion.deviceMotionAvailable = deviceMotion;
}

void ScriptAccelerometerData(const CMAccelerometerData& data)
{
    s_Motion.accelerometer = data;
    s_Motion.hasAccelerometerData = true;
    // Iterates over a copy, because a handler that creates a manager grows the registry; the new
    // manager first hears the next sample.
    for (CMMotionManager* manager : std::vector<CMMotionManager*>(s_Managers))
        if (manager->IsAccelerometerActive() && manager->accelerometerHandler)
            manager->accelerometerHandler(data);
}

void ScriptGyroData(const CMGyroData& data)
{
    s_Motion.gyro = data;
    s_Motion.hasGyroData = true;
    for (CMMotionManager* manager : std::vector<CMMotionManager*>(s_Managers))
        if (manager->IsGyroActive() && manager->gyroHandler)
            manager->gyroHandler(data);
}

void ScriptDeviceMotion(const CMDeviceMotion& motion)
{
    s_Motion.deviceMotion = motion;
    s_Motion.hasDeviceMotion = true;
    for (CMMotionManager* manager : std::vector<CMMotionManager*>(s_Managers))
        if (manager->IsDeviceMotionActive() && manager->deviceMotionHandler)
            manager->deviceMotionHandler(motion);
}

void ResetScriptedMotion()
{
    // Registered managers keep their handlers and active flags; their getters return null until
    // another sample is scripted.
    s_Motion = ScriptedMotion {};
}
