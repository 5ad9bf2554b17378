#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ComputeKernelParameters.h"

class ShaderPropertySheet;

// A texture or random-write parameter of a kernel: its name and the texture dimension it
// expects, -1 for any.
struct ComputeShaderResource
{
    int32_t nameId;
    int32_t dimension;
};

// What a kernel of the chosen platform variant reads and writes, as its reflection lists it.
struct ComputeKernelReflection
{
    dynamic_array<ComputeShaderResource> textures{kMemShader};
    dynamic_array<int32_t> buffers{kMemShader};                      // names
    dynamic_array<ComputeShaderResource> randomWrites{kMemShader};
    dynamic_array<ComputeParameterDesc> values{kMemShader};          // loose uniforms, outside any constant buffer
    int32_t inlineSamplerCount = 0;
};

// A kernel's binding table: units, expected dimensions and the program come with the shader;
// ids, handles and bound dimensions are filled by the setters. Arrays are indexed like the
// kernel's reflection lists.
struct ComputeKernelBindings
{
    enum
    {
        kMaxConstantBuffers = 16,
        kMaxTextures = 64,
        kMaxInlineSamplers = 16,
        kMaxBuffers = 16,
        kMaxRandomWrites = 8,
    };
    enum : uint32_t { kRandomWriteTextureBit = 0x80000000u };

    ComputeProgramHandle program = nullptr;   // owned by the shader once it takes the variant
    int32_t constantBufferBindPoints[kMaxConstantBuffers];   // by constant buffer index; negative: unused by the kernel
    int32_t textureUnits[kMaxTextures];
    int32_t samplerUnits[kMaxTextures];
    TextureID textureIDs[kMaxTextures];
    int32_t textureDimensions[kMaxTextures];
    uint32_t inlineSamplerValues[kMaxInlineSamplers];
    int32_t inlineSamplerUnits[kMaxInlineSamplers];
    int32_t bufferUnits[kMaxBuffers];
    int32_t bufferCounterUnits[kMaxBuffers];
    ComputeBufferHandle bufferHandles[kMaxBuffers];
    uint32_t randomWriteUnits[kMaxRandomWrites];             // kRandomWriteTextureBit: a texture target
    int32_t randomWriteCounterUnits[kMaxRandomWrites];
    ComputeBufferHandle randomWriteBufferHandles[kMaxRandomWrites];
    TextureID randomWriteTextureIDs[kMaxRandomWrites];
    int32_t randomWriteTextureDimensions[kMaxRandomWrites];

    // No program, every bind point -1, units -1 and nothing bound.
    ComputeKernelBindings();
};

struct ComputeShaderKernel
{
    ComputeKernelReflection reflection;
    ComputeKernelBindings bindings;
};

// The compiled data of a compute shader for the running device: its constant buffers (each
// parameter's location is its byte offset in the buffer) and its kernels in order.
struct ComputeShaderVariant
{
    ComputeConstantBufferTable constantBuffers;
    dynamic_array<ComputeShaderKernel> kernels{kMemShader};
};

// The engine side of a compute shader: values, textures and buffers set per name (and per kernel),
// names never set resolved from a property sheet or the global properties at each dispatch,
// every binding of the kernel checked, then constant buffers, bindings and the dispatch handed
// to the current device. Refusals are logged as errors with the shader's instance id. Main
// thread only.
class ComputeShader
{
public:
    ComputeShader(const char* name, int32_t instanceID);
    ~ComputeShader();
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    const char* GetName() const { return m_Name.c_str(); }
    int32_t GetInstanceID() const { return m_InstanceID; }

    // Copies the variant, whose programs become the shader's to destroy, lays its constant
    // buffers out back to back in one CPU copy, all dirty, and makes their device buffers. A
    // variant whose lists pass the binding table's sizes is refused with an error and the shader
    // keeps no kernels.
    bool SetVariant(const ComputeShaderVariant& variant);
    int32_t GetKernelCount() const { return static_cast<int32_t>(m_Kernels.size()); }
    const ComputeShaderKernel& GetKernel(int32_t kernel) const { return m_Kernels[static_cast<size_t>(kernel)]; }

