#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandRecords.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class Material;
struct Matrix4x4f;
class Mesh;
class Renderer;
class ShaderPropertySheet;
struct ColorRGBAf;
struct Vector4f;

// Where a recorded command draws or reads: a texture object, a built-in type (see
// BuiltinRenderTextureType) or a temporary of the execution named by a property id.
struct RenderTargetIdentifier
{
    int32_t builtinType = kBuiltinRTNone;
    int32_t nameID = -1;
    int32_t instanceID = 0;   // 0 for none

    static RenderTargetIdentifier Builtin(int32_t type) { return RenderTargetIdentifier { type, -1, 0 }; }
    static RenderTargetIdentifier Temporary(int32_t nameID) { return RenderTargetIdentifier { kBuiltinRTNone, nameID, 0 }; }
    static RenderTargetIdentifier Object(int32_t instanceID) { return RenderTargetIdentifier { kBuiltinRTNone, -1, instanceID }; }
};

// One renderer or mesh that draw commands name; made into a render node when the buffer runs.
// Consecutive draws of the same renderer or mesh with the same material share one.
struct CommandDrawEntry
{
    int32_t rendererID;   // 0 for none
    int32_t meshID;       // 0 for none
    int32_t material;     // index into the materials table
    uint8_t flags;        // kDrawEntryInstanced
};

// A recorded list of rendering commands, replayed at a point of a camera's or a light's
// rendering. The commands are a byte stream with fixed record layouts; objects are kept by
// instance id in tables the records index. Reference counted: cameras, lights and render
// contexts share buffers, and the last release destroys it. Recorded and run on the main thread;
// references may be dropped on any thread.
class RenderingCommandBuffer : public ThreadSharedObject<RenderingCommandBuffer>
{
public:
    enum : int32_t { kGraphicsQueue = 3 };
    enum : uint8_t { kDrawEntryInstanced = 1 };

    explicit RenderingCommandBuffer(MemLabelId label);
    // A copy of the commands, tables and name under label, holding its own references to the
    // property sheets and fences; it runs on the graphics queue and has no managed callbacks.
    RenderingCommandBuffer(MemLabelId label, const RenderingCommandBuffer& source);
    ~RenderingCommandBuffer() override;

