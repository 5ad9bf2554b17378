/*
 * Keeps a process-wide table of Metal classes, looked up by name and then read by id.
 * LookUpMetalClasses has to run before GetMetalClass can return anything but null, and each run
 * overwrites the whole table.
 */
#include "Runtime/GfxDevice/metal/MetalClasses.h"

#include "Platform/Metal/MTLBundle.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Must stay in the order of MetalClassId, because the id indexes both this array and s_Classes.
const char* const kClassNames[kMetalClassCount] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor", "MTLComputePipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor", "MTLCompileOptions", "MTLStageInputOutputDescriptor", "MTLBufferLayoutDescriptor", "MTLAttributeDescriptor",
};

const MTLClass* s_Classes[kMetalClassCount] = {};
}

bool LookUpMetalClasses(const MTLBundle* bundle)
{
    // The loop goes on after a miss so that one run logs every absent class. A null bundle logs
    // nothing but still returns false.
    bool allFound = true;
    for (int32_t id = 0; id < kMetalClassCount; ++id)
    {
        s_Classes[id] = bundle != nullptr ? bundle->ClassNamed(kClassNames[id]) : nullptr;
        if (s_Classes[id] == nullptr && bundle != nullptr)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Metal: class %s not found", kClassNames[id]);
            allFound = false;
        }
    }
    return allFound && bundle != nullptr;
}

const MTLClass* GetMetalClass(MetalClassId id)
{
    return id >= 0 && id < kMetalClassCount ? s_Classes[id] : nullptr;
}

const char* GetMetalClassName(MetalClassId id)
{
    return id >= 0 && id < kMetalClassCount ? kClassNames[id] : "";
}
