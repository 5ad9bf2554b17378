/*
 * Answers capability questions from a stored configuration and builds the objects a renderer
 * needs. The creation methods that take sizes, names or descriptors mostly follow one path: check
 * the request against fixed rules and the configuration, then either log a reason and return null,
 * or construct the object, usually with the shared census so that it counts while alive. Checks
 * read the configuration at call time, so a later Configure affects new requests and leaves
 * existing objects as they are. Error texts sit behind one mutex, while the configuration and the
 * added sample-count query have no lock, so they must not change while other threads use the
 * device.
 */
#include "Platform/Metal/MTLDevice.h"

#include <algorithm>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Host/HostConfiguration.h"

namespace
{
// Builds a whole configuration as one expression, which the delegating constructor below needs in
// its initialiser. Every field other than these two keeps its default.
MTLDeviceConfiguration ConfigurationWithSampleCounts(uint32_t supportedSampleCounts, bool hasSampleCountQuery)
{
    MTLDeviceConfiguration configuration;
    configuration.supportedSampleCounts = supportedSampleCounts;
    configuration.hasSampleCountQuery = hasSampleCountQuery;
    return configuration;
}
}

MTLDevice::MTLDevice(const MTLDeviceConfiguration& configuration)
    : m_Configuration(configuration)
{
}

MTLDevice::MTLDevice(uint32_t supportedSampleCounts, bool hasSampleCountQuery)
    : MTLDevice(ConfigurationWithSampleCounts(supportedSampleCounts, hasSampleCountQuery))
{
}

void MTLDevice::Configure(const MTLDeviceConfiguration& configuration)
{
    // The added query goes too, because SupportsTextureSampleCount prefers it and would otherwise
    // keep answering for the previous setup. The census, compile counts and recorded errors stay.
    m_Configuration = configuration;
    m_AddedSampleCountQuery = nullptr;
}

bool MTLDevice::SupportsFeatureSet(uint64_t featureSet) const
{
    // The range test comes first because shifting a 64-bit value by 64 or more is undefined. With
    // the default mask 0xFF, feature set 7 answers yes and 8 answers no.
    return featureSet < 64 && (m_Configuration.featureSets & (1ull << featureSet)) != 0;
}

bool MTLDevice::RespondsToSelector(const std::string& selector) const
{
    // This selector can appear at run time through AddSupportsTextureSampleCount, so its answer
    // comes from the query state and an entry in missingSelectors has no effect on it. Any other
    // selector counts as present unless it is listed there.
    if (selector == "supportsTextureSampleCount:")
        return RespondsToSupportsTextureSampleCount();
    return m_Configuration.missingSelectors.count(selector) == 0;
}

std::shared_ptr<MTLCommandQueue> MTLDevice::NewCommandQueue()
{
    // The queue keeps a plain pointer to this device, so the device has to outlive it.
    return std::make_shared<MTLCommandQueue>(this);
}

bool MTLDevice::SupportsTextureSampleCount(uint64_t sampleCount) const
{
    // An added query replaces the built-in answer entirely, even when the configuration has a
    // query of its own.
    if (m_AddedSampleCountQuery != nullptr)
        return m_AddedSampleCountQuery(sampleCount);
    // The count itself is the bit number. The default mask is binary 10110, so 4 tests bit 4 and
    // passes, while 3 tests bit 3 and fails. Counts of 32 and above are rejected before the shift,
    // which would be undefined for them.
    return m_Configuration.hasSampleCountQuery && sampleCount < 32 && (m_Configuration.supportedSampleCounts & (1u << sampleCount)) != 0;
}

