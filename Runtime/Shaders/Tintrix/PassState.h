#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

class GfxDevice;
class ShaderPropertySheet;
struct SerializedShaderFloatValue;
struct SerializedShaderState;
struct SerializedStencilOp;

namespace Tintrix
{
class Program;

// A render-state value: the constant, or (propertyId not -1) the named float property's value
// at evaluation time.
struct StateValue
{
    float value = 0.0f;
    int32_t propertyId = -1;

    // A fixed serialized value keeps its number; one naming a property reads it later.
    static StateValue FromSerialized(const SerializedShaderFloatValue& stored);
};

// Device state objects built for one set of property values, found by the values' hash.
struct DeviceStateSet
{
    int32_t key = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

struct RTBlendValues
{
    StateValue srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, blendOp, blendOpAlpha, colMask;
};

// Compare first, unlike the stored order.
struct StencilOpValues
{
    StateValue comp { 8.0f, -1 };
    StateValue pass, fail, zFail;

    static StencilOpValues FromSerialized(const SerializedStencilOp& stored);
    // Compare the constant 8 and the operations the constant 0.
    bool IsDefault() const;
};

// The render state of a normal pass as values, its six stage programs, the keyword sets whose
// programs the device refused, and the device states already built for material keys.
class PassState
{
public:
    enum { kRenderTargetCount = 8, kStageCount = 6 };

    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Takes the render-state values of a stored pass state.
    void SetValuesFromSerialized(const SerializedShaderState& stored);

    // Evaluates the values with the sheets' properties into the four device states.
    void BuildDeviceStates(GfxDevice& device, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet,
        DeviceStateSet& outSet) const;
    // False when a set of that key exists; otherwise builds one and keeps it.
    bool AddDeviceStates(int32_t key, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet);
    // The set built for the key, else the first one; null before any was built.
    const DeviceStateSet* FindDeviceStates(int32_t key) const;
    const dynamic_array<DeviceStateSet>& GetDeviceStates() const { return m_DeviceStates; }

    // Lists the ordinary property ids the values read, notes whether one is not a float property
    // of the shader's default sheet, and adds the ids to the shader-wide list (sorted, no repeats).
    void CollectStateProperties(const ShaderPropertySheet& defaultSheet, GpuProgramParameters::NameSet& shaderStateProperties);
    const dynamic_array<int32_t>& GetStateProperties() const { return m_StateProperties; }
    bool DependsOnUndeclared() const { return m_DependsOnUndeclared; }

    // A program with variants takes the stage slot (one more reference) and brings its refused
    // list; one without only marks the pass as having an empty program.
    void SetStageProgram(int32_t stage, Program* program);
    Program* GetStageProgram(int32_t stage) const { return m_Programs[stage]; }
    void MergeUnsupported(const Program& program);
    // Whether some stage program still has a variant the pass has seen refused.
    bool HasUnsupportedVariants() const;
    void RemoveUnsupportedVariants();
    // Adds a refused keyword set unless listed.
    void AddUnsupportedVariant(const ShaderKeywordSet& keywords);
    int32_t GetUnsupportedVariantCount() const;
    bool HasEmptyProgram() const { return m_HasEmptyProgram; }

    int32_t GetLightMode() const { return m_LightMode; }
    void SetLightMode(int32_t lightMode) { m_LightMode = lightMode; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int32_t id) { m_GpuProgramID = id; }

    // Evaluated at every application, never cached.
    StateValue m_StencilRef;

    RTBlendValues rtBlend[kRenderTargetCount];
    StateValue alphaToMask;
    bool rtSeparateBlend = false;   // evaluate all eight targets, else target 0 only
    StateValue zWrite, zTest;
    StateValue culling, offsetUnits, offsetFactor;
    StateValue zClip { 1.0f, -1 };
    StateValue stencilReadMask { 255.0f, -1 };
    StateValue stencilWriteMask { 255.0f, -1 };
    StencilOpValues stencilOp, stencilOpFront, stencilOpBack;

private:
    dynamic_array<DeviceStateSet> m_DeviceStates;
    Program* m_Programs[kStageCount] = {};    // referenced
    bool m_HasEmptyProgram = false;
    dynamic_array<int32_t> m_StateProperties;
    bool m_DependsOnUndeclared = false;
    int32_t m_LightMode = 0;
    int32_t m_GpuProgramID = -1;
    dynamic_array<ShaderKeywordSet> m_UnsupportedVariants;
    mutable ReadWriteSpinLock m_UnsupportedLock;
};

// Blend operations are 0 (add) to this one; a pass draws with its stored operation clamped to them.
const int32_t kLastBlendOperation = 35;

// A value evaluated as an int: the constant or the property's float, truncated toward zero.
int32_t EvaluateStateValue(const StateValue& value, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet);
float EvaluateStateFloat(const StateValue& value, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet);
}
