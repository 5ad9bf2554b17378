/*
 * Plain records that describe a render pipeline, and the state object that keeps a copy of one. A
 * caller fills a descriptor, a device turns it into a state, and a render encoder reads the state
 * back to check it against its pass and to capture draws. The enumerations matter as numbers:
 * descriptor fields hold them as uint32_t, and the software rasterizer switches on the raw values,
 * so renumbering an enumerator here changes what it draws without a compile error.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLObject.h"

// Values of the platform's enumerations.
enum MTLBlendFactor : uint32_t
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
    MTLBlendFactorSourceColor = 2,
    MTLBlendFactorOneMinusSourceColor = 3,
    MTLBlendFactorSourceAlpha = 4,
    MTLBlendFactorOneMinusSourceAlpha = 5,
    MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7,
    MTLBlendFactorDestinationAlpha = 8,
    MTLBlendFactorOneMinusDestinationAlpha = 9,
    // For colour this is min(source alpha, 1 - destination alpha), and for alpha it is 1.
    MTLBlendFactorSourceAlphaSaturated = 10,
};

// Min and Max compare the unscaled source and destination, so the blend factors have no effect
// with them.
enum MTLBlendOperation : uint32_t
{
    MTLBlendOperationAdd = 0,
    MTLBlendOperationSubtract = 1,
    MTLBlendOperationReverseSubtract = 2,
    MTLBlendOperationMin = 3,
    MTLBlendOperationMax = 4,
};

// The bits run from red down to alpha, so channel c (0 for red) is tested with 8 >> c.
enum MTLColorWriteMask : uint32_t
{
    MTLColorWriteMaskNone = 0,
    MTLColorWriteMaskAlpha = 1,
    MTLColorWriteMaskBlue = 2,
    MTLColorWriteMaskGreen = 4,
    MTLColorWriteMaskRed = 8,
    MTLColorWriteMaskAll = 15,
};

// Decides which element of a buffer a vertex reads: element 0, the vertex id, or the instance id
// divided by the step rate.
enum MTLVertexStepFunction : uint32_t
{
    MTLVertexStepFunctionConstant = 0,
    MTLVertexStepFunctionPerVertex = 1,
    MTLVertexStepFunctionPerInstance = 2,
    MTLVertexStepFunctionPerPatch = 3,
    MTLVertexStepFunctionPerPatchControlPoint = 4,
};

// The software rasterizer draws the two triangle types and ignores the others.
enum MTLPrimitiveType : uint32_t
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4,
};

enum MTLIndexType : uint32_t
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};

enum MTLCullMode : uint32_t
{
    MTLCullModeNone = 0,
    MTLCullModeFront = 1,
    MTLCullModeBack = 2,
};

// Names the winding that counts as front facing, judged in window coordinates where y runs down.
enum MTLWinding : uint32_t
{
    MTLWindingClockwise = 0,
    MTLWindingCounterClockwise = 1,
};

// Clamp leaves out clipping against the near and far planes; depth is then clamped to the
// viewport's range per pixel.
enum MTLDepthClipMode : uint32_t
{
    MTLDepthClipModeClip = 0,
    MTLDepthClipModeClamp = 1,
};

enum MTLTriangleFillMode : uint32_t
{
    MTLTriangleFillModeFill = 0,
    MTLTriangleFillModeLines = 1,
};

enum MTLTessellationPartitionMode : uint32_t
{
    MTLTessellationPartitionModePow2 = 0,
    MTLTessellationPartitionModeInteger = 1,
    MTLTessellationPartitionModeFractionalOdd = 2,
    MTLTessellationPartitionModeFractionalEven = 3,
};

// Where one vertex attribute comes from; format 0 (invalid) = not set.
struct MTLVertexAttributeDescriptor
{
    uint32_t format = 0;
    uint64_t offset = 0;
    // Selects both the vertex buffer slot and the entry of layouts that gives its stride and
    // stepping.
    uint64_t bufferIndex = 0;
};

// How one vertex buffer steps; stride 0 = not set.
struct MTLVertexBufferLayoutDescriptor
{
    uint64_t stride = 0;
    uint32_t stepFunction = MTLVertexStepFunctionPerVertex;
    // Instances per element with per-instance stepping: at rate 2, instances 4 and 5 both read
    // element 2.
    uint64_t stepRate = 1;
};

struct MTLVertexDescriptor
{
    enum { kMaxAttributes = 31, kMaxLayouts = 31 };

    MTLVertexAttributeDescriptor attributes[kMaxAttributes];
    MTLVertexBufferLayoutDescriptor layouts[kMaxLayouts];
};

struct MTLRenderPipelineColorAttachmentDescriptor
{
    // Format 0 stands for no attachment, and the encoder expects the pass to have none at this
    // index either.
    uint32_t pixelFormat = 0;
    bool blendingEnabled = false;
    // One, Zero and Add give source x 1 + destination x 0, so enabling blending alone leaves the
    // written colour unchanged.
    uint32_t sourceRGBBlendFactor = MTLBlendFactorOne;
    uint32_t destinationRGBBlendFactor = MTLBlendFactorZero;
    uint32_t rgbBlendOperation = MTLBlendOperationAdd;
    uint32_t sourceAlphaBlendFactor = MTLBlendFactorOne;
    uint32_t destinationAlphaBlendFactor = MTLBlendFactorZero;
    uint32_t alphaBlendOperation = MTLBlendOperationAdd;
    uint32_t writeMask = MTLColorWriteMaskAll;
};

// What a render pipeline state is made from; a plain record with the platform's defaults.
struct MTLRenderPipelineDescriptor
{
    enum { kMaxColorAttachments = 8 };

    std::string label;
    std::shared_ptr<MTLFunction> vertexFunction;
    // May be null: such a pipeline writes depth and stencil but no colour.
    std::shared_ptr<MTLFunction> fragmentFunction;
    MTLVertexDescriptor vertexDescriptor;
    MTLRenderPipelineColorAttachmentDescriptor colorAttachments[kMaxColorAttachments];
    uint32_t depthAttachmentPixelFormat = 0;
    uint32_t stencilAttachmentPixelFormat = 0;
    // Has to equal the sample count of the pass the pipeline is set in.
    uint64_t sampleCount = 1;
    bool alphaToCoverageEnabled = false;

    uint32_t tessellationPartitionMode = MTLTessellationPartitionModePow2;
    uint64_t maxTessellationFactor = 16;
    bool tessellationFactorScaleEnabled = false;
    uint32_t tessellationFactorFormat = 0;
    uint32_t tessellationControlPointIndexType = 0;
    uint32_t tessellationFactorStepFunction = 0;
    uint32_t tessellationOutputWindingOrder = MTLWindingClockwise;
};

// An immutable render pipeline: keeps the descriptor it was made from (functions, vertex
// layout, attachment formats and blending), for the encoder's checks and for draws.
class MTLRenderPipelineState : public MTLObject
{
public:
    using MTLObject::MTLObject;
    // Copies the descriptor, so later changes to the caller's record do not reach the state.
    MTLRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor, std::shared_ptr<std::atomic<int64_t>> census)
        : MTLObject(std::move(census)), m_Descriptor(descriptor), m_HasDescriptor(true)
    {
        SetLabel(descriptor.label);
    }

    // The reference is valid as long as this state lives.
    const MTLRenderPipelineDescriptor& Descriptor() const { return m_Descriptor; }
    // False for a state made without a descriptor (by function name only): nothing to check.
    bool HasDescriptor() const { return m_HasDescriptor; }

private:
    MTLRenderPipelineDescriptor m_Descriptor;
    // Stays false when one of the inherited constructors is used, as they leave m_Descriptor at
    // its defaults.
    bool m_HasDescriptor = false;
};
