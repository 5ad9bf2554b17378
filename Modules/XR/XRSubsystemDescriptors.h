#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// A subsystem descriptor as a native plug-in hands it over: a plain block copied byte for byte,
// starting with the descriptor's identifier as a NUL-terminated text. The rest is carried, not
// read.
struct XRSubsystemDescriptorRecord
{
    enum { kSize = 832 };
    char bytes[kSize];
};

// The descriptors of the XR devices the build enables, in registration order; a re-registered
// identifier moves to the end. Main thread.
class XRSubsystemDescriptors
{
public:
    XRSubsystemDescriptors() : m_Records(kMemVR) {}

    // Keeps a copy when the identifier names an entry of the build's enabled VR devices, ignoring
    // ASCII letter case, replacing a record of the same identifier; drops it silently otherwise.
    void Register(const XRSubsystemDescriptorRecord& record);

    const dynamic_array<XRSubsystemDescriptorRecord>& GetRecords() const { return m_Records; }

private:
    dynamic_array<XRSubsystemDescriptorRecord> m_Records;
};

XRSubsystemDescriptors& GetXRSubsystemDescriptors();

// The interface native plug-ins find in the plug-in interface registry under this id.
enum : uint64_t
{
    kXRSubsystemInterfaceGUIDHigh = 0x3C1FEEFF22F14E65ull,
    kXRSubsystemInterfaceGUIDLow = 0x80CCBA4F19682DF3ull,
};

struct XRSubsystemInterface
{
    void (*RegisterDescriptor)(const XRSubsystemDescriptorRecord* record);
    // Forwards a request to the VR device interface; nothing happens without one.
    void (*ForwardToVRDevice)();
};
