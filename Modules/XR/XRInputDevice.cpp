/*
 * Finds a device's features by usage id and reads their current values out of its raw state block.
 * A caller gets an index from FindFeature and passes it to the read for the expected type. ValueOf
 * does the shared checks, so a -1 from a failed search simply makes the read fail.
 */
#include "Modules/XR/XRInputDevice.h"

#include <cstring>

int32_t XRInputDevice::FindFeature(const XRFeatureUsageName& usage) const
{
    for (size_t index = 0; index < features.size(); ++index)
    {
        for (const XRFeatureUsageHint& hint : features[index].usageHints)
        {
            if (hint.id == usage.id)
                return static_cast<int32_t>(index);
        }
    }
    return -1;
}

int32_t XRInputDevice::GetFeatureType(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < features.size() ? features[index].featureType : -1;
}

const uint8_t* XRInputDevice::ValueOf(int32_t index, int32_t type) const
{
    // The type test comes first because a negative index has type -1 and is rejected before the
    // cast could turn it into a huge number.
    if (GetFeatureType(index) != type || static_cast<size_t>(index) >= valueOffsets.size() || state == nullptr)
        return nullptr;
    return state + valueOffsets[index];
}

bool XRInputDevice::ReadBinary(int32_t index, bool& value) const
{
    const uint8_t* bytes = ValueOf(index, kXRFeatureBinary);
    if (bytes == nullptr)
        return false;
    value = *bytes != 0;
    return true;
}

bool XRInputDevice::ReadAxis1D(int32_t index, float& value) const
{
    const uint8_t* bytes = ValueOf(index, kXRFeatureAxis1D);
    if (bytes == nullptr)
        return false;
    // Copied bytewise, since an offset need not be aligned for a float.
    std::memcpy(&value, bytes, sizeof(value));
    return true;
}

bool XRInputDevice::ReadAxis2D(int32_t index, Vector2f& value) const
{
    const uint8_t* bytes = ValueOf(index, kXRFeatureAxis2D);
    if (bytes == nullptr)
        return false;
    std::memcpy(&value.x, bytes, sizeof(float));
    std::memcpy(&value.y, bytes + sizeof(float), sizeof(float));
    return true;
}
