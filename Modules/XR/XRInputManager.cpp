/*
 * Turns the features of connected XR devices into joystick axes and buttons of the input manager.
 * When a device connects, its features are matched by usage name against generic names and, for
 * roles 2 and 3, against a controller table; the resulting mappings are stored with the device.
 * OnUpdate reads the mapped features and passes them on under the device's joystick number. Button
 * values are also merged into one half of m_Buttons, compared with the half of the previous
 * update, and sent as joystick 0 where they differ. The stored device pointers have to stay valid
 * until OnDeviceDisconnected.
 */
#include "Modules/XR/XRInputManager.h"

#include <cstring>
#include <string>

#include "Modules/XR/StaticServiceHolder.h"
#include "Runtime/Input/InputManager.h"

namespace
{
StaticServiceHolder<XRInputManager> s_Manager(kMemVR, 0);

// One usage and the axis or button it drives, by device role: "PrimaryButton" is button 2 for role
// 2 and button 0 for role 3. A second target of -1 means there is none. Binary targets index
// m_Buttons, so they must stay below kButtonCount; the highest one is 19.
struct ControllerRow
{
    const char* usage;
    int32_t featureType;
    int32_t roleTwo[2];
    int32_t roleThree[2];
};

const ControllerRow kControllerRows[] = {
    { "Primary2DAxis", 4, { 0, 1 }, { 3, 4 } },
    { "DPad", 4, { 5, 6 }, { 5, 6 } },
    { "Trigger", 3, { 8, -1 }, { 9, -1 } },
    { "Grip", 3, { 10, -1 }, { 11, -1 } },
    { "IndexTouch", 3, { 12, -1 }, { 13, -1 } },
    { "ThumbTouch", 3, { 14, -1 }, { 15, -1 } },
    { "Secondary2DAxis", 4, { 16, 17 }, { 18, 19 } },
    { "IndexFinger", 3, { 20, -1 }, { 21, -1 } },
    { "MiddleFinger", 3, { 22, -1 }, { 23, -1 } },
    { "RingFinger", 3, { 24, -1 }, { 25, -1 } },
    { "PinkyFinger", 3, { 26, -1 }, { 27, -1 } },
    { "CombinedTrigger", 3, { 2, -1 }, { 2, -1 } },
    { "PrimaryButton", 1, { 2, -1 }, { 0, -1 } },
    { "PrimaryTouch", 1, { 12, -1 }, { 10, -1 } },
    { "SecondaryButton", 1, { 3, -1 }, { 1, -1 } },
    { "SecondaryTouch", 1, { 13, -1 }, { 11, -1 } },
    { "GripButton", 1, { 4, -1 }, { 5, -1 } },
    { "TriggerButton", 1, { 14, -1 }, { 15, -1 } },
    { "MenuButton", 1, { 6, -1 }, { 7, -1 } },
    { "2DAxisClick", 1, { 8, -1 }, { 9, -1 } },
    { "2DAxisTouch", 1, { 16, -1 }, { 17, -1 } },
    { "Thumbrest", 1, { 18, -1 }, { 19, -1 } },
};

enum { kAxisCount = 28 };

// The usage tables, hashed once.
struct MappingUsages
{
    XRFeatureUsageName buttons[XRInputManager::kButtonCount];
    XRFeatureUsageName axes[kAxisCount];
    XRFeatureUsageName controls[sizeof(kControllerRows) / sizeof(kControllerRows[0])];

    // Button names count from 0 but axis names from 1: axes[0] is "AxisId1" and axes[27] is
    // "AxisId28". An entry of controls has the same index as its row in kControllerRows, which
    // MappingsOf relies on.
    MappingUsages()
    {
        for (int32_t button = 0; button < XRInputManager::kButtonCount; ++button)
            buttons[button] = MakeXRFeatureUsageName(("ButtonId" + std::to_string(button)).c_str());
        for (int32_t axis = 0; axis < kAxisCount; ++axis)
            axes[axis] = MakeXRFeatureUsageName(("AxisId" + std::to_string(axis + 1)).c_str());
        for (size_t row = 0; row < sizeof(kControllerRows) / sizeof(kControllerRows[0]); ++row)
            controls[row] = MakeXRFeatureUsageName(kControllerRows[row].usage);
    }
};

const MappingUsages& Usages()
{
    static const MappingUsages usages;
    return usages;
}

XRVector<XRInputManager::Mapping> MappingsOf(const XRInputDevice& device)
{
    const MappingUsages& usages = Usages();
    XRVector<XRInputManager::Mapping> mappings;
    for (int32_t button = 0; button < XRInputManager::kButtonCount; ++button)
    {
        const int32_t feature = device.FindFeature(usages.buttons[button]);
        if (feature >= 0 && device.GetFeatureType(feature) == kXRFeatureBinary)
            mappings.push_back({ feature, kXRFeatureBinary, button, -1 });
    }
    for (int32_t axis = 0; axis < kAxisCount; ++axis)
    {
        const int32_t feature = device.FindFeature(usages.axes[axis]);
        const int32_t type = device.GetFeatureType(feature);
        if (feature < 0 || (type != kXRFeatureAxis1D && type != kXRFeatureAxis2D))
            continue;
        // A two-axis feature also takes the axis after its own: "AxisId5" gives 4 and 5.
        // "AxisId28" gives 27, the last one, so it gets -1.
        const int32_t second = type == kXRFeatureAxis2D && axis + 1 < kAxisCount ? axis + 1 : -1;
        mappings.push_back({ feature, type, axis, second });
    }
    if (device.role != 2 && device.role != 3)
        return mappings;
    // The same target may already have a generic mapping. OnUpdate goes through the mappings in
    // this order, so the value of a controller row is set last.
    for (size_t row = 0; row < sizeof(kControllerRows) / sizeof(kControllerRows[0]); ++row)
    {
        const ControllerRow& control = kControllerRows[row];
        const int32_t feature = device.FindFeature(usages.controls[row]);
        if (feature < 0 || device.GetFeatureType(feature) != control.featureType)
            continue;
        const int32_t* targets = device.role == 2 ? control.roleTwo : control.roleThree;
        mappings.push_back({ feature, control.featureType, targets[0], targets[1] });
    }
    return mappings;
}
}

