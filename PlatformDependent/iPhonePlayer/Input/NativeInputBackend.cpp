#include "PlatformDependent/iPhonePlayer/Input/NativeInputBackend.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Games/GameController.h"
#include "Platform/iOS/Sensors/CoreMotion.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const char kGameControllerFramework[] = "/System/Library/Frameworks/GameController.framework";

// A zeroed state event for the device, its header and format filled in.
template<class Event>
void PrepareEvent(Event& event, uint16_t deviceId, uint32_t format)
{
    std::memset(&event, 0, sizeof(event));
    event.header.type = kNativeInputEventState;
    event.header.sizeInBytes = static_cast<uint16_t>(sizeof(Event));
    event.header.deviceId = deviceId;
    event.format = format;
}

template<class Event>
void QueueStateEvent(const Event& event)
{
    NativeInputSystem::QueueEvent(event.header);
}

InputDeviceDescription SensorDescription(const char* type)
{
    InputDeviceDescription description;
    description.interfaceName = "iOS";
    description.type = type;
    return description;
}

void SetVector(Vector3StateEvent& event, double x, double y, double z)
{
    event.values[0] = static_cast<float>(x);
    event.values[1] = static_cast<float>(y);
    event.values[2] = static_cast<float>(z);
}

template<class Device>
Device* NewInputDevice(const std::shared_ptr<CMMotionManager>& manager)
{
    void* memory = NewWithLabel(sizeof(Device), kMemInput, 16, __FILE__, __LINE__);
    return new (memory) Device(manager);
}

template<class Device>
void DeleteInputDevice(Device*& device)
{
    if (device == nullptr)
        return;
    device->~Device();
    DeleteWithLabel(device, kMemInput);
    device = nullptr;
}
}

core::string InputDeviceDescriptionToJson(const InputDeviceDescription& description)
{
    JsonTransferWrite writer(0);
    JsonWriteStringField(writer, description.interfaceName.c_str(), "interface");
    JsonWriteStringField(writer, description.type.c_str(), "type");
    JsonWriteStringField(writer, description.product.c_str(), "product");
    JsonWriteStringField(writer, description.manufacturer.c_str(), "manufacturer");
    JsonWriteStringField(writer, description.serial.c_str(), "serial");
    JsonWriteStringField(writer, description.version.c_str(), "version");
    if (description.controllerType >= 0)
    {
        JsonTransferWrite capabilitiesWriter(0);
        JsonWriteIntField(capabilitiesWriter, description.controllerType, "controllerType");
        core::string capabilities;
        capabilitiesWriter.OutputToString(capabilities);
        JsonWriteStringField(writer, capabilities.c_str(), "capabilities");
    }
    core::string text;
    writer.OutputToString(text);
    return text;
}

uint16_t RegisterDeviceWithDescription(const InputDeviceDescription& description, NativeInputPolledDevice* callbacks)
{
    NativeInputDeviceDescription registration;
    registration.description = InputDeviceDescriptionToJson(description);
    registration.polledDevice = callbacks;
    return NativeInputSystem::RegisterDevice(registration);
}

int64_t SensorDeviceBase::DeviceCommand(uint32_t code, void* payload, int32_t payloadSize)
{
    switch (code)
    {
    case kSensorCommandDisable:
        Stop();
        return 1;
    case kSensorCommandEnable:
        Start();
        return 1;
    case kSensorCommandQueryEnabled:
        if (payloadSize != 1 || payload == nullptr)
            return -1;
        *static_cast<uint8_t*>(payload) = IsActive() ? 1 : 0;
        return 1;
    case kSensorCommandSamplingFrequency:
    {
        if (payloadSize != 4 || payload == nullptr)
            return -1;
        float frequency;
        std::memcpy(&frequency, payload, sizeof(frequency));
        // A frequency that gives no interval is refused rather than stored as infinite.
        if (!(frequency > 0.0f))
            return -1;
        SetInterval(1.0 / frequency);
        return 1;
    }
    default:
        return -1;
    }
}

