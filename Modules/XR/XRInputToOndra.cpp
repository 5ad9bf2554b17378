/*
 * Mirrors each connected XR device as a device of the native input system. On connection a bridged
 * object registers itself with a JSON description; on updates it queues a state event if the
 * device's bytes differ from those last sent; on disconnection it is deleted, which removes the
 * native device. Commands travel the other way, from the native system through the bridged object
 * to the XR device registry. Each object holds a single event buffer that serves both as the
 * message and as the record of the last state sent, and it refers to an XR device that has to
 * outlive it.
 */
#include "Modules/XR/XRInputToOndra.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Modules/XR/StaticServiceHolder.h"

namespace
{
StaticServiceHolder<XRInputToOndra> s_Bridge(kMemVR, 0);

// The event's size is 16 bits: a larger state is never sent.
const int32_t kMaxStateSize = 0xFFFF - XRToOndraDevice::kEventHeadSize;
// The 8-byte time starts at 12 and is followed by the 4-byte format at 20, then by the state at
// 24. The time is not 8-byte aligned, so fields are written with memcpy.
const size_t kEventTimeOffset = 12;
const size_t kStateFormatOffset = 20;

// Lets the JSON writer treat a hint as an object. It holds a pointer only, so the hint must stay
// in place while it is written.
struct UsageHintJson
{
    const XRFeatureUsageHint* hint;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        JsonWriteStringField(transfer, hint->usage.c_str(), "content");
        transfer.TransferUInt32(hint->id, "id");
    }
};

struct FeatureJson
{
    const XRInputFeature* feature;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        JsonWriteStringField(transfer, feature->name.c_str(), "name");
        dynamic_array<UsageHintJson> hints(kMemTempAlloc);
        for (const XRFeatureUsageHint& hint : feature->usageHints)
            hints.push_back({ &hint });
        transfer.TransferArray(hints.data(), hints.size(), "usageHints");
        JsonWriteIntField(transfer, feature->featureType, "featureType");
        transfer.TransferUInt32(feature->customSize, "customSize");
    }
};

core::string BuildCapabilities(const XRInputDevice& device)
{
    JsonTransferWrite writer(0);
    JsonWriteStringField(writer, device.deviceName.c_str(), "deviceName");
    JsonWriteStringField(writer, device.manufacturer.c_str(), "manufacturer");
    JsonWriteStringField(writer, device.serialNumber.c_str(), "serialNumber");
    JsonWriteIntField(writer, device.role, "deviceRole");
    writer.TransferUInt64(device.deviceId, "deviceId");
    dynamic_array<FeatureJson> features(kMemTempAlloc);
    for (const XRInputFeature& feature : device.features)
        features.push_back({ &feature });
    writer.TransferArray(features.data(), features.size(), "inputFeatures");
    core::string text;
    writer.OutputToString(text);
    return text;
}
}

core::string XRToOndraDevice::BuildDescription(const XRInputDevice& device)
{
    // The capabilities are a JSON document of their own, stored as a string in the outer one, so
    // their quotes are escaped a second time.
    const core::string capabilities = BuildCapabilities(device);
    JsonTransferWrite writer(0);
    JsonWriteStringField(writer, "XRInput", "interface");
    JsonWriteStringField(writer, "", "type");
    JsonWriteStringField(writer, device.deviceName.c_str(), "product");
    JsonWriteStringField(writer, device.manufacturer.c_str(), "manufacturer");
    JsonWriteStringField(writer, device.serialNumber.c_str(), "serial");
    JsonWriteStringField(writer, "", "version");
    JsonWriteStringField(writer, capabilities.c_str(), "capabilities");
    core::string text;
    writer.OutputToString(text);
    return text;
}