std::shared_ptr<MTLTexture> MTLDevice::NewTexture(const MTLTextureDescriptor& descriptor)
{
    if (GetMTLPixelFormatLayout(descriptor.pixelFormat).blockBytes == 0)
    {
        NSLog("MTLDevice: texture pixel format %u is invalid", descriptor.pixelFormat);
        return nullptr;
    }
    if (descriptor.width == 0 || descriptor.height == 0 || descriptor.depth == 0 || descriptor.arrayLength == 0)
    {
        NSLog("MTLDevice: texture size %llux%llux%llu is empty", static_cast<unsigned long long>(descriptor.width),
            static_cast<unsigned long long>(descriptor.height), static_cast<unsigned long long>(descriptor.depth));
        return nullptr;
    }
    const uint32_t type = descriptor.textureType;
    const bool arrayType = type == MTLTextureType2DArray || type == MTLTextureTypeCubeArray;
    const bool cubeType = type == MTLTextureTypeCube || type == MTLTextureTypeCubeArray;
    // Each extra dimension belongs to particular types: several layers need an array type, depth
    // above 1 needs a 3D type, and cube faces must be square. An array type with a single layer
    // passes.
    if ((descriptor.arrayLength > 1 && !arrayType) || (descriptor.depth > 1 && type != MTLTextureType3D) || (cubeType && descriptor.width != descriptor.height))
    {
        NSLog("MTLDevice: texture type %u cannot be %llux%llux%llu with array length %llu", type, static_cast<unsigned long long>(descriptor.width),
            static_cast<unsigned long long>(descriptor.height), static_cast<unsigned long long>(descriptor.depth),
            static_cast<unsigned long long>(descriptor.arrayLength));
        return nullptr;
    }
    // Depth adds to the mip chain only for 3D textures; array layers never do, since they do not
    // shrink from level to level.
    uint64_t largestEdge = std::max(descriptor.width, descriptor.height);
    if (type == MTLTextureType3D)
        largestEdge = std::max(largestEdge, descriptor.depth);
    // Counts the levels down to a largest edge of 1. An edge of 256 is still non-zero after a
    // shift by 8 and zero after 9, giving 9 levels; an edge of 1 gives 1.
    uint64_t fullChain = 1;
    while ((largestEdge >> fullChain) != 0)
        ++fullChain;
    if (descriptor.mipmapLevelCount == 0 || descriptor.mipmapLevelCount > fullChain)
    {
        NSLog("MTLDevice: mipmap level count %llu is invalid for a texture of %llu levels", static_cast<unsigned long long>(descriptor.mipmapLevelCount),
            static_cast<unsigned long long>(fullChain));
        return nullptr;
    }
    const uint32_t sampleCounts = m_Configuration.supportedSampleCounts;
    const bool multisampleType = descriptor.textureType == MTLTextureType2DMultisample;
    // A multisample texture needs a count from 2 to 31 whose bit is set in the mask. Other types
    // must have exactly 1, and for them the mask is not consulted.
    const bool sampleCountFits = multisampleType ? descriptor.sampleCount > 1 && descriptor.sampleCount < 32 && (sampleCounts & (1u << descriptor.sampleCount)) != 0 : descriptor.sampleCount == 1;
    if (!sampleCountFits)
    {
        NSLog("MTLDevice: sample count %llu is not supported for texture type %u", static_cast<unsigned long long>(descriptor.sampleCount),
            descriptor.textureType);
        return nullptr;
    }
    return std::make_shared<MTLTexture>(descriptor, m_Census);
}

std::shared_ptr<MTLSamplerState> MTLDevice::NewSamplerState(const MTLSamplerDescriptor& descriptor)
{
    if (descriptor.maxAnisotropy < 1 || descriptor.maxAnisotropy > 16)
    {
        NSLog("MTLDevice: sampler anisotropy %llu is outside 1 to 16", static_cast<unsigned long long>(descriptor.maxAnisotropy));
        return nullptr;
    }
    return std::make_shared<MTLSamplerState>(descriptor, m_Census);
}

std::shared_ptr<MTLBuffer> MTLDevice::NewBuffer(uint64_t length, uint64_t options)
{
    // The maximum itself is allowed: by default 256 << 20, or 268435456 bytes, succeeds and one
    // byte more is refused.
    if (length == 0 || length > m_Configuration.maxBufferLength)
    {
        Refuse("MTLDevice: buffer length " + std::to_string(length) + " is not supported");
        return nullptr;
    }
    return std::make_shared<MTLBuffer>(m_Census, length, options);
}

std::shared_ptr<MTLRenderPipelineState> MTLDevice::NewRenderPipelineState(const std::string& functionName)
{
    if (functionName.empty())
    {
        Refuse("MTLDevice: render pipeline without a vertex function");
        return nullptr;
    }
    return std::make_shared<MTLRenderPipelineState>(m_Census);
}

std::shared_ptr<MTLComputePipelineState> MTLDevice::NewComputePipelineState(const std::string& functionName)
{
    if (functionName.empty())
    {
        Refuse("MTLDevice: compute pipeline without a function");
        return nullptr;
    }
    return std::make_shared<MTLComputePipelineState>(m_Census, m_Configuration.maxThreadsPerThreadgroup, functionName);
}