VectorSensorDevice::VectorSensorDevice(std::shared_ptr<CMMotionManager> manager, Kind kind) : SensorDeviceBase(std::move(manager)), m_Kind(kind)
{
    const bool accelerometer = m_Kind == kAccelerometer;
    PrepareEvent(m_Event, 0, accelerometer ? kStateFormatAccelerometer : kStateFormatGyroscope);
    m_Event.header.deviceId = RegisterDeviceWithDescription(SensorDescription(accelerometer ? "Accelerometer" : "Gyroscope"), this);
}

VectorSensorDevice::~VectorSensorDevice()
{
    NativeInputSystem::RemoveDevice(m_Event.header.deviceId, NativeInputSystem::GetCurrentTime());
    Stop();
}

void VectorSensorDevice::Start()
{
    if (m_Kind == kAccelerometer)
    {
        m_Manager->StartAccelerometerUpdates([this](const CMAccelerometerData& data) {
            m_Event.header.time = data.timestamp;
            SetVector(m_Event, data.acceleration.x, data.acceleration.y, data.acceleration.z);
            QueueStateEvent(m_Event);
        });
    }
    else
    {
        m_Manager->StartGyroUpdates([this](const CMGyroData& data) {
            m_Event.header.time = data.timestamp;
            SetVector(m_Event, data.rotationRate.x, data.rotationRate.y, data.rotationRate.z);
            QueueStateEvent(m_Event);
        });
    }
}

void VectorSensorDevice::Stop()
{
    if (m_Kind == kAccelerometer)
        m_Manager->StopAccelerometerUpdates();
    else
        m_Manager->StopGyroUpdates();
}

bool VectorSensorDevice::IsActive() const
{
    return m_Kind == kAccelerometer ? m_Manager->IsAccelerometerActive() : m_Manager->IsGyroActive();
}

void VectorSensorDevice::SetInterval(double seconds)
{
    if (m_Kind == kAccelerometer)
        m_Manager->SetAccelerometerUpdateInterval(seconds);
    else
        m_Manager->SetGyroUpdateInterval(seconds);
}

namespace iphone::NewInput
{
MotionDevice::MotionDevice(std::shared_ptr<CMMotionManager> manager) : SensorDeviceBase(std::move(manager))
{
    PrepareEvent(m_Gravity, RegisterDeviceWithDescription(SensorDescription("Gravity"), this), kStateFormatGravity);
    PrepareEvent(m_Attitude, RegisterDeviceWithDescription(SensorDescription("Attitude"), this), kStateFormatAttitude);
    PrepareEvent(m_LinearAcceleration, RegisterDeviceWithDescription(SensorDescription("LinearAcceleration"), this), kStateFormatLinearAcceleration);
}

MotionDevice::~MotionDevice()
{
    const double now = NativeInputSystem::GetCurrentTime();
    NativeInputSystem::RemoveDevice(m_Gravity.header.deviceId, now);
    NativeInputSystem::RemoveDevice(m_Attitude.header.deviceId, now);
    NativeInputSystem::RemoveDevice(m_LinearAcceleration.header.deviceId, now);
    m_Manager->StopDeviceMotionUpdates();
}

void MotionDevice::Start()
{
    m_Manager->StartDeviceMotionUpdates([this](const CMDeviceMotion& motion) {
        m_LinearAcceleration.header.time = motion.timestamp;
        m_Attitude.header.time = motion.timestamp;
        m_Gravity.header.time = motion.timestamp;
        SetVector(m_LinearAcceleration, motion.userAcceleration.x, motion.userAcceleration.y, motion.userAcceleration.z);
        m_Attitude.values[0] = static_cast<float>(motion.attitude.x);
        m_Attitude.values[1] = static_cast<float>(motion.attitude.y);
        m_Attitude.values[2] = static_cast<float>(motion.attitude.z);
        m_Attitude.values[3] = static_cast<float>(motion.attitude.w);
        SetVector(m_Gravity, motion.gravity.x, motion.gravity.y, motion.gravity.z);
        QueueStateEvent(m_LinearAcceleration);
        QueueStateEvent(m_Attitude);
        QueueStateEvent(m_Gravity);
    });
}

void MotionDevice::Stop() { m_Manager->StopDeviceMotionUpdates(); }
bool MotionDevice::IsActive() const { return m_Manager->IsDeviceMotionActive(); }
void MotionDevice::SetInterval(double seconds) { m_Manager->SetDeviceMotionUpdateInterval(seconds); }
}