    // Copies up to size bytes into the first constant buffer holding the name; with
    // fromProperties (a sheet's floats) integer parameters take the floats converted. A name in
    // no constant buffer goes to the kernels' loose uniforms of that name. A parameter that lies
    // past its buffer is refused with an error once.
    bool SetValue(int32_t name, size_t size, const void* data, bool fromProperties);
    // Binds to every texture parameter of the name and to the first random-write one. False for
    // a kernel out of range, and for a random-write target when the texture lacks random writes.
    bool SetTexture(int32_t kernel, int32_t name, TextureID texture, int32_t dimension, bool fromProperties, bool lacksRandomWrite);
    bool SetBuffer(int32_t kernel, int32_t name, ComputeBufferHandle buffer, bool fromProperties);

    // Prepares (resolving, checking and sending the kernel's values and bindings) and
    // dispatches; sheet null means the global shader properties. False with an error when
    // anything is refused; every group count must be above zero.
    bool Dispatch(int32_t kernel, int32_t groupsX, int32_t groupsY, int32_t groupsZ, const ShaderPropertySheet* sheet);
    bool DispatchIndirect(int32_t kernel, uint32_t argumentsBufferID, uint32_t argumentsOffset, const ShaderPropertySheet* sheet);

    // The CPU copy of every constant buffer, back to back, and which buffers changed since
    // their last upload (bit i for buffer i).
    const uint8_t* GetConstantData() const { return m_ConstantData.data(); }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }

private:
    // A uniform never set explicitly: kind 0 float, 1 vector, 2 matrix (ShaderPropertyKind).
    struct PendingValue
    {
        int32_t nameId;
        int32_t kind;
        int32_t count;
        bool inConstantBuffer;   // else a loose uniform, whose arrays are packed
    };
    // A binding of a kernel never set explicitly: kind 3 texture, 4 buffer (ShaderPropertyKind).
    struct PendingBinding
    {
        int32_t kernel;
        int32_t nameId;
        int32_t kind;
    };

    void ReleaseVariant();
    bool CheckVariant(const ComputeShaderVariant& variant) const;
    void LayOutConstantBuffers();
    void CollectPendingNames();
    // The kernel's binding of that name is set explicitly from now on.
    void ForgetPendingBinding(int32_t kernel, int32_t name);
    bool SetConstantBufferValue(int32_t bufferIndex, const ComputeParameterDesc& parameter, size_t size, const void* data, bool fromProperties);
    bool PrepareDispatch(int32_t kernel, const ShaderPropertySheet* sheet);
    void ResolvePendingValues(GfxDevice& device, const ShaderPropertySheet* source);
    void ResolvePendingBindings(int32_t kernel, const ShaderPropertySheet* source);
    bool Validate(int32_t kernel) const;
    // What names the kind in the mismatch message: "texture" or "output texture".
    bool CheckTextureBinding(int32_t kernel, const ComputeShaderResource& parameter, TextureID texture, int32_t dimension, const char* what) const;
    void ReportNotSet(int32_t kernel, int32_t name) const;
    void SendKernel(GfxDevice& device, int32_t kernel);
    void ClearUsedDirtyBits(int32_t kernel);

    core::string m_Name;
    int32_t m_InstanceID;
    ComputeConstantBufferTable m_ConstantBuffers;
    dynamic_array<ComputeShaderKernel> m_Kernels{kMemShader};
    dynamic_array<uint8_t> m_ConstantData{kMemShader};
    dynamic_array<uint32_t> m_ConstantOffsets{kMemShader};
    dynamic_array<uint32_t> m_ConstantSizes{kMemShader};
    dynamic_array<ComputeBufferHandle> m_ConstantHandles{kMemShader};
    uint32_t m_DirtyMask = 0;
    dynamic_array<PendingValue> m_PendingValues{kMemShader};       // by name
    dynamic_array<PendingBinding> m_PendingBindings{kMemShader};   // by kernel, then name
};

// Value offset of a buffer property of the sheet, or -1.
int32_t FindBufferProperty(const ShaderPropertySheet& sheet, int32_t name);
