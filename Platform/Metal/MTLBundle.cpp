/*
 * Finds descriptor classes by name in a table built once from a fixed list, and makes empty
 * objects labelled with their class name. ClassNamed checks the name marked missing before it
 * searches, so a class can disappear and return without the table changing. The pointers it
 * returns point into a function-local static, so callers don't own them.
 */
#include "Platform/Metal/MTLBundle.h"

#include <array>

namespace
{
const char* const kDescriptorClassNames[] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor", "MTLComputePipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor", "MTLCompileOptions", "MTLStageInputOutputDescriptor", "MTLBufferLayoutDescriptor", "MTLAttributeDescriptor",
};

struct DescriptorClasses
{
    std::array<MTLClass, std::size(kDescriptorClassNames)> classes = MakeClasses(std::make_index_sequence<std::size(kDescriptorClassNames)>());

    // MTLClass has no default constructor, so the array can't be filled in a loop; the index pack
    // expands to one constructor call per name.
    template <size_t... Index>
    static std::array<MTLClass, sizeof...(Index)> MakeClasses(std::index_sequence<Index...>)
    {
        return {MTLClass(kDescriptorClassNames[Index])...};
    }
};

const DescriptorClasses& GetDescriptorClasses()
{
    static const DescriptorClasses s_Classes;
    return s_Classes;
}

class MTLDescriptor : public MTLObject
{
};
}

std::shared_ptr<MTLObject> MTLClass::New() const
{
    std::shared_ptr<MTLObject> descriptor = std::make_shared<MTLDescriptor>();
    // All classes share one C++ descriptor type, so the label alone tells them apart.
    descriptor->SetLabel(m_Name);
    return descriptor;
}

MTLBundle& MTLBundle::MetalFramework()
{
    static MTLBundle s_Bundle;
    return s_Bundle;
}

const MTLClass* MTLBundle::ClassNamed(const std::string& name) const
{
    if (name == m_MissingClass)
        return nullptr;
    for (const MTLClass& candidate : GetDescriptorClasses().classes)
    {
        if (candidate.Name() == name)
            return &candidate;
    }
    return nullptr;
}