// The state part starts zeroed, as consumers assume of a new device, so an all-zero state is
// not sent until it changes.
XRToOndraDevice::XRToOndraDevice(XRInputDevice& device)
    : m_XRDeviceId(device.deviceId), m_Device(device), m_StateEvent(kMemVR), m_SerialNumber(device.serialNumber.data(), device.serialNumber.size(), kMemVR)
{
    const int32_t stateSize = std::max(device.stateSize, 0);
    // A state that is too large gets an event with the head alone. SendStateIfChanged then finds
    // the sizes unequal and sends nothing: the limit is 65535 - 24 = 65511 bytes.
    const uint32_t eventSize = kEventHeadSize + (stateSize <= kMaxStateSize ? static_cast<uint32_t>(stateSize) : 0u);
    m_StateEvent.resize_initialized(eventSize, 0);
    // The device id is 0 for now, since it is known only after registration, and is filled in at
    // the end.
    const NativeInputEventHeader header { kNativeInputEventState, static_cast<uint16_t>(eventSize), 0, 0, 0.0 };
    std::memcpy(m_StateEvent.data(), &header, sizeof(header));
    const uint32_t format = kStateFormat;
    std::memcpy(m_StateEvent.data() + kStateFormatOffset, &format, sizeof(format));

    NativeInputDeviceDescription description;
    description.description = BuildDescription(device);
    // The native system keeps this address for commands, so the object must not move; the bridge
    // therefore holds its devices by pointer.
    description.polledDevice = this;
    m_NativeDeviceId = NativeInputSystem::RegisterDevice(description);
    std::memcpy(m_StateEvent.data() + offsetof(NativeInputEventHeader, deviceId), &m_NativeDeviceId, sizeof(m_NativeDeviceId));
}

XRToOndraDevice::~XRToOndraDevice()
{
    NativeInputSystem::RemoveDevice(m_NativeDeviceId, NativeInputSystem::GetCurrentTime());
}

int64_t XRToOndraDevice::DeviceCommand(uint32_t code, void* payload, int32_t payloadSize)
{
    // The registry answers 0 for a command nobody handled, while the native side expects -1 for
    // that.
    return GetXRInputDeviceRegistry().SendDeviceCommand(code, m_XRDeviceId, payload, payloadSize) != 0 ? 1 : -1;
}

void XRToOndraDevice::SendStateIfChanged()
{
    const uint32_t stateSize = static_cast<uint32_t>(std::max(m_Device.stateSize, 0));
    // The size has to equal the one registered, as the buffer and the size in the event header are
    // not changed later.
    if (stateSize != m_StateEvent.size() - kEventHeadSize || stateSize == 0 || m_Device.state == nullptr)
        return;
    uint8_t* sent = m_StateEvent.data() + kEventHeadSize;
    // The buffer still contains the state last sent, or zeros if none was, so no separate copy is
    // needed for the comparison.
    if (std::memcmp(sent, m_Device.state, stateSize) == 0)
        return;
    const double time = NativeInputSystem::GetCurrentTime();
    // Time and state are both written before the event is queued; type, size, device id and format
    // stay as the constructor set them.
    std::memcpy(m_StateEvent.data() + kEventTimeOffset, &time, sizeof(time));
    std::memcpy(sent, m_Device.state, stateSize);
    NativeInputSystem::QueueEvent(*reinterpret_cast<const NativeInputEventHeader*>(m_StateEvent.data()));
}

bool XRToOndraDevice::Mirrors(const XRInputDevice& device) const
{
    // The serial number is compared as well, so another device that comes with the same id is not
    // taken for this one.
    return device.deviceId == m_XRDeviceId && device.serialNumber == m_SerialNumber;
}

XRInputToOndra::XRInputToOndra()
    : m_Devices(kMemDynamicArray)
{
    ConnectKnownDevices();
}

XRInputToOndra::~XRInputToOndra()
{
    // The bridge owns these objects, and deleting one also removes its native device.
    for (XRToOndraDevice* device : m_Devices)
        DeleteObjectWithLabel(device, kMemVR);
    m_Devices.clear();
}

void XRInputToOndra::OnDeviceConnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    for (const XRToOndraDevice* bridged : m_Devices)
    {
        if (bridged->Mirrors(*device))
            return;
    }
    m_Devices.push_back(NewObjectWithLabel<XRToOndraDevice>(kMemVR, *device));
}

void XRInputToOndra::OnDeviceDisconnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    for (size_t index = 0; index < m_Devices.size(); ++index)
    {
        if (m_Devices[index]->Mirrors(*device))
        {
            // The object is deleted before its slot is erased, while the pointer is still in the
            // list. The erase shifts the later entries, and the return keeps the loop from going
            // on with them.
            DeleteObjectWithLabel(m_Devices[index], kMemVR);
            m_Devices.erase(m_Devices.begin() + index);
            return;
        }
    }
}

void XRInputToOndra::OnUpdate(int32_t)
{
    // Runs for any update type; a second update in the same frame sends nothing if the bytes have
    // not changed since.
    for (XRToOndraDevice* device : m_Devices)
        device->SendStateIfChanged();
}

XRInputToOndra& GetXRInputToOndra()
{
    return s_Bridge.Get();
}