NativeInputBackend::NativeInputBackend() : m_TouchIds(kMemHashMap)
{
}

NativeInputBackend::~NativeInputBackend()
{
    DestroyMotionDevices();
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.RemoveObserver(m_ConnectObserver);
    center.RemoveObserver(m_DisconnectObserver);
}

// The engine's graphics start-up has started the input system just before.
bool NativeInputBackend::RegisterTouchscreenDevice()
{
    StartGameControllerDevices();
    CreateMotionDevices();
    m_TouchscreenDeviceId = RegisterDeviceWithDescription(SensorDescription("Touchscreen"), nullptr);
    m_LastTouchId = 0;
    return true;
}

void NativeInputBackend::UnregisterNativeDevices()
{
    DestroyMotionDevices();
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.RemoveObserver(m_ConnectObserver);
    center.RemoveObserver(m_DisconnectObserver);
    m_ConnectObserver = 0;
    m_DisconnectObserver = 0;
    NativeInputSystem::Shutdown();
}

int32_t NativeInputBackend::NextTouchId(int32_t last)
{
    if (last == -1)
        return 1;
    return static_cast<int32_t>(static_cast<uint32_t>(last) + 1u);
}

bool NativeInputBackend::AllocateTouchId(uint64_t touch, int32_t* id)
{
    if (m_TouchIds.contains(touch))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Touch was already allocated");
        return false;
    }
    const int32_t next = NextTouchId(m_LastTouchId);
    int32_t* slot = m_TouchIds.FindOrAdd(touch);
    if (slot == nullptr)
        return false;
    *slot = next;
    m_LastTouchId = next;
    *id = next;
    return true;
}

bool NativeInputBackend::ReleaseTouchId(uint64_t touch, int32_t* id)
{
    const auto found = m_TouchIds.find(touch);
    if (found == m_TouchIds.end())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Touch was already deallocated");
        return false;
    }
    *id = found->value;
    m_TouchIds.erase(touch);
    return true;
}

void NativeInputBackend::HandleNativeTouches(const PlatformTouch* touches, uint32_t count, const TouchViewBounds& mainView)
{
    for (uint32_t index = 0; touches != nullptr && index < count; ++index)
    {
        const PlatformTouch& touch = touches[index];
        if (touch.phase < kTouchPhaseBegan || touch.phase > kTouchPhaseCancelled)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Unknown touch event: %d", static_cast<int>(touch.phase));
            continue;
        }
        int32_t touchId = 0;
        uint16_t phase = 0;
        if (touch.phase == kTouchPhaseBegan)
        {
            if (!AllocateTouchId(touch.identity, &touchId))
                continue;
            phase = 1;
        }
        else if (touch.phase == kTouchPhaseMoved || touch.phase == kTouchPhaseStationary)
        {
            // A touch that began before the backend existed starts here.
            const auto found = m_TouchIds.find(touch.identity);
            if (found != m_TouchIds.end())
            {
                touchId = found->value;
                phase = 2;
            }
            else
            {
                if (!AllocateTouchId(touch.identity, &touchId))
                    continue;
                phase = 1;
            }
        }
        else
        {
            if (!ReleaseTouchId(touch.identity, &touchId))
                continue;
            phase = touch.phase == kTouchPhaseEnded ? 3 : 4;
        }

        TouchStateEvent event;
        PrepareEvent(event, m_TouchscreenDeviceId, kStateFormatTouch);
        event.header.time = touch.timestamp;
        event.touchId = touchId;
        TouchPointToScreen(touch.locationX + (touch.view != nullptr ? touch.viewOriginX : 0.0f),
            touch.locationY + (touch.view != nullptr ? touch.viewOriginY : 0.0f), mainView, &event.x, &event.y);
        event.touchType = static_cast<uint8_t>(touch.type);
        event.pressure = touch.type == kTouchTypeStylus ? touch.force : 1.0f;
        event.radiusX = touch.majorRadius;
        event.radiusY = touch.majorRadius;
        event.phase = phase;
        QueueStateEvent(event);
    }
}

