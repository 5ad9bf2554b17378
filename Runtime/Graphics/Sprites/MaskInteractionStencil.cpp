/*
 * Builds the stencil state that tests a sprite against the mask and sets it on the device.
 */
#include "Runtime/Graphics/Sprites/MaskInteractionStencil.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const uint8_t kCompareEqual = 4;
const uint8_t kCompareNotEqual = 5;
}

const DeviceStencilState* CreateMaskInteractionStencilState(GfxDevice& device, int32_t maskInteraction)
{
    StencilStateDesc desc;
    // Other values keep the descriptor's defaults.
    if (maskInteraction == 1 || maskInteraction == 2)
    {
        desc.stencilEnable = 1;
        // A zero write mask lets the test read the mask bits without changing them.
        desc.writeMask = 0;
        desc.front.func = desc.back.func = maskInteraction == 1 ? kCompareEqual : kCompareNotEqual;
    }
    return device.CreateStencilState(desc);
}

void ApplyMaskInteractionStencilState(GfxDevice& device, const DeviceStencilState* state)
{
    device.SetStencilState(state, 1);
}