std::shared_ptr<MTLComputePipelineState> MTLDevice::NewComputePipelineState(const MTLComputePipelineDescriptor& descriptor,
    std::shared_ptr<MTLCompileError>* error)
{
    // A borrowed pointer is enough here, as the descriptor holds the function for the whole call.
    const MTLFunction* function = descriptor.computeFunction.get();
    std::string problem;
    if (function == nullptr)
        problem = "compute pipeline without a function";
    else if (function->FunctionType() != MTLFunctionTypeKernel)
        problem = "function " + function->Name() + " is not a kernel function";
    // Written on success as well, so an error left from an earlier call is cleared. A caller that
    // passes null can still read the reason through LastError.
    if (error != nullptr)
        *error = problem.empty() ? nullptr : std::make_shared<MTLCompileError>(MTLCompileError{"Compute pipeline state creation failed", problem});
    if (!problem.empty())
    {
        Refuse("MTLDevice: " + problem);
        return nullptr;
    }
    auto state = std::make_shared<MTLComputePipelineState>(m_Census, m_Configuration.maxThreadsPerThreadgroup, function->Name());
    state->SetLabel(descriptor.label);
    state->SetStageInputDescriptor(descriptor.stageInputDescriptor);
    return state;
}

std::shared_ptr<MTLLibrary> MTLDevice::NewLibraryWithSource(const std::string& source, const MTLCompileOptions& options,
    std::shared_ptr<MTLCompileError>* error)
{
    // Counted before the scan, so source that fails to compile adds to the count too.
    ++m_LibraryCompiles;
    MTLSourceScan scan = MTLScanLibrarySource(source);
    // Messages may be mere warnings, so an error object can accompany a valid library. Callers
    // must judge success by the returned pointer.
    if (error != nullptr)
        *error = scan.hasMessages ? std::make_shared<MTLCompileError>(scan.error) : nullptr;
    if (scan.failed)
        return nullptr;
    return std::make_shared<MTLLibrary>(source, options, std::move(scan.functions), m_Census);
}

namespace
{
bool IsDepthFormat(uint32_t format)
{
    return format == MTLPixelFormatDepth32Float || format == MTLPixelFormatDepth32Float_Stencil8;
}

bool IsStencilFormat(uint32_t format)
{
    return format == MTLPixelFormatStencil8 || format == MTLPixelFormatDepth32Float_Stencil8;
}

// A block larger than one pixel marks a compressed format, so a 4x4 block format fails here.
// Combined depth-stencil formats are excluded by both helper tests.
bool IsColorRenderable(uint32_t format)
{
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(format);
    return layout.blockWidth == 1 && layout.blockHeight == 1 && !IsDepthFormat(format) && !IsStencilFormat(format) &&
        format != MTLPixelFormatGBGR422;
}

bool IsColorBlendable(uint32_t format)
{
    return IsColorRenderable(format) && format != MTLPixelFormatR32Uint && format != MTLPixelFormatRG32Uint &&
        format != MTLPixelFormatRGBA16Uint && format != MTLPixelFormatRGBA32Uint;
}

// Why the platform would refuse the descriptor, or empty.
std::string PipelineProblem(const MTLRenderPipelineDescriptor& descriptor, const MTLDevice& device)
{
    // Checks run in order and the first problem found is the one returned. This null test must
    // stay ahead of the others, which dereference the vertex function.
    if (descriptor.vertexFunction == nullptr)
        return "No vertex function was set.";
    if (descriptor.vertexFunction->FunctionType() != MTLFunctionTypeVertex)
        return "Function '" + descriptor.vertexFunction->Name() + "' is not a vertex function.";
    // A missing fragment function is accepted; only one of the wrong type is refused.
    if (descriptor.fragmentFunction != nullptr && descriptor.fragmentFunction->FunctionType() != MTLFunctionTypeFragment)
        return "Function '" + descriptor.fragmentFunction->Name() + "' is not a fragment function.";
    // A function with a patch type is checked by its stage inputs, any other by its vertex
    // attributes.
    const bool patch = descriptor.vertexFunction->PatchType() != MTLPatchTypeNone;
    for (const MTLAttribute& input : patch ? descriptor.vertexFunction->StageInputAttributes() : descriptor.vertexFunction->VertexAttributes())
    {
        // Inactive inputs need no entry in the vertex descriptor.
        if (!input.active)
            continue;
        // The bound is tested before the index is used on the array. Format 0 means that the entry
        // was never filled in.
        if (input.attributeIndex >= MTLVertexDescriptor::kMaxAttributes || descriptor.vertexDescriptor.attributes[input.attributeIndex].format == 0)
            return "Vertex attribute " + input.name + "(" + std::to_string(input.attributeIndex) + ") is missing from the vertex descriptor.";
        const uint64_t buffer = descriptor.vertexDescriptor.attributes[input.attributeIndex].bufferIndex;
        if (buffer >= MTLVertexDescriptor::kMaxLayouts)
            return "Vertex attribute " + input.name + " reads buffer " + std::to_string(buffer) + ", above 30.";
        const MTLVertexBufferLayoutDescriptor& layout = descriptor.vertexDescriptor.layouts[buffer];
        // Only layouts that an active input reads get this far, so unused ones may keep a stride
        // of 0. A stride of 12 passes; 10 leaves a remainder of 2 and is refused.
        if (layout.stride == 0 || layout.stride % 4 != 0)
            return "Vertex buffer " + std::to_string(buffer) + " of attribute " + input.name + " has stride " + std::to_string(layout.stride) +
                ", not a non-zero multiple of 4.";
    }
    for (int i = 0; i < MTLRenderPipelineDescriptor::kMaxColorAttachments; ++i)
    {
        const MTLRenderPipelineColorAttachmentDescriptor& color = descriptor.colorAttachments[i];
        // Format 0 marks an unused slot. Skipping it rather than stopping lets used attachments
        // have gaps between them.
        if (color.pixelFormat == 0)
            continue;
        if (!IsColorRenderable(color.pixelFormat))
            return "Colour attachment " + std::to_string(i) + " has pixel format " + std::to_string(color.pixelFormat) + ", which is not renderable.";
        if (color.blendingEnabled && !IsColorBlendable(color.pixelFormat))
            return "Colour attachment " + std::to_string(i) + " has pixel format " + std::to_string(color.pixelFormat) + ", which cannot blend.";
    }
    if (descriptor.depthAttachmentPixelFormat != 0 && !IsDepthFormat(descriptor.depthAttachmentPixelFormat))
        return "Depth attachment pixel format " + std::to_string(descriptor.depthAttachmentPixelFormat) + " is not a depth format.";
    if (descriptor.stencilAttachmentPixelFormat != 0 && !IsStencilFormat(descriptor.stencilAttachmentPixelFormat))
        return "Stencil attachment pixel format " + std::to_string(descriptor.stencilAttachmentPixelFormat) + " is not a stencil format.";
    // The limit of 31 keeps the shift within 32 bits. Unlike in NewTexture, a count of 1 must have
    // its bit in the mask as well.
    if (descriptor.sampleCount == 0 || descriptor.sampleCount > 31 || (device.Configuration().supportedSampleCounts & (1u << descriptor.sampleCount)) == 0)
        return "Sample count " + std::to_string(descriptor.sampleCount) + " is not supported.";
    return std::string();
}
}