void NativeInputBackend::StartGameControllerDevices()
{
    m_ControllerClass = LoadGameControllerClass(kGameControllerFramework, "GCController");
    RefreshGameControllers();
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    m_ConnectObserver = center.AddObserver("GCControllerDidConnectNotification", [this](const NSNotification&) { RefreshGameControllers(); });
    m_DisconnectObserver = center.AddObserver("GCControllerDidDisconnectNotification", [this](const NSNotification&) { RefreshGameControllers(); });
}

ControllerEntry& NativeInputBackend::CreateControllerEntry(uint16_t deviceId)
{
    auto found = std::find_if(m_Controllers.begin(), m_Controllers.end(), [deviceId](const auto& entry) { return entry->first == deviceId; });
    if (found == m_Controllers.end())
    {
        m_Controllers.push_back(std::make_unique<std::pair<uint16_t, ControllerEntry>>());
        m_Controllers.back()->first = deviceId;
        found = m_Controllers.end() - 1;
    }
    ControllerEntry& entry = (*found)->second;
    entry.controller = nullptr;
    PrepareEvent(entry.state, deviceId, kStateFormatGamepad);
    entry.elements.clear();
    entry.seen = false;
    return entry;
}

void NativeInputBackend::RefreshGameControllers()
{
    for (const auto& entry : m_Controllers)
        entry->second.seen = false;
    if (m_ControllerClass != nullptr)
    {
        for (GCController* controller : m_ControllerClass->controllers())
        {
            const auto known = std::find_if(m_Controllers.begin(), m_Controllers.end(), [controller](const auto& entry) { return entry->second.controller == controller; });
            if (known != m_Controllers.end())
            {
                (*known)->second.seen = true;
                continue;
            }
            InputDeviceDescription description = SensorDescription("iOSGameController");
            description.product = controller->vendorName.empty() ? "Unknown" : controller->vendorName.c_str();
            description.controllerType = controller->hasExtendedGamepad ? 1 : 0;
            ControllerEntry& entry = CreateControllerEntry(RegisterDeviceWithDescription(description, nullptr));
            entry.controller = controller;
            entry.seen = true;
            MapControllerElements(entry);
        }
    }
    for (auto it = m_Controllers.begin(); it != m_Controllers.end();)
    {
        if ((*it)->second.seen)
        {
            ++it;
            continue;
        }
        NativeInputSystem::RemoveDevice((*it)->first, NativeInputSystem::GetCurrentTime());
        GCController* controller = (*it)->second.controller;
        if (controller != nullptr)
        {
            controller->extendedValueChangedHandler = nullptr;
            controller->gamepadValueChangedHandler = nullptr;
        }
        it = m_Controllers.erase(it);
    }
}

namespace
{
// The face buttons, shoulders and d-pad that both gamepad profiles have.
template<class Profile, class Map>
void MapSharedElements(Profile& pad, const Map& map)
{
    map(&pad.buttonA, ControllerElement::kButton, kGamepadA);
    map(&pad.buttonX, ControllerElement::kButton, kGamepadX);
    map(&pad.buttonB, ControllerElement::kButton, kGamepadB);
    map(&pad.buttonY, ControllerElement::kButton, kGamepadY);
    map(&pad.leftShoulder, ControllerElement::kButton, kGamepadLeftShoulder);
    map(&pad.rightShoulder, ControllerElement::kButton, kGamepadRightShoulder);
    map(&pad.dpad, ControllerElement::kDirectionPad, 0);
}
}

