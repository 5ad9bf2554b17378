#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"

// A texture's CPU pixels, shared by reference with the device calls that upload them; the
// release that drops the last reference frees the pixels and the record under its label, on
// whichever thread it runs.
class SharedTextureData : public ThreadSharedObject<SharedTextureData>
{
public:
    explicit SharedTextureData(MemLabelId label) : ThreadSharedObject<SharedTextureData>(label), pixels(label) {}

    dynamic_array<uint8_t> pixels;
};
