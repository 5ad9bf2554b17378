#include "Runtime/Graphics/Mesh/RenderNode.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Shaders/SharedMaterialData.h"

RenderNodeQueue::RenderNodeQueue(MemLabelId label)
    : m_Storage(label)
{
    m_Pages = NewObjectWithLabel<PageAllocator>(label, "RenderNodeQueue", label);
    m_Allocator.Initialize(*m_Pages);
}

RenderNodeQueue::RenderNodeQueue(RenderNode* borrowedNodes, uint32_t count)
    : nodes(borrowedNodes), nodeCount(count), m_PreparedCount(count), m_Storage(kMemRenderer)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    if (m_Pages == nullptr)
        return;
    Clear(false);
    DeleteObjectWithLabel(m_Pages, m_Storage.get_memory_label());
}

uint32_t RenderNodeQueue::AddNode()
{
    m_Storage.emplace_back();
    nodes = m_Storage.data();
    nodeCount = static_cast<uint32_t>(m_Storage.size());
    m_PreparedCount = nodeCount;
    return nodeCount - 1;
}

void RenderNodeQueue::ReleaseNode(uint32_t index)
{
    if (m_Pages == nullptr || index >= m_Storage.size())
        return;
    RenderNode& node = m_Storage[index];
    if (node.releaseCallback != nullptr)
        node.releaseCallback(*this, index);
    for (int32_t m = 0; node.materials != nullptr && m < node.materialCount; ++m)
    {
        if (node.materials[m].sharedData != nullptr)
            node.materials[m].sharedData->Release();
    }
    if (node.sheetFlags & RenderNode::kSheetPerSubMesh)
    {
        for (int32_t s = 0; node.sheets != nullptr && s < node.sheetCount; ++s)
        {
            if (node.sheets[s] != nullptr)
                node.sheets[s]->Release();
        }
    }
    else if (node.sheet != nullptr)
    {
        node.sheet->Release();
    }
}

void RenderNodeQueue::RemoveLastNode()
{
    if (m_Pages == nullptr || m_Storage.empty())
        return;
    ReleaseNode(nodeCount - 1);
    m_Storage.pop_back();
    nodes = m_Storage.data();
    nodeCount = static_cast<uint32_t>(m_Storage.size());
    m_PreparedCount = nodeCount;
}

void RenderNodeQueue::ResizeNodes(uint32_t count)
{
    if (m_Pages == nullptr)
        return;
    m_Storage.resize_uninitialized(count);
    nodes = m_Storage.data();
    nodeCount = static_cast<uint32_t>(m_Storage.size());
}

void RenderNodeQueue::Clear(bool keepMemory)
{
    if (m_Pages == nullptr)
        return;
    SyncDependencies();
    for (uint32_t i = 0; i < nodeCount; ++i)
        ReleaseNode(i);
    if (keepMemory)
        m_Storage.clear();
    else
        m_Storage.clear_dealloc();
    nodes = m_Storage.data();
    nodeCount = 0;
    m_PreparedCount = 0;
    m_ProjectorCount = 0;
    m_Pages->ReleaseAllPages();
    m_Allocator.Clear();
}

void RenderNodeQueue::AddDependency(const JobFence& fence)
{
    m_Dependencies.push_back(fence);
}

void RenderNodeQueue::SyncDependencies()
{
    if (m_Dependencies.empty())
        return;
    CompleteJobFences(m_Dependencies.data(), static_cast<int32_t>(m_Dependencies.size()));
    m_Dependencies.clear_dealloc();
}

void* AllocateRenderNodeData(PageBumpAllocator& allocator, uint32_t size)
{
    if (void* memory = allocator.Allocate(size))
        return memory;
    allocator.AcquireNewPage(static_cast<int32_t>(std::max<uint32_t>(size, PageBumpAllocator::kDefaultPageSize)));
    return allocator.Allocate(size);
}

void SetupObjectMatrix(const Matrix4x4f& matrix, uint32_t transformFlags)
{
    GetGfxDevice().SetWorldMatrixAndTransformFlags(matrix, transformFlags);
}

int32_t FindReplacementSubShader(const Shader* materialShader, const ShaderReplaceData& replace, const SharedMaterialData* material)
{
    if (replace.replacementShader == nullptr)
        return materialShader != nullptr ? materialShader->GetActiveSubShaderIndex() : 0;
    if (replace.replacementTag <= 0)
        return 0;
    const ShaderTagID tag { replace.replacementTag };
    ShaderTagID value;
    if (material != nullptr)
        value.id = material->GetTagOverride(tag.id);
    if (!value.IsValid() && materialShader != nullptr)
    {
        const Tintrix::RuntimeShader* runtime = materialShader->GetRuntime();
        const int32_t active = materialShader->GetActiveSubShaderIndex();
        if (runtime != nullptr && active >= 0 && active < runtime->GetSubShaderCount())
            value = runtime->GetSubShader(active).m_Tags.Find(tag);
    }
    if (!value.IsValid())
        return -1;
    return replace.replacementShader->FindSubShaderWithTagValue(tag, value);
}
