#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Metal/MTLObject.h"

// Values of the platform's enumerations.
enum MTLCompareFunction : uint32_t
{
    MTLCompareFunctionNever = 0,
    MTLCompareFunctionLess = 1,
    MTLCompareFunctionEqual = 2,
    MTLCompareFunctionLessEqual = 3,
    MTLCompareFunctionGreater = 4,
    MTLCompareFunctionNotEqual = 5,
    MTLCompareFunctionGreaterEqual = 6,
    MTLCompareFunctionAlways = 7,
};

enum MTLStencilOperation : uint32_t
{
    MTLStencilOperationKeep = 0,
    MTLStencilOperationZero = 1,
    MTLStencilOperationReplace = 2,
    MTLStencilOperationIncrementClamp = 3,
    MTLStencilOperationDecrementClamp = 4,
    MTLStencilOperationInvert = 5,
    MTLStencilOperationIncrementWrap = 6,
    MTLStencilOperationDecrementWrap = 7,
};

// One face's stencil test; a plain record with the platform's defaults.
struct MTLStencilDescriptor
{
    uint32_t stencilCompareFunction = MTLCompareFunctionAlways;
    uint32_t stencilFailureOperation = MTLStencilOperationKeep;
    uint32_t depthFailureOperation = MTLStencilOperationKeep;
    uint32_t depthStencilPassOperation = MTLStencilOperationKeep;
    uint32_t readMask = 0xFFFFFFFF;
    uint32_t writeMask = 0xFFFFFFFF;
};

// A face without a stencil descriptor does not test or write stencil.
struct MTLDepthStencilDescriptor
{
    uint32_t depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    std::optional<MTLStencilDescriptor> frontFaceStencil;
    std::optional<MTLStencilDescriptor> backFaceStencil;
    std::string label;
};

// An immutable depth-stencil state; it keeps the descriptor it was made from.
class MTLDepthStencilState : public MTLObject
{
public:
    MTLDepthStencilState(const MTLDepthStencilDescriptor& descriptor, std::shared_ptr<std::atomic<int64_t>> census)
        : MTLObject(std::move(census)), m_Descriptor(descriptor)
    {
        SetLabel(descriptor.label);
    }

    const MTLDepthStencilDescriptor& Descriptor() const { return m_Descriptor; }
    // True when the state reads or writes depth (anything but Always without writes).
    bool UsesDepth() const { return m_Descriptor.depthWriteEnabled || m_Descriptor.depthCompareFunction != MTLCompareFunctionAlways; }
    bool UsesStencil() const { return m_Descriptor.frontFaceStencil.has_value() || m_Descriptor.backFaceStencil.has_value(); }

private:
    MTLDepthStencilDescriptor m_Descriptor;
};
