#pragma once

#include <functional>

// The device's motion sensors. Nothing here has sensors, so the readings are scripted: a test or
// the host script sets the latest sample of each sensor, and a started manager hands it out when
// asked (updates are pulled, never pushed). Main thread only.

struct CMAcceleration
{
    double x, y, z;     // g
};

struct CMRotationRate
{
    double x, y, z;     // radians per second
};

struct CMQuaternion
{
    double x, y, z, w;
};

struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp;   // seconds
};

struct CMGyroData
{
    CMRotationRate rotationRate;
    double timestamp;
};

struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMRotationRate rotationRate;    // bias removed
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
    double timestamp;
};

class CMMotionManager
{
public:
    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool IsAccelerometerAvailable() const;
    bool IsGyroAvailable() const;
    bool IsDeviceMotionAvailable() const;

    void SetAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    double GetAccelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double GetGyroUpdateInterval() const { return m_GyroInterval; }
    void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
    double GetDeviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }

    // Starting a sensor the device lacks does nothing.
    void StartAccelerometerUpdates() { m_AccelerometerActive = IsAccelerometerAvailable(); }
    void StopAccelerometerUpdates() { m_AccelerometerActive = false; }
    bool IsAccelerometerActive() const { return m_AccelerometerActive; }
    void StartGyroUpdates() { m_GyroActive = IsGyroAvailable(); }
    void StopGyroUpdates() { m_GyroActive = false; }
    bool IsGyroActive() const { return m_GyroActive; }
    void StartDeviceMotionUpdates() { m_DeviceMotionActive = IsDeviceMotionAvailable(); }
    void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }

    // Updates pushed to a handler: every scripted sample of a started sensor reaches it on the
    // main queue (the host scripts samples on the main thread). Stopping the sensor ends them.
    void StartAccelerometerUpdates(std::function<void(const CMAccelerometerData&)> handler);
    void StartGyroUpdates(std::function<void(const CMGyroData&)> handler);
    void StartDeviceMotionUpdates(std::function<void(const CMDeviceMotion&)> handler);

    // The latest reading of a started sensor; null while it is stopped or has not read yet.
    const CMAccelerometerData* GetAccelerometerData() const;
    const CMGyroData* GetGyroData() const;
    const CMDeviceMotion* GetDeviceMotion() const;

private:
    double m_AccelerometerInterval = 0.0;
    double m_GyroInterval = 0.0;
    double m_DeviceMotionInterval = 0.0;
    bool m_AccelerometerActive = false;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;

public:
    // Set by the handler forms of the start calls; the scripted samples call them while active.
    std::function<void(const CMAccelerometerData&)> accelerometerHandler;
    std::function<void(const CMGyroData&)> gyroHandler;
    std::function<void(const CMDeviceMotion&)> deviceMotionHandler;
};

// The scripted device: which sensors it has (all three by default) and their latest readings.
void SetScriptedMotionAvailability(bool accelerometer, bool gyro, bool deviceMotion);
void ScriptAccelerometerData(const CMAccelerometerData& data);
void ScriptGyroData(const CMGyroData& data);
void ScriptDeviceMotion(const CMDeviceMotion& motion);
// All sensors present, none read yet.
void ResetScriptedMotion();
