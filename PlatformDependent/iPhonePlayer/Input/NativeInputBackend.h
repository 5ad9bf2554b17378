#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Input/NativeInputSystem.h"

class CMMotionManager;
struct GCController;
struct GCControllerClass;
struct PlatformTouch;
struct TouchViewBounds;

// Fixed-layout state events of the iOS devices: the 20-byte event header, a format code, then
// the state. Little-endian, packed.
enum NativeInputStateFormat : uint32_t
{
    kStateFormatTouch = 0x544F5543,       // "TOUC"
    kStateFormatGamepad = 0x49474320,     // "IGC "
    kStateFormatAccelerometer = 0x4143434C, // "ACCL"
    kStateFormatGyroscope = 0x4759524F,   // "GYRO"
    kStateFormatGravity = 0x47525620,     // "GRV "
    kStateFormatAttitude = 0x41545444,    // "ATTD"
    kStateFormatLinearAcceleration = 0x4C414343, // "LACC"
};

// Commands the input system sends to a sensor device.
enum NativeInputSensorCommand : uint32_t
{
    kSensorCommandDisable = 0x4453424C,     // "DSBL"
    kSensorCommandEnable = 0x454E424C,      // "ENBL"
    kSensorCommandQueryEnabled = 0x51454E42, // "QENB": one byte answered
    kSensorCommandSamplingFrequency = 0x534D504C, // "SMPL": f32 Hz
};

#pragma pack(push, 1)
struct TouchStateEvent
{
    NativeInputEventHeader header;
    uint32_t format;
    int32_t touchId;
    float x;            // engine screen pixels, origin bottom left
    float y;
    float unused[2];
    float pressure;
    float radiusX;
    float radiusY;
    uint16_t phase;     // 1 began, 2 moved, 3 ended, 4 cancelled
    uint8_t flags;
    uint8_t touchType;
};
static_assert(sizeof(TouchStateEvent) == 60, "TOUC events are 60 bytes");

struct GamepadStateEvent
{
    NativeInputEventHeader header;
    uint32_t format;
    uint32_t buttons;       // bit i: button i is down
    float buttonValues[14];
    float axes[4];          // left x, left y, right x, right y
};
static_assert(sizeof(GamepadStateEvent) == 100, "IGC events are 100 bytes");

struct Vector3StateEvent
{
    NativeInputEventHeader header;
    uint32_t format;
    float values[3];
};
static_assert(sizeof(Vector3StateEvent) == 36, "three-value sensor events are 36 bytes");

struct QuaternionStateEvent
{
    NativeInputEventHeader header;
    uint32_t format;
    float values[4];
};
static_assert(sizeof(QuaternionStateEvent) == 40, "ATTD events are 40 bytes");
#pragma pack(pop)

// Game-controller button indices in the gamepad state.
enum GamepadButton : int32_t
{
    kGamepadDpadUp = 0, kGamepadDpadDown = 1, kGamepadDpadLeft = 2, kGamepadDpadRight = 3,
    kGamepadLeftShoulder = 6, kGamepadRightShoulder = 7, kGamepadLeftTrigger = 8, kGamepadRightTrigger = 9,
    kGamepadX = 10, kGamepadY = 11, kGamepadA = 12, kGamepadB = 13,
};

struct InputDeviceDescription
{
    core::string interfaceName;
    core::string type;
    core::string product;
    core::string manufacturer;
    core::string serial;
    core::string version;
    int32_t controllerType = -1;   // game controllers: 1 extended gamepad, 0 basic; -1 none
};

// The compact JSON text of a description: the six strings always, then for game controllers
// "capabilities", the JSON text of {"controllerType":N}.
core::string InputDeviceDescriptionToJson(const InputDeviceDescription& description);

// The three sensor devices share one motion manager; each sends its own state events once the
// input system enables it.
class SensorDeviceBase : public NativeInputPolledDevice
{
public:
    int64_t DeviceCommand(uint32_t code, void* payload, int32_t payloadSize) override;
    void Poll() override {}
    int32_t WantsPolling() override { return 0; }

protected:
    explicit SensorDeviceBase(std::shared_ptr<CMMotionManager> manager) : m_Manager(std::move(manager)) {}
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual void SetInterval(double seconds) = 0;

    std::shared_ptr<CMMotionManager> m_Manager;
};

// A sensor of three values in one event: the accelerometer (ACCL) or the gyroscope (GYRO).
class VectorSensorDevice : public SensorDeviceBase
{
public:
    enum Kind { kAccelerometer, kGyroscope };
    VectorSensorDevice(std::shared_ptr<CMMotionManager> manager, Kind kind);
    ~VectorSensorDevice() override;
    uint16_t DeviceId() const { return m_Event.header.deviceId; }

private:
    void Start() override;
    void Stop() override;
    bool IsActive() const override;
    void SetInterval(double seconds) override;
    Kind m_Kind;
    Vector3StateEvent m_Event;
};

