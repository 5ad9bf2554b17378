#pragma once

#include <cstdint>

class GfxDevice;
struct DeviceStencilState;

// The stencil state of a sprite-mask interaction (0 none, 1 visible inside, 2 visible outside):
// off for 0; otherwise a read-only test of the mask bits, equal inside and not equal outside.
const DeviceStencilState* CreateMaskInteractionStencilState(GfxDevice& device, int32_t maskInteraction);
// Sets the state with reference value 1, the value sprite masks write.
void ApplyMaskInteractionStencilState(GfxDevice& device, const DeviceStencilState* state);
