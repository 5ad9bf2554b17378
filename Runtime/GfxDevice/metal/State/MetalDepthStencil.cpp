/*
 * Translates engine depth and stencil settings into a Metal depth-stencil state. The small
 * converters map single values through tables or ranges, StencilFace builds one face from them,
 * and CreateMetalDepthStencilState combines both faces with the depth test, drops what the pass
 * has no attachment for and settles which face counts as front.
 */
#include "Runtime/GfxDevice/metal/State/MetalDepthStencil.h"

#include <optional>
#include <utility>

#include "Platform/Metal/MTLDepthStencil.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"

// Indexed by the engine's value; 0 and 8 both mean always, and values from 9 up fall back to
// always.
uint32_t MetalStencilCompareFunction(uint8_t engineFunction)
{
    static const uint32_t kTable[] = {MTLCompareFunctionAlways, MTLCompareFunctionNever, MTLCompareFunctionLess, MTLCompareFunctionEqual,
        MTLCompareFunctionLessEqual, MTLCompareFunctionGreater, MTLCompareFunctionNotEqual, MTLCompareFunctionGreaterEqual, MTLCompareFunctionAlways};
    return engineFunction < sizeof(kTable) / sizeof(kTable[0]) ? kTable[engineFunction] : uint32_t(MTLCompareFunctionAlways);
}

// Less and greater trade places while equal, not-equal, never and always stay: engine value 2,
// less, gives Greater here but Less in the stencil table.
uint32_t MetalDepthCompareFunction(uint8_t engineFunction)
{
    static const uint32_t kTable[] = {MTLCompareFunctionAlways, MTLCompareFunctionNever, MTLCompareFunctionGreater, MTLCompareFunctionEqual,
        MTLCompareFunctionGreaterEqual, MTLCompareFunctionLess, MTLCompareFunctionNotEqual, MTLCompareFunctionLessEqual, MTLCompareFunctionAlways};
    return engineFunction < sizeof(kTable) / sizeof(kTable[0]) ? kTable[engineFunction] : uint32_t(MTLCompareFunctionAlways);
}

// Engine operations share Metal's numbering up to DecrementWrap, so they pass straight through;
// larger values become Keep.
uint32_t MetalStencilOperation(uint8_t engineOperation)
{
    return engineOperation <= MTLStencilOperationDecrementWrap ? engineOperation : uint32_t(MTLStencilOperationKeep);
}

namespace
{
// Both faces share the read and write masks of the whole state; only the functions and operations
// come from the face.
std::optional<MTLStencilDescriptor> StencilFace(const StencilStateDesc& desc, const StencilFaceDesc& face)
{
    if (face.func == 0)
        return std::nullopt;
    MTLStencilDescriptor stencil;
    stencil.stencilCompareFunction = MetalStencilCompareFunction(face.func);
    stencil.stencilFailureOperation = MetalStencilOperation(face.failOp);
    stencil.depthFailureOperation = MetalStencilOperation(face.zFailOp);
    stencil.depthStencilPassOperation = MetalStencilOperation(face.passOp);
    stencil.readMask = desc.readMask;
    stencil.writeMask = desc.writeMask;
    return stencil;
}
}

std::shared_ptr<MTLDepthStencilState> CreateMetalDepthStencilState(MTLDevice& device, const MetalDepthStencilKey& key)
{
    std::optional<MTLStencilDescriptor> front, back;
    if (key.stencilState != nullptr && key.hasStencil == 1)
    {
        const StencilStateDesc& stencil = key.stencilState->sourceState;
        front = StencilFace(stencil, stencil.front);
        back = StencilFace(stencil, stencil.back);
    }
    MTLDepthStencilDescriptor descriptor;
    const DepthStateDesc depth = key.depthState != nullptr ? key.depthState->sourceState : DepthStateDesc();
    descriptor.depthCompareFunction = MetalDepthCompareFunction(depth.depthFunc);
    // The compare function is set even without a depth attachment; only writing is switched off.
    descriptor.depthWriteEnabled = depth.depthWrite != 0 && key.hasDepth != 0;
    if (key.faceSwap == 1)
        std::swap(front, back);
    // Older systems tie the stencil faces to the winding the encoder sets.
    if (GetGraphicsCaps().metal[kMetalCapsOldSystem] && key.frontFaceWinding == 1)
        std::swap(front, back);
    descriptor.frontFaceStencil = front;
    descriptor.backFaceStencil = back;
    descriptor.label = "DepthState";
    return device.NewDepthStencilState(descriptor);
}