namespace iphone::NewInput
{
class AccelerometerDevice : public VectorSensorDevice
{
public:
    explicit AccelerometerDevice(std::shared_ptr<CMMotionManager> manager) : VectorSensorDevice(std::move(manager), kAccelerometer) {}
};

class GyroscopeDevice : public VectorSensorDevice
{
public:
    explicit GyroscopeDevice(std::shared_ptr<CMMotionManager> manager) : VectorSensorDevice(std::move(manager), kGyroscope) {}
};

// Device motion under three registrations: gravity, attitude and linear acceleration.
class MotionDevice : public SensorDeviceBase
{
public:
    explicit MotionDevice(std::shared_ptr<CMMotionManager> manager);
    ~MotionDevice() override;
    uint16_t GravityId() const { return m_Gravity.header.deviceId; }
    uint16_t AttitudeId() const { return m_Attitude.header.deviceId; }
    uint16_t LinearAccelerationId() const { return m_LinearAcceleration.header.deviceId; }

private:
    void Start() override;
    void Stop() override;
    bool IsActive() const override;
    void SetInterval(double seconds) override;
    Vector3StateEvent m_Gravity;
    QuaternionStateEvent m_Attitude;
    Vector3StateEvent m_LinearAcceleration;
};
}

// Where an element of a controller profile writes in the gamepad state.
struct ControllerElement
{
    enum Kind : int32_t { kButton, kDirectionPad, kStick };
    int32_t kind;
    int32_t index;      // button index; sticks: 4 left, 5 right
};

struct ControllerEntry
{
    GCController* controller = nullptr;
    GamepadStateEvent state = {};
    OpenHashMap<const void*, ControllerElement> elements;
    bool seen = false;
};

// The iOS backend of the event-based input system: one touchscreen, one device per connected
// game controller and the motion sensors, each described in JSON, fed with state events. It
// keeps its own touch ids and motion manager, apart from the legacy touch and sensor paths.
// Main thread.
class NativeInputBackend
{
public:
    NativeInputBackend();
    ~NativeInputBackend();
    NativeInputBackend(const NativeInputBackend&) = delete;
    NativeInputBackend& operator=(const NativeInputBackend&) = delete;

    // Starts the input system, the controllers and sensors, and registers the touchscreen.
    bool RegisterTouchscreenDevice();
    // Sensors and observers go, then the input system shuts down.
    void UnregisterNativeDevices();

    // One event per changed touch. mainView sizes the engine's screen mapping.
    void HandleNativeTouches(const PlatformTouch* touches, uint32_t count, const TouchViewBounds& mainView);
    // Connected controllers gain a device, those gone lose theirs.
    void RefreshGameControllers();
    void HandleControllerValueChange(ControllerEntry& entry, const void* element);

    // The id after last: one more, wrapping past the largest, but never 0.
    static int32_t NextTouchId(int32_t last);

    uint16_t TouchscreenDeviceId() const { return m_TouchscreenDeviceId; }
    const std::vector<std::unique_ptr<std::pair<uint16_t, ControllerEntry>>>& Controllers() const { return m_Controllers; }
    iphone::NewInput::AccelerometerDevice* Accelerometer() const { return m_Accelerometer; }
    iphone::NewInput::GyroscopeDevice* Gyroscope() const { return m_Gyroscope; }
    iphone::NewInput::MotionDevice* Motion() const { return m_Motion; }
    CMMotionManager* MotionManager() const { return m_MotionManager.get(); }

private:
    bool AllocateTouchId(uint64_t touch, int32_t* id);
    bool ReleaseTouchId(uint64_t touch, int32_t* id);
    void StartGameControllerDevices();
    ControllerEntry& CreateControllerEntry(uint16_t deviceId);
    void MapControllerElements(ControllerEntry& entry);
    void CreateMotionDevices();
    void DestroyMotionDevices();

    int32_t m_LastTouchId = 0;
    uint16_t m_TouchscreenDeviceId = 0;
    OpenHashMap<uint64_t, int32_t> m_TouchIds;   // platform touch to its id
    std::vector<std::unique_ptr<std::pair<uint16_t, ControllerEntry>>> m_Controllers;   // by device id, entries never move
    const GCControllerClass* m_ControllerClass = nullptr;
    uint64_t m_ConnectObserver = 0;
    uint64_t m_DisconnectObserver = 0;
    std::shared_ptr<CMMotionManager> m_MotionManager;
    iphone::NewInput::AccelerometerDevice* m_Accelerometer = nullptr;
    iphone::NewInput::GyroscopeDevice* m_Gyroscope = nullptr;
    iphone::NewInput::MotionDevice* m_Motion = nullptr;
};

uint16_t RegisterDeviceWithDescription(const InputDeviceDescription& description, NativeInputPolledDevice* callbacks);