void NativeInputBackend::MapControllerElements(ControllerEntry& entry)
{
    GCController* controller = entry.controller;
    auto map = [&entry](const void* element, int32_t kind, int32_t index) { entry.elements.insert(element, ControllerElement { kind, index }); };
    // The handler finds the entry anew: entries come and go with refreshes.
    auto handler = [this](GCController* changed, const void* element) {
        for (const auto& known : m_Controllers)
            if (known->second.controller == changed)
                HandleControllerValueChange(known->second, element);
    };
    if (controller->hasExtendedGamepad)
    {
        GCExtendedGamepad& pad = controller->extendedGamepad;
        MapSharedElements(pad, map);
        map(&pad.leftTrigger, ControllerElement::kButton, kGamepadLeftTrigger);
        map(&pad.rightTrigger, ControllerElement::kButton, kGamepadRightTrigger);
        map(&pad.leftThumbstick, ControllerElement::kStick, 4);
        map(&pad.rightThumbstick, ControllerElement::kStick, 5);
        controller->extendedValueChangedHandler = handler;
    }
    else if (controller->hasGamepad)
    {
        MapSharedElements(controller->gamepad, map);
        controller->gamepadValueChangedHandler = handler;
    }
}

namespace
{
void SetButton(GamepadStateEvent& state, int32_t index, const GCControllerButtonInput& button)
{
    if (button.pressed)
        state.buttons |= 1u << index;
    else
        state.buttons &= ~(1u << index);
    state.buttonValues[index] = button.value;
}
}

void NativeInputBackend::HandleControllerValueChange(ControllerEntry& entry, const void* element)
{
    const auto found = entry.elements.find(element);
    if (found == entry.elements.end())
        return;
    const ControllerElement mapped = found->value;
    GamepadStateEvent& state = entry.state;
    switch (mapped.kind)
    {
    case ControllerElement::kButton:
        SetButton(state, mapped.index, *static_cast<const GCControllerButtonInput*>(element));
        break;
    case ControllerElement::kDirectionPad:
    {
        const GCControllerDirectionPad& pad = *static_cast<const GCControllerDirectionPad*>(element);
        SetButton(state, kGamepadDpadUp, pad.up);
        SetButton(state, kGamepadDpadDown, pad.down);
        SetButton(state, kGamepadDpadLeft, pad.left);
        SetButton(state, kGamepadDpadRight, pad.right);
        break;
    }
    default:
    {
        const GCControllerDirectionPad& stick = *static_cast<const GCControllerDirectionPad*>(element);
        const int32_t first = mapped.index == 5 ? 2 : 0;
        state.axes[first] = stick.xAxis;
        state.axes[first + 1] = stick.yAxis;
        break;
    }
    }
    QueueStateEvent(state);
}

void NativeInputBackend::CreateMotionDevices()
{
    DestroyMotionDevices();
    m_MotionManager = std::make_shared<CMMotionManager>();
    if (m_MotionManager->IsAccelerometerAvailable())
        m_Accelerometer = NewInputDevice<iphone::NewInput::AccelerometerDevice>(m_MotionManager);
    if (m_MotionManager->IsGyroAvailable())
        m_Gyroscope = NewInputDevice<iphone::NewInput::GyroscopeDevice>(m_MotionManager);
    if (m_MotionManager->IsDeviceMotionAvailable())
        m_Motion = NewInputDevice<iphone::NewInput::MotionDevice>(m_MotionManager);
}

void NativeInputBackend::DestroyMotionDevices()
{
    DeleteInputDevice(m_Accelerometer);
    DeleteInputDevice(m_Gyroscope);
    DeleteInputDevice(m_Motion);
    m_MotionManager.reset();
}