std::shared_ptr<MTLRenderPipelineState> MTLDevice::NewRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor,
    std::shared_ptr<MTLCompileError>* error)
{
    // Counts each attempt made through this overload, refused descriptors included.
    ++m_PipelineCompiles;
    const std::string problem = PipelineProblem(descriptor, *this);
    if (error != nullptr)
        *error = problem.empty() ? nullptr : std::make_shared<MTLCompileError>(MTLCompileError{"Render pipeline state creation failed", problem});
    if (!problem.empty())
    {
        Refuse("MTLDevice: " + problem);
        return nullptr;
    }
    return std::make_shared<MTLRenderPipelineState>(descriptor, m_Census);
}

std::shared_ptr<MTLDepthStencilState> MTLDevice::NewDepthStencilState(const MTLDepthStencilDescriptor& descriptor)
{
    // No combination is refused here; the state keeps its own copy of the descriptor.
    return std::make_shared<MTLDepthStencilState>(descriptor, m_Census);
}

void MTLDevice::ReportValidationError(const std::string& message)
{
    // Logging happens before the lock is taken, so other threads wait only for the append.
    NSLog("MTL validation: %s", message.c_str());
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    m_ValidationErrors.push_back(message);
}

std::vector<std::string> MTLDevice::ValidationErrors() const
{
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    // Returns a copy made under the lock, so the caller can walk it while other threads keep
    // reporting.
    return m_ValidationErrors;
}

void MTLDevice::ClearValidationErrors()
{
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    m_ValidationErrors.clear();
}

std::string MTLDevice::LastError() const
{
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    return m_LastError;
}

void MTLDevice::Refuse(std::string message)
{
    // The text is passed as an argument, not as the format, so percent signs in a function name
    // are printed literally. It must be logged before the move below empties it.
    NSLog("%s", message.c_str());
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    m_LastError = std::move(message);
}

bool MTLProtocolHasRequiredInstanceMethod(const MTLDevice& device, const std::string& protocol, const std::string& selector)
{
    // The key is the protocol and selector joined by one space, and entries in the configuration
    // must match it exactly. Pairs that are not listed count as present, unknown protocols
    // included.
    return device.Configuration().missingProtocolMethods.count(protocol + " " + selector) == 0;
}

extern "C" MTLDevice* MTLCreateSystemDefaultDevice()
{
    // Constructed on the first call, even while Metal is switched off. The switch is read on every
    // call, so turning it on later yields this same device with its state intact.
    static MTLDevice s_SystemDevice;
    return GetHostConfiguration().metalAvailable ? &s_SystemDevice : nullptr;
}