XRInputManager::XRInputManager()
{
    // Both halves start out equal, so a button that no device reports causes no key change on the
    // first update.
    std::memset(m_Buttons, kNoReport, sizeof(m_Buttons));
    ConnectKnownDevices();
}

XRInputManager::~XRInputManager() = default;

// Only a device with at least one mapping becomes a joystick.
void XRInputManager::OnDeviceConnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    XRVector<Mapping> mappings = MappingsOf(*device);
    if (mappings.empty())
        return;
    JoystickNameRegistry::Register(device->deviceName.c_str());
    JoystickNameRegistry::SetConnected(device->deviceName.c_str(), true);
    // Feature indices are looked up at connection and not again later. Nothing here looks for an
    // entry with the same id, so a device must not be announced twice without a disconnect
    // between.
    m_Devices.push_back({ device->deviceId, device, std::move(mappings) });
}

void XRInputManager::OnDeviceDisconnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    for (auto entry = m_Devices.begin(); entry != m_Devices.end(); ++entry)
    {
        if (entry->deviceId == device->deviceId)
        {
            // The name comes from the stored device, so it is read before the entry goes. The
            // erase invalidates the iterator, which is why the loop ends right after it.
            JoystickNameRegistry::SetConnected(entry->device->deviceName.c_str(), false);
            m_Devices.erase(entry);
            return;
        }
    }
}

// Joysticks 1 and up carry each device's state every frame; joystick 0 sends button changes only.
void XRInputManager::OnUpdate(int32_t updateType)
{
    // With two updates a frame, a second pass would compare the frame's buttons with themselves
    // instead of with the previous frame.
    if (updateType == 1 || m_Devices.empty())
        return;
    const int32_t current = m_CurrentHalf;
    for (int32_t button = 0; button < kButtonCount; ++button)
        m_Buttons[button][current] = kNoReport;
    InputManager* input = GetInputManager();
    for (const MappedDevice& entry : m_Devices)
    {
        const XRInputDevice& device = *entry.device;
        // The added 1 keeps number 0 free for the combined joystick.
        const int32_t joystick = JoystickNameRegistry::Register(device.deviceName.c_str()) + 1;
        // The registry goes by name: when one of two devices with the same name disconnects, the
        // name is marked as gone, and this marks it as connected again for the other.
        JoystickNameRegistry::SetConnected(device.deviceName.c_str(), true);
        for (const Mapping& mapping : entry.mappings)
        {
            if (mapping.featureType == kXRFeatureAxis2D)
            {
                Vector2f value;
                if (device.ReadAxis2D(mapping.feature, value) && input != nullptr)
                {
                    input->SetJoystickAxis(joystick, mapping.target, value.x);
                    input->SetJoystickAxis(joystick, mapping.secondTarget, value.y);
                }
            }
            else if (mapping.featureType == kXRFeatureAxis1D)
            {
                float value = 0.0f;
                if (device.ReadAxis1D(mapping.feature, value) && input != nullptr)
                    input->SetJoystickAxis(joystick, mapping.target, value);
            }
            else if (mapping.featureType == kXRFeatureBinary)
            {
                bool pressed = false;
                // A failed read leaves the slot as it is, so it stays kNoReport unless another
                // device reports the button.
                if (!device.ReadBinary(mapping.feature, pressed))
                    continue;
                if (input != nullptr)
                    input->SetKeyState(JoystickButtonToKey(joystick, mapping.target), pressed);
                uint8_t& slot = m_Buttons[mapping.target][current];
                // The first report replaces 255 and later ones are or-ed in: 255, then 1, then 0
                // ends as 1. Or-ing into 255 would leave 255, and the press would be lost.
                slot = slot == kNoReport ? static_cast<uint8_t>(pressed) : static_cast<uint8_t>(slot | static_cast<uint8_t>(pressed));
            }
        }
    }
    for (int32_t button = 0; button < kButtonCount; ++button)
    {
        // A slot that goes from 1 to kNoReport differs as well and is sent as released, since 1
        // alone counts as pressed.
        if (m_Buttons[button][current] != m_Buttons[button][1 - current] && input != nullptr)
            input->SetKeyState(JoystickButtonToKey(0, button), m_Buttons[button][current] == 1);
    }
    m_CurrentHalf = 1 - current;
}

XRInputManager& GetXRInputManager()
{
    return s_Manager.Get();
}
