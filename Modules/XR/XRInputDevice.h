#pragma once

#include <cstdint>
#include <vector>

#include "Modules/XR/XRFeatureUsage.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Math/Vector2f.h"

template<class T>
using XRVector = std::vector<T, stl_allocator<T, kMemVR>>;

struct XRFeatureUsageHint
{
    core::string usage;
    uint32_t id = 0;
};

struct XRInputFeature
{
    core::string name;
    int32_t featureType = 0;  // XRFeatureType; other values are carried, not read
    XRVector<XRFeatureUsageHint> usageHints;
    uint32_t customSize = 0;
};

// An XR input device as its subsystem reports it; listeners read it, the subsystem owns it.
struct XRInputDevice
{
    core::string deviceName;
    core::string manufacturer;
    core::string serialNumber;
    int32_t role = 0;
    uint64_t deviceId = 0;  // high half: the subsystem's index in the registry; low half: its own number
    XRVector<XRInputFeature> features;
    XRVector<uint32_t> valueOffsets;  // per feature: where its value lies in the state block
    const uint8_t* state = nullptr;
    int32_t stateSize = 0;

    // The first feature with a usage hint of the usage's id; -1 when none.
    int32_t FindFeature(const XRFeatureUsageName& usage) const;
    // -1 outside the features.
    int32_t GetFeatureType(int32_t index) const;
    // A read succeeds only for a feature of that type with a value offset into a state block;
    // otherwise the output is left as it was.
    bool ReadBinary(int32_t index, bool& value) const;
    bool ReadAxis1D(int32_t index, float& value) const;
    bool ReadAxis2D(int32_t index, Vector2f& value) const;

private:
    const uint8_t* ValueOf(int32_t index, int32_t type) const;
};