    // Empties the stream and every table and drops what they hold.
    void Clear();
    bool IsCleared() const { return m_Cleared != 0; }
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name.c_str(); }
    int32_t GetExecutionQueue() const { return m_ExecutionQueue; }
    // Any value but kGraphicsQueue asks for an asynchronous queue, which allows only the compute,
    // copy, plug-in and fence commands.
    void SetExecutionQueue(int32_t queue) { m_ExecutionQueue = queue; }

    // Recording. Each appends one command; nulls are recorded as "none" and skipped when run.
    void DrawRenderer(Renderer* renderer, Material* material, int32_t subMesh, int32_t pass);
    void DrawMesh(Mesh* mesh, const Matrix4x4f& matrix, Material* material, int32_t subMesh, int32_t pass, ShaderPropertySheet* properties);
    void DrawProcedural(const Matrix4x4f& matrix, Material* material, int32_t pass, int32_t topology, int32_t vertexCount, int32_t instanceCount,
        ShaderPropertySheet* properties);
    void DrawProceduralIndirect(const Matrix4x4f& matrix, Material* material, int32_t pass, int32_t topology, uint32_t argumentsBuffer,
        uint32_t argumentsOffset, ShaderPropertySheet* properties);
    // The sheet carries the per-instance values.
    void DrawMeshInstanced(Mesh* mesh, Material* material, int32_t subMesh, int32_t pass, ShaderPropertySheet* properties);
    void DrawMeshInstancedIndirect(Mesh* mesh, Material* material, int32_t subMesh, int32_t pass, uint32_t argumentsBuffer, uint32_t argumentsOffset,
        ShaderPropertySheet* properties);
    void SetComputeParam(int32_t computeShaderID, int32_t nameID, const void* bytes, int32_t byteCount);
    void SetComputeTextureParam(int32_t computeShaderID, int32_t kernel, int32_t nameID, const RenderTargetIdentifier& texture);
    void SetComputeBufferParam(int32_t computeShaderID, int32_t kernel, int32_t nameID, uint32_t buffer);
    // indirectBuffer 0 dispatches the group counts directly.
    void DispatchCompute(int32_t computeShaderID, int32_t kernel, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ, uint32_t indirectBuffer,
        uint32_t indirectOffset);
    void CopyCounterValue(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset);
    // Load actions 2 (don't care) and store actions 3 replace the target's own; others keep them.
    void SetRenderTarget(const RenderTargetIdentifier& target, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint8_t colorLoad = 0,
        uint8_t colorStore = 0, uint8_t depthLoad = 0, uint8_t depthStore = 0);
    // At most 8 colours; more are refused with an error and nothing is recorded.
    void SetRenderTargetMulti(int32_t colorCount, const RenderTargetIdentifier* colors, const RenderTargetIdentifier& depth, int32_t mipLevel,
        int32_t cubeFace, int32_t depthSlice);
    void SetRandomWriteTarget(uint32_t slot, const RenderTargetIdentifier& texture);
    void SetRandomWriteTarget(uint32_t slot, GfxBuffer* buffer, bool preserveCounter);
    void ClearRandomWriteTargets();
    void SetViewport(const Rectf& rect);
    void EnableScissorRect(const Rectf& rect);
    void DisableScissorRect();
    // mode 1 the whole texture, 2 element to element, 3 element and mip, 4 a region.
    void CopyTexture(const RenderTargetIdentifier& source, int32_t sourceElement, int32_t sourceMip, const RectInt& sourceRect,
        const RenderTargetIdentifier& destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationX, int32_t destinationY,
        int32_t mode);
    void ConvertTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement);
    // material null: the built-in copy; pass -1 every pass.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, Material* material, int32_t pass,
        const Vector2f& scale, const Vector2f& offset);
    void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil);
    void GetTemporaryRT(int32_t nameID, const RenderTextureDescriptor& descriptor, int32_t filterMode, bool useDeviceStereo);
    void ReleaseTemporaryRT(int32_t nameID);
    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalVector(int32_t nameID, const Vector4f& value);
    void SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value);
    void SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture);
    void SetGlobalBuffer(int32_t nameID, uint32_t buffer);
    void SetGlobalFloatArray(int32_t nameID, const float* values, int32_t count);
    void SetGlobalVectorArray(int32_t nameID, const Vector4f* values, int32_t count);
    void SetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, int32_t count);
    void SetShaderKeyword(int32_t keyword, bool enable);
    // A null matrix is left as the device has it.
    void SetViewProjectionMatrices(const Matrix4x4f* projection, const Matrix4x4f* view);
    void SetGlobalDepthBias(float bias, float slopeBias);
    void SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int32_t mode);
    void IssuePluginEvent(void (*callback)(int32_t), int32_t eventID);
    void IssuePluginEventAndData(void (*callback)(int32_t, void*), int32_t eventID, void* data);
    void IssuePluginCustomBlit(void (*callback)(int32_t, void*), uint32_t command, const RenderTargetIdentifier& source,
        const RenderTargetIdentifier& destination, uint32_t userData1, uint32_t userData2);
    void IssuePluginCustomTextureUpdate(void (*callback)(int32_t, void*), uint32_t wordA, uint32_t wordB);
    // The fence comes from the GPU fence pool; null without one.
    AsyncGPUReadbackRequest* CreateGPUFence(int32_t stage);
    void WaitOnGPUFence(AsyncGPUReadbackRequest* fence, int32_t stage);
    void GenerateMips(RenderTexture* texture);
    void SetInvertCulling(bool invert);
    // callback: a managed delegate's strong handle, which the buffer takes over and frees.
    void RequestBufferReadback(GfxBuffer* buffer, uint32_t size, uint32_t offset, const ScriptingGCHandle& callback);
    void RequestTextureReadback(Texture* texture, const uint32_t region[8], const ScriptingGCHandle& callback);

    // A command of any kind with its record bytes as they stand; for tools and tests of the
    // executor's checks.
    void AppendRaw(uint32_t kind, const void* record, uint32_t size, uint32_t alignment);

    // What the executor reads.
    const dynamic_array<uint8_t>& GetStream() const { return m_Stream; }
    const dynamic_array<ShaderPropertySheet*>& GetPropertySheets() const { return m_PropertySheets; }
    const dynamic_array<CommandDrawEntry>& GetDrawEntries() const { return m_DrawEntries; }
    const dynamic_array<int32_t>& GetTextures() const { return m_Textures; }
    const dynamic_array<int32_t>& GetMaterials() const { return m_Materials; }
    const dynamic_array<int32_t>& GetRenderTextures() const { return m_RenderTextures; }
    const dynamic_array<AsyncGPUReadbackRequest*>& GetFences() const { return m_Fences; }
    // The callback whose handle a read-back record holds, or null.
    const ScriptingGCHandle* FindManagedCallback(uint64_t handle) const;

private:
    // Room for the kind and an aligned record of size bytes; returns where the record goes.
    uint8_t* AppendCommand(uint32_t kind, uint32_t size, uint32_t alignment);
    template<class Record>
    void Append(uint32_t kind, const Record& record);
    int32_t AddMaterial(Material* material);
    int32_t AddTexture(int32_t instanceID);
    int32_t AddRenderTexture(int32_t instanceID);
    int32_t AddSheet(ShaderPropertySheet* sheet);
    int32_t AddDrawEntry(int32_t rendererID, int32_t meshID, int32_t material, uint8_t flags);
    CommandTargetRecord TextureTarget(const RenderTargetIdentifier& identifier);
    CommandTargetRecord RenderTextureTarget(const RenderTargetIdentifier& identifier);
    void AppendGlobalArray(uint32_t kind, int32_t nameID, const void* values, int32_t count, uint32_t elementSize);
    void ReleaseTables();

    dynamic_array<uint8_t> m_Stream;
    dynamic_array<ShaderPropertySheet*> m_PropertySheets;   // one reference each; null once dropped
    dynamic_array<CommandDrawEntry> m_DrawEntries;
    dynamic_array<int32_t> m_Textures;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_RenderTextures;
    uint8_t m_Cleared = 0;
    core::string m_Name;
    dynamic_array<AsyncGPUReadbackRequest*> m_Fences;       // one reference each
    dynamic_array<ScriptingGCHandle> m_ManagedCallbacks;    // strong handles the buffer frees
    int32_t m_ExecutionQueue = kGraphicsQueue;
};
