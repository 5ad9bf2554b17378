#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandRecords.h"

class Material;
class RenderNodeQueue;
class RenderTexture;
class RenderingCommandBuffer;
class Shader;
class SharedMaterialData;
class Texture;
struct MeshRenderingData;

// A temporary render texture of an execution under its name id.
struct TemporaryRTPair
{
    int32_t nameID;
    RenderTexture* texture;
};
typedef dynamic_array<TemporaryRTPair> TemporaryRTList;

// What binds one buffer to one execution: the buffer's tables resolved to objects, the camera's
// built-in textures, the temporaries and the render nodes of the draw entries. Lives in the
// temporary allocator from PrepareExecution to ReleaseExecution, on the rendering thread.
class RenderingCommandBufferState
{
public:
    // Resolves the tables and built-in slots and adds one node to queue per draw entry (queue
    // may be null only when the buffer has no draw entries). temporaries: the caller's list, or
    // null for the state's own. cameraTarget, when not null, stands for built-in type 2.
    static RenderingCommandBufferState* PrepareExecution(RenderingCommandBuffer& buffer, RenderNodeQueue* queue, TemporaryRTList* temporaries,
        RenderTexture* cameraTarget);
    // Returns every temporary still listed to the render buffer manager, drops the material
    // references and frees the state. Null is ignored.
    static void ReleaseExecution(RenderingCommandBufferState* state);

    // Resolves a target's built-in type and name (see BuiltinRenderTextureType) into texture,
    // which keeps the table object when the type is not built-in and the name is -1. False, with
    // a warning once, when a named temporary or a built-in texture other than the camera target
    // is missing; false with an error every time outside an execution.
    bool GetAndCheckRT(int32_t builtinType, int32_t nameID, const char* operation, Texture*& texture) const;
    // The first pair of that name, or null; null with an error outside an execution.
    TemporaryRTPair* FindTempRTPair(int32_t nameID) const;
    // A plug-in blit's target: a non-zero instance id's object, else GetAndCheckRT.
    Texture* ResolveInlineTarget(const CommandInlineTargetRecord& target, const char* operation) const;

    // Table entries; null for -1 and for indices the tables do not have.
    Texture* TextureAt(int32_t index) const { return InRange(index, m_Textures) ? m_Textures[index] : nullptr; }
    RenderTexture* RenderTextureAt(int32_t index) const { return InRange(index, m_RenderTextures) ? m_RenderTextures[index] : nullptr; }
    Material* MaterialAt(int32_t index) const { return InRange(index, m_Materials) ? m_Materials[index] : nullptr; }
    Shader* ShaderAt(int32_t index) const { return InRange(index, m_Shaders) ? m_Shaders[index] : nullptr; }
    SharedMaterialData* MaterialDataAt(int32_t index) const { return InRange(index, m_MaterialData) ? m_MaterialData[index] : nullptr; }
    // The render node of a draw entry; -1 when it is not drawable or out of range.
    int32_t NodeOfDrawEntry(int32_t entry) const { return InRange(entry, m_DrawNodes) ? m_DrawNodes[entry] : -1; }
    // The mesh record of a mesh draw entry's node, or null; kept beside the node index so that
    // draws need not reach into the node.
    const MeshRenderingData* MeshDataOfDrawEntry(int32_t entry) const { return InRange(entry, m_DrawMeshData) ? m_DrawMeshData[entry] : nullptr; }
    bool IsTextureIndexValid(int32_t index) const { return index == -1 || InRange(index, m_Textures); }
    bool IsRenderTextureIndexValid(int32_t index) const { return index == -1 || InRange(index, m_RenderTextures); }
    bool IsMaterialIndexValid(int32_t index) const { return index == -1 || InRange(index, m_Materials); }

    TemporaryRTList& GetTemporaries() { return *m_Temporaries; }
    RenderTexture* GetBuiltinSlot(int32_t type) const { return type >= 0 && type < kBuiltinRTSlotCount ? m_BuiltinSlots[type] : nullptr; }
    RenderNodeQueue* GetQueue() const { return m_Queue; }
    const RenderingCommandBuffer& GetBuffer() const { return *m_Buffer; }
    bool IsSetUp() const { return m_SetUp != 0; }

    // A state that is not set up for execution: its look-ups refuse with an error.
    explicit RenderingCommandBufferState(RenderingCommandBuffer& buffer);

private:
    template<class T>
    static bool InRange(int32_t index, const dynamic_array<T>& table) { return index >= 0 && static_cast<size_t>(index) < table.size(); }
    void ResolveTables();
    void FillBuiltinSlots(RenderTexture* cameraTarget);
    void PrepareDrawEntries(RenderNodeQueue& queue);
    int32_t PrepareDrawEntry(RenderNodeQueue& queue, uint32_t nodeIndex, int32_t entryIndex);

    RenderingCommandBuffer* m_Buffer = nullptr;
    uint8_t m_SetUp = 0;
    TemporaryRTList* m_Temporaries = nullptr;   // the caller's list or m_OwnTemporaries
    TemporaryRTList m_OwnTemporaries;
    RenderTexture* m_BuiltinSlots[kBuiltinRTSlotCount] = {};
    dynamic_array<RenderTexture*> m_RenderTextures;
    dynamic_array<Texture*> m_Textures;
    dynamic_array<Material*> m_Materials;
    dynamic_array<Shader*> m_Shaders;                   // the material's, or the error shader
    dynamic_array<SharedMaterialData*> m_MaterialData;  // one reference each; null without a material
    dynamic_array<int32_t> m_DrawNodes;                 // per draw entry; -1 not drawable
    dynamic_array<const MeshRenderingData*> m_DrawMeshData;   // per draw entry; null without one
    RenderNodeQueue* m_Queue = nullptr;
};
