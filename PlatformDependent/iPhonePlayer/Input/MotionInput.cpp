/*
 * Keeps the latest gyroscope values and one touch frame's accelerometer samples, and hands
 * joystick input on to the input manager. The gyroscope stores overwrite single fields without a
 * lock, while all access to the samples goes through one mutex. AddAccelerationEvent itself drops
 * the samples of an earlier touch frame, so readers see the old ones until a new sample comes in.
 */
#include "PlatformDependent/iPhonePlayer/Input/MotionInput.h"

#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
const GyroState kInitialGyroState = { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f),
    Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity };

GyroState s_Gyro = kInitialGyroState;

struct AccelerationList
{
    AccelerationEvent events[kMaxAccelerationEvents];
    uint32_t count = 0;
    Vector3f last = Vector3f(0.0f, 0.0f, 0.0f);
    double lastTimestamp = -1.0;    // of the last sample; not above 0 until one came
    uint32_t frame = 0;             // touch frame counter at the last append
};

AccelerationList s_Acceleration;

// Built on first use, so it is ready even for a call made during static initialisation.
Mutex& AccelerationMutex()
{
    static Mutex mutex;
    return mutex;
}
}

const GyroState& GetGyroState()
{
    return s_Gyro;
}

void StoreGyroRotationRate(float x, float y, float z)
{
    s_Gyro.rotationRate = Vector3f(x, y, z);
}

void StoreGyroUnbiasedRotationRate(float x, float y, float z)
{
    s_Gyro.unbiasedRotationRate = Vector3f(x, y, z);
}

void StoreGyroGravity(float x, float y, float z)
{
    s_Gyro.gravity = Vector3f(x, y, z);
}

void StoreGyroUserAcceleration(float x, float y, float z)
{
    s_Gyro.userAcceleration = Vector3f(x, y, z);
}

void StoreGyroAttitude(float x, float y, float z, float w)
{
    s_Gyro.attitude = Quaternionf(x, y, z, w);
}

void ResetMotionInput()
{
    ScopedMutexLock lock(AccelerationMutex());
    s_Gyro = kInitialGyroState;
    s_Acceleration = AccelerationList {};
}

void AddAccelerationEvent(float x, float y, float z, double timestamp)
{
    ScopedMutexLock lock(AccelerationMutex());
    const uint32_t frame = CurrentTouchFrame();
    // ClearAccelerationEvents locks the mutex again, which works only because it is recursive. It
    // keeps lastTimestamp, so the time delta spans frames: samples at 10.00 and 10.02 give 0.02
    // even across a clear.
    if (s_Acceleration.frame != frame)
        ClearAccelerationEvents();
    if (s_Acceleration.count < kMaxAccelerationEvents)
    {
        const float timeDelta = s_Acceleration.lastTimestamp > 0.0 ? static_cast<float>(timestamp - s_Acceleration.lastTimestamp) : 0.0f;
        s_Acceleration.events[s_Acceleration.count++] = AccelerationEvent { x, y, z, timeDelta };
    }
    // Also done for a sample that found the list full: the last acceleration stays current, and
    // the next delta counts from the dropped sample.
    s_Acceleration.last = Vector3f(x, y, z);
    s_Acceleration.lastTimestamp = timestamp;
    s_Acceleration.frame = frame;
}

void ClearAccelerationEvents()
{
    ScopedMutexLock lock(AccelerationMutex());
    s_Acceleration.count = 0;
    s_Acceleration.last = Vector3f(0.0f, 0.0f, 0.0f);
}

uint32_t AccelerationEventCount()
{
    ScopedMutexLock lock(AccelerationMutex());
    return s_Acceleration.count;
}

bool CopyAccelerationEvent(uint32_t index, AccelerationEvent* destination)
{
    ScopedMutexLock lock(AccelerationMutex());
    // The index is checked under the same lock as the copy, since the count may have changed after
    // the caller read it.
    if (index >= s_Acceleration.count || destination == nullptr)
        return false;
    *destination = s_Acceleration.events[index];
    return true;
}

Vector3f LastAcceleration()
{
    ScopedMutexLock lock(AccelerationMutex());
    return s_Acceleration.last;
}

void ForwardJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (InputManager* input = GetInputManager())
        input->SetJoystickAxis(joystick, axis, value);
}

void ForwardJoystickButton(int32_t keyCode, bool pressed)
{
    if (InputManager* input = GetInputManager())
        input->SetKeyState(keyCode, pressed);
}
