#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// A usage that XR device features declare: its name and the name's 32-bit id. Two usages are the
// same when their ids are equal.
struct XRFeatureUsageName
{
    core::string name;
    uint32_t id = 0;
};

// The id of a usage name: xxHash-32 of its characters with seed 0x8F37154B.
uint32_t XRFeatureUsageId(const char* name);
XRFeatureUsageName MakeXRFeatureUsageName(const char* name);

enum { kXRFeatureUsageCount = 104 };
// The fixed table shared by the XR listeners, in table order ("None" first, "AxisId28" last).
const XRFeatureUsageName* GetXRFeatureUsageNames();

// Feature types of a device feature.
enum XRFeatureType : int32_t
{
    kXRFeatureBinary = 1,  // one byte, nonzero means on
    kXRFeatureAxis1D = 3,  // one float
    kXRFeatureAxis2D = 4,  // two floats, x then y
};
