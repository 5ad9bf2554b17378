/*
 * Prepares a recorded command buffer for one execution and answers its lookups of render targets
 * and temporaries while it runs. PrepareExecution turns the instance ids in the buffer's tables
 * into object pointers, fills the built-in texture slots and, given a queue, makes a render node
 * for each draw entry. Commands then resolve their targets through GetAndCheckRT and
 * ResolveInlineTarget, which rely on that setup. ReleaseExecution ends the run: it gives back the
 * temporary textures and material data and deletes the state.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"

#include <new>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/LogOnce.h"

namespace
{
// The object of an instance id when it is of class T (loaded if need be); null otherwise.
template<class T>
T* ResolveObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointerOrLoad(instanceID, false);
    // The static_cast checks nothing itself, so the type test has to come first; an id that now
    // names an object of another class yields null.
    return object != nullptr && object->IsDerivedFrom(&T::s_TypeRecord) ? static_cast<T*>(object) : nullptr;
}

// Drops the node's mesh data, property sheet and custom property hashes, and clears the lowest bit
// of meshFlags while keeping the other bits.
void ClearNode(RenderNode& node)
{
    node.meshData = nullptr;
    node.sheet = nullptr;
    node.sheetCount = 0;
    node.customPropertiesHash = 0;
    node.customPropertiesLayoutHash = 0;
    node.meshFlags &= static_cast<uint8_t>(~1u);
}

// A node that draws the mesh alone: its data blocks in a record from the queue's pages.
bool FillMeshNode(RenderNodeQueue& queue, uint32_t nodeIndex, Mesh& mesh)
{
    // Either dirty flag is enough to trigger an upload, and it happens before the record is filled
    // from the mesh. Without a graphics device the step is skipped.
    if (IsGfxDevice() && (mesh.GetDirtyFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
        mesh.UploadMeshData(GetGfxDevice());
    // The record lives in the queue's allocator, hence the placement new below. If the allocation
    // fails, the function returns before touching the node.
    void* memory = AllocateRenderNodeData(queue.GetAllocator(), sizeof(MeshRenderingData));
    if (memory == nullptr)
        return false;
    MeshRenderingData* record = new (memory) MeshRenderingData();
    FillMeshRenderingData(*record, mesh, mesh.GetInstanceID());
    RenderNode& node = queue.nodes[nodeIndex];
    ClearNode(node);
    node.meshData = record;
    node.meshID = mesh.GetInstanceID();
    // The node borrows MeshRenderer's callbacks, so its meshData must be a MeshRenderingData, the
    // type created above.
    node.drawCallback = MeshRenderer::DrawNode;
    node.releaseCallback = MeshRenderer::ReleaseNodeData;
    return true;
}
}

RenderingCommandBufferState::RenderingCommandBufferState(RenderingCommandBuffer& buffer)
    : m_Buffer(&buffer)
    , m_OwnTemporaries(kMemTempAlloc)
    , m_RenderTextures(kMemTempAlloc)
    , m_Textures(kMemTempAlloc)
    , m_Materials(kMemTempAlloc)
    , m_Shaders(kMemTempAlloc)
    , m_MaterialData(kMemTempAlloc)
    , m_DrawNodes(kMemTempAlloc)
    , m_DrawMeshData(kMemTempAlloc)
{
    m_Temporaries = &m_OwnTemporaries;
}

RenderingCommandBufferState* RenderingCommandBufferState::PrepareExecution(RenderingCommandBuffer& buffer, RenderNodeQueue* queue,
    TemporaryRTList* temporaries, RenderTexture* cameraTarget)
{
    // The state comes from kMemTempAlloc and must go back through ReleaseExecution, which deletes
    // it with the same label.
    RenderingCommandBufferState* state = NewObjectWithLabel<RenderingCommandBufferState>(kMemTempAlloc, buffer);
    state->m_Temporaries = temporaries != nullptr ? temporaries : &state->m_OwnTemporaries;
    state->m_Queue = queue;
    // The tables come first because preparing the draw entries looks up their materials.
    state->ResolveTables();
    state->FillBuiltinSlots(cameraTarget);
    // Every entry starts as "no node" (-1, null), which is how all of them stay when there is no
    // queue.
    state->m_DrawNodes.resize_initialized(buffer.GetDrawEntries().size(), -1);
    state->m_DrawMeshData.resize_initialized(buffer.GetDrawEntries().size(), nullptr);
    if (queue != nullptr && !buffer.GetDrawEntries().empty())
        state->PrepareDrawEntries(*queue);
    // Set last, once the tables, slots and draw nodes are filled.
    state->m_SetUp = 1;
    return state;
}

// Accepts null. The temporaries are released and the list emptied even when the list was passed in
// by the caller, so none of them outlives this execution.
void RenderingCommandBufferState::ReleaseExecution(RenderingCommandBufferState* state)
{
    if (state == nullptr)
        return;
    RenderBufferManager& manager = GetRenderBufferManager();
    for (const TemporaryRTPair& pair : *state->m_Temporaries)
        manager.ReleaseTempBuffer(pair.texture);
    state->m_Temporaries->clear_dealloc();
    state->m_Temporaries = nullptr;
    // Balances the material data obtained in ResolveTables; materials that did not resolve left
    // null entries.
    for (SharedMaterialData* data : state->m_MaterialData)
    {
        if (data != nullptr)
            data->Release();
    }
    state->m_SetUp = 0;
    DeleteObjectWithLabel(state, kMemTempAlloc);
}

// Ids that do not resolve are stored as null instead of being skipped, so the indices held by
// records and draw entries still match. Materials, shaders and material data are parallel arrays:
// index 2 in each belongs to the same material.
void RenderingCommandBufferState::ResolveTables()
{
    for (int32_t id : m_Buffer->GetRenderTextures())
        m_RenderTextures.push_back(ResolveObject<RenderTexture>(id));
    for (int32_t id : m_Buffer->GetTextures())
        m_Textures.push_back(ResolveObject<Texture>(id));
    for (int32_t id : m_Buffer->GetMaterials())
    {
        Material* material = ResolveObject<Material>(id);
        m_Materials.push_back(material);
        m_Shaders.push_back(material != nullptr ? material->GetShader() : nullptr);
        m_MaterialData.push_back(material != nullptr ? material->EnsurePropertiesUpToDate() : nullptr);
    }
}

void RenderingCommandBufferState::FillBuiltinSlots(RenderTexture* cameraTarget)
{
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
    {
        m_BuiltinSlots[kBuiltinRTCurrentActive] = RenderTexture::GetActive(0);
        for (int32_t slot = kBuiltinRTCameraTarget; slot < kBuiltinRTSlotCount; ++slot)
            m_BuiltinSlots[slot] = camera->GetBuiltinTexture(slot);
    }
    // Done after the camera's slots are filled so that the caller's target replaces the camera's
    // own. It also applies when there is no current camera.
    if (cameraTarget != nullptr)
        m_BuiltinSlots[kBuiltinRTCameraTarget] = cameraTarget;
}

void RenderingCommandBufferState::PrepareDrawEntries(RenderNodeQueue& queue)
{
    // Entry i owns the queue's node (old size + i); each is filled as soon as it is added, while
    // it is still in the cache.
    const size_t count = m_Buffer->GetDrawEntries().size();
    for (size_t i = 0; i < count; ++i)
    {
        // A node is added even for an entry that turns out undrawable; such an entry records -1
        // but still uses up its index, which keeps the numbering in step.
        const int32_t node = PrepareDrawEntry(queue, queue.AddNode(), static_cast<int32_t>(i));
        m_DrawNodes[i] = node;
        m_DrawMeshData[i] = node >= 0 ? queue.nodes[node].meshData : nullptr;
    }
}

// Returns nodeIndex when the entry can be drawn, otherwise -1. A renderer takes precedence: the
// entry's mesh is looked up only if no renderer resolved.
int32_t RenderingCommandBufferState::PrepareDrawEntry(RenderNodeQueue& queue, uint32_t nodeIndex, int32_t entryIndex)
{
    const CommandDrawEntry& entry = m_Buffer->GetDrawEntries()[entryIndex];
    Renderer* renderer = ResolveObject<Renderer>(entry.rendererID);
    Material* material = MaterialAt(entry.material);
    Mesh* mesh = renderer == nullptr ? ResolveObject<Mesh>(entry.meshID) : nullptr;
    if (renderer != nullptr && material != nullptr)
    {
        // The transform is brought up to date before the renderer writes its node.
        renderer->UpdateTransformInfoNow();
        RenderNodeContext context;
        context.nodeIndex = static_cast<int32_t>(nodeIndex);
        context.allocator = &queue.GetAllocator();
        return renderer->AddAsRenderNode(queue, context) < 0 ? -1 : static_cast<int32_t>(nodeIndex);
    }
    if (renderer == nullptr && material != nullptr && mesh != nullptr)
    {
        if ((entry.flags & RenderingCommandBuffer::kDrawEntryInstanced) != 0 && !material->GetEnableInstancingVariants())
        {
            const core::string message = FormatString(
                "CommandBuffer: material '%s' cannot be used with DrawMeshInstanced because it doesn't enable instancing.", material->GetName());
            // Keyed by the material's instance id.
            LogOnce(message.c_str(), kLogModeError, material->GetInstanceID());
            return -1;
        }
        return FillMeshNode(queue, nodeIndex, *mesh) ? static_cast<int32_t>(nodeIndex) : -1;
    }
    // Reached when the material is missing, or when neither a renderer nor a mesh resolved.
    ClearNode(queue.nodes[nodeIndex]);
    return -1;
}

// Returns true when the target is acceptable, which does not guarantee a texture. For "none" (type
// out of range, nameID -1) texture is left untouched, so callers must initialise it.
bool RenderingCommandBufferState::GetAndCheckRT(int32_t builtinType, int32_t nameID, const char* operation, Texture*& texture) const
{
    if (!IsSetUp())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "CommandBufferState %s GetAndCheckRT called while command buffer is not setup for execution",
            m_Buffer != nullptr ? m_Buffer->GetName() : "");
        return false;
    }
    if (builtinType == kBuiltinRTCurrentActive)
    {
        // Asks for the active texture now instead of using the slot saved at preparation, since
        // earlier commands may have changed it.
        texture = RenderTexture::GetActive(0);
        return true;
    }
    // Types outside the slot range mean a temporary or nothing; this test also keeps the index
    // into m_BuiltinSlots below in bounds.
    if (builtinType < kBuiltinRTCurrentActive || builtinType >= kBuiltinRTSlotCount)
    {
        if (nameID == -1)
            return true;
        const TemporaryRTPair* pair = FindTempRTPair(nameID);
        if (pair != nullptr && pair->texture != nullptr)
        {
            texture = pair->texture;
            return true;
        }
        texture = nullptr;
        const core::string message = FormatString("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
            FastPropertyName::GetName(nameID), m_Buffer->GetName(), operation);
        LogOnce(message.c_str(), kLogModeScriptingWarning, 0);
        return false;
    }
    texture = m_BuiltinSlots[builtinType];
    // A null camera target is a valid result; any other empty slot is reported and fails.
    if (texture != nullptr || builtinType == kBuiltinRTCameraTarget)
        return true;
    const core::string message = FormatString("CommandBuffer: built-in render texture type %i not found while executing %s (%s)", builtinType,
        m_Buffer->GetName(), operation);
    LogOnce(message.c_str(), kLogModeScriptingWarning, 0);
    return false;
}

// Searches linearly and returns the first match, as a pointer into the list itself, or null if the
// name is absent.
TemporaryRTPair* RenderingCommandBufferState::FindTempRTPair(int32_t nameID) const
{
    if (!IsSetUp())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "CommandBufferState %s FindTempRTPair %s called while command buffer is not setup for execution",
            m_Buffer != nullptr ? m_Buffer->GetName() : "", FastPropertyName::GetName(nameID));
        return nullptr;
    }
    for (TemporaryRTPair& pair : *m_Temporaries)
    {
        if (pair.nameID == nameID)
            return &pair;
    }
    return nullptr;
}

Texture* RenderingCommandBufferState::ResolveInlineTarget(const CommandInlineTargetRecord& target, const char* operation) const
{
    // An instance id wins over the built-in type and name, and gives null without a warning if it
    // does not resolve to a texture.
    if (target.instanceID != 0)
        return ResolveObject<Texture>(target.instanceID);
    // Starting from null makes a "none" target come back as null, the same result as a failed
    // lookup.
    Texture* texture = nullptr;
    return GetAndCheckRT(target.builtinType, target.nameID, operation, texture) ? texture : nullptr;
}
