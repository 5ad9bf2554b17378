/*
 * Holds a pass's render state as values that are either constants or references to float
 * properties, and turns them into the device's blend, depth, raster and stencil objects.
 * SetValuesFromSerialized fills the values, CollectStateProperties lists the property ids they
 * read, and AddDeviceStates evaluates them against a material and a context sheet and keeps one
 * result per key. The pass also owns a reference to the program in each filled stage slot. A list
 * of refused keyword sets, guarded by a spin lock, decides which variants are stripped from those
 * programs.
 */
#include "Runtime/Shaders/Tintrix/PassState.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Tintrix/Program.h"

namespace
{
uint8_t ClampToByte(int32_t value, int32_t maximum)
{
    // Clamping has to come before the narrowing cast: 256 with a maximum of 10 gives 10, while
    // narrowing first would wrap it to 0.
    return static_cast<uint8_t>(std::clamp(value, 0, maximum));
}

// Ordinary properties only: built-in ids are the device's, -1 is a constant.
bool IsMaterialProperty(int32_t propertyId)
{
    return propertyId != -1 && !IsBuiltinPropertyName(propertyId);
}

// A default group writes nothing, so the face keeps the descriptor's own defaults. The enable flag
// is raised here but not lowered, so one non-default face turns stencil on for the whole
// descriptor.
void SetStencilFace(const Tintrix::StencilOpValues& group, StencilFaceDesc& face, StencilStateDesc& desc,
    const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet)
{
    if (group.IsDefault())
        return;
    face.func = ClampToByte(Tintrix::EvaluateStateValue(group.comp, materialSheet, contextSheet), 8);
    face.passOp = ClampToByte(Tintrix::EvaluateStateValue(group.pass, materialSheet, contextSheet), 7);
    face.failOp = ClampToByte(Tintrix::EvaluateStateValue(group.fail, materialSheet, contextSheet), 7);
    face.zFailOp = ClampToByte(Tintrix::EvaluateStateValue(group.zFail, materialSheet, contextSheet), 7);
    desc.stencilEnable = 1;
}

// The match is exact and made before truncation: a constant 8.5 is not 8 here, although it
// evaluates to 8 later.
bool IsConstant(const Tintrix::StateValue& value, float constant)
{
    return value.propertyId == -1 && value.value == constant;
}
}

namespace Tintrix
{
StateValue StateValue::FromSerialized(const SerializedShaderFloatValue& stored)
{
    if (stored.name == -1)
        return { stored.val, -1 };
    // The stored number is dropped. The 0 is no fallback, because evaluation goes to the property
    // lookup whenever an id is set.
    return { 0.0f, stored.name };
}

StencilOpValues StencilOpValues::FromSerialized(const SerializedStencilOp& stored)
{
    StencilOpValues values;
    values.comp = StateValue::FromSerialized(stored.comp);
    values.pass = StateValue::FromSerialized(stored.pass);
    values.fail = StateValue::FromSerialized(stored.fail);
    values.zFail = StateValue::FromSerialized(stored.zFail);
    return values;
}

// A group with a value read from a property is not default, even if that property holds 8 or 0 at
// the time. Such a group therefore enables stencil.
bool StencilOpValues::IsDefault() const
{
    return IsConstant(comp, 8.0f) && IsConstant(pass, 0.0f) && IsConstant(fail, 0.0f) && IsConstant(zFail, 0.0f);
}

float EvaluateStateFloat(const StateValue& value, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet)
{
    if (value.propertyId == -1)
        return value.value;
    // Without a device an empty set of built-in values stands in, so evaluation works before one
    // exists. It is static so that a pointer found inside it outlives the lookup.
    static const BuiltinShaderParamValues kNoBuiltins = {};
    const BuiltinShaderParamValues& builtins = IsGfxDevice() ? GetGfxDevice().GetBuiltinParamValues() : kNoBuiltins;
    const ShaderValueRef found = FindPropertyValue(kShaderPropertyFloat, materialSheet, contextSheet, builtins, value.propertyId);
    float result;
    // The lookup hands back raw storage, so the float is copied out by bytes instead of through a
    // cast pointer.
    memcpy(&result, found.data, sizeof(result));
    return result;
}

int32_t EvaluateStateValue(const StateValue& value, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet)
{
    // Truncation toward zero; values far outside the int range saturate rather than overflow.
    const float number = EvaluateStateFloat(value, materialSheet, contextSheet);
    // Written as a negated comparison so that NaN enters this branch too; NaN then gives 0 and the
    // rest INT32_MIN. The limit, 2^31 - 128, is the largest float below 2^31. Casting a float
    // outside the int range is undefined, so both ends must be caught before the cast.
    if (!(number > -2147483520.0f))
        return number != number ? 0 : INT32_MIN;
    if (number >= 2147483520.0f)
        return INT32_MAX;
    return static_cast<int32_t>(number);
}

PassState::PassState()
    : m_DeviceStates(kMemDynamicArray)
    , m_StateProperties(kMemDynamicArray)
    , m_UnsupportedVariants(kMemDynamicArray)
{
}

PassState::~PassState()
{
    // Gives back the reference that SetStageProgram took for each filled slot.
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

// Only the values change here. Device states already built and property ids already collected stay
// as they were, so this belongs before AddDeviceStates and CollectStateProperties.
void PassState::SetValuesFromSerialized(const SerializedShaderState& stored)
{
    for (int32_t target = 0; target < kRenderTargetCount; ++target)
    {
        const SerializedShaderRTBlendState& source = stored.rtBlend[target];
        RTBlendValues& values = rtBlend[target];
        values.srcBlend = StateValue::FromSerialized(source.srcBlend);
        values.destBlend = StateValue::FromSerialized(source.destBlend);
        values.srcBlendAlpha = StateValue::FromSerialized(source.srcBlendAlpha);
        values.destBlendAlpha = StateValue::FromSerialized(source.destBlendAlpha);
        values.blendOp = StateValue::FromSerialized(source.blendOp);
        values.blendOpAlpha = StateValue::FromSerialized(source.blendOpAlpha);
        values.colMask = StateValue::FromSerialized(source.colMask);
    }
    rtSeparateBlend = stored.rtSeparateBlend;
    alphaToMask = StateValue::FromSerialized(stored.alphaToMask);
    zWrite = StateValue::FromSerialized(stored.zWrite);
    zTest = StateValue::FromSerialized(stored.zTest);
    culling = StateValue::FromSerialized(stored.culling);
    offsetUnits = StateValue::FromSerialized(stored.offsetUnits);
    offsetFactor = StateValue::FromSerialized(stored.offsetFactor);
    zClip = StateValue::FromSerialized(stored.zClip);
    stencilReadMask = StateValue::FromSerialized(stored.stencilReadMask);
    stencilWriteMask = StateValue::FromSerialized(stored.stencilWriteMask);
    stencilOp = StencilOpValues::FromSerialized(stored.stencilOp);
    stencilOpFront = StencilOpValues::FromSerialized(stored.stencilOpFront);
    stencilOpBack = StencilOpValues::FromSerialized(stored.stencilOpBack);
    m_StencilRef = StateValue::FromSerialized(stored.stencilRef);
}

// Changes nothing in the pass and leaves outSet.key to the caller.
void PassState::BuildDeviceStates(GfxDevice& device, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet,
    DeviceStateSet& outSet) const
{
    BlendStateDesc blend;
    blend.separateTargets = rtSeparateBlend ? 1 : 0;
    // Without separate blending, targets 1 to 7 keep the defaults of their descriptors, whatever
    // rtBlend holds for them.
    const int32_t targetCount = rtSeparateBlend ? kRenderTargetCount : 1;
    for (int32_t target = 0; target < targetCount; ++target)
    {
        const RTBlendValues& values = rtBlend[target];
        BlendTargetDesc& desc = blend.targets[target];
        desc.srcBlend = ClampToByte(EvaluateStateValue(values.srcBlend, materialSheet, contextSheet), 10);
        desc.dstBlend = ClampToByte(EvaluateStateValue(values.destBlend, materialSheet, contextSheet), 10);
        desc.srcBlendAlpha = ClampToByte(EvaluateStateValue(values.srcBlendAlpha, materialSheet, contextSheet), 10);
        desc.dstBlendAlpha = ClampToByte(EvaluateStateValue(values.destBlendAlpha, materialSheet, contextSheet), 10);
        desc.blendOp = ClampToByte(EvaluateStateValue(values.blendOp, materialSheet, contextSheet), kLastBlendOperation);
        desc.blendOpAlpha = ClampToByte(EvaluateStateValue(values.blendOpAlpha, materialSheet, contextSheet), kLastBlendOperation);
        // The write mask is clamped, not cut to its low bits: 16 gives 15, not 0.
        desc.writeMask = ClampToByte(EvaluateStateValue(values.colMask, materialSheet, contextSheet), 15);
    }
    // Tested as a float, so 0.5 switches it on; truncating first would make it 0. Depth write
    // below follows the same rule.
    blend.alphaToMask = EvaluateStateFloat(alphaToMask, materialSheet, contextSheet) != 0.0f ? 1 : 0;

    DepthStateDesc depth;
    depth.depthWrite = EvaluateStateFloat(zWrite, materialSheet, contextSheet) != 0.0f ? 1 : 0;
    depth.depthFunc = ClampToByte(EvaluateStateValue(zTest, materialSheet, contextSheet), 8);

    RasterStateDesc raster;
    // The stencil part below reads this clamped mode, so it has to be evaluated first.
    raster.cullMode = std::clamp(EvaluateStateValue(culling, materialSheet, contextSheet), 0, 2);
    raster.depthBias = EvaluateStateValue(offsetUnits, materialSheet, contextSheet);
    raster.slopeScaledDepthBias = EvaluateStateFloat(offsetFactor, materialSheet, contextSheet);
    // Unlike depth write this is truncated first: 0.9 gives 0, and 7 is clamped to 1.
    raster.depthClip = ClampToByte(EvaluateStateValue(zClip, materialSheet, contextSheet), 1);

    StencilStateDesc stencil;
    // The masks keep their low eight bits instead of being clamped: 511 gives 255, 256 gives 0 and
    // -1 gives 255.
    stencil.readMask = static_cast<uint8_t>(EvaluateStateValue(stencilReadMask, materialSheet, contextSheet) & 0xFF);
    stencil.writeMask = static_cast<uint8_t>(EvaluateStateValue(stencilWriteMask, materialSheet, contextSheet) & 0xFF);
    const StencilOpValues* front = &stencilOpFront;
    const StencilOpValues* back = &stencilOpBack;
    // With mode 0 both faces use the shared group and the separate ones are ignored. With mode 2
    // the front takes the shared group while the back keeps its own, and mode 1 is the reverse. A
    // default shared group leaves both separate groups in use under every mode.
    if (!stencilOp.IsDefault())
    {
        // The shared group replaces the side that culling leaves drawn.
        if (raster.cullMode == 0)
            front = back = &stencilOp;
        else if (raster.cullMode == 1)
            back = &stencilOp;
        else
            front = &stencilOp;
    }
    SetStencilFace(*front, stencil.front, stencil, materialSheet, contextSheet);
    SetStencilFace(*back, stencil.back, stencil, materialSheet, contextSheet);

    // The tests compare the recorded creation order, so keep blend, depth, raster, stencil.
    outSet.blend = device.CreateBlendState(blend);
    outSet.depth = device.CreateDepthState(depth);
    outSet.raster = device.CreateRasterState(raster);
    outSet.stencil = device.CreateStencilState(stencil);
}

// Only the key is compared, never the values behind it, so equal keys must mean equal property
// values. False can also mean that there is no device.
bool PassState::AddDeviceStates(int32_t key, const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet)
{
    if (!IsGfxDevice())
        return false;
    for (const DeviceStateSet& existing : m_DeviceStates)
    {
        if (existing.key == key)
            return false;
    }
    // Capacity grows 1, 2, 4, 8 and so on. Growing can move the sets, so a pointer from
    // FindDeviceStates must not be kept across this call.
    if (m_DeviceStates.size() == m_DeviceStates.capacity())
        m_DeviceStates.reserve(m_DeviceStates.empty() ? 1 : m_DeviceStates.size() * 2);
    DeviceStateSet set;
    BuildDeviceStates(GetGfxDevice(), materialSheet, contextSheet, set);
    set.key = key;
    m_DeviceStates.push_back(set);
    return true;
}

const DeviceStateSet* PassState::FindDeviceStates(int32_t key) const
{
    for (const DeviceStateSet& set : m_DeviceStates)
    {
        if (set.key == key)
            return &set;
    }
    // The set added first serves every unknown key, so the order of AddDeviceStates calls matters.
    return m_DeviceStates.empty() ? nullptr : &m_DeviceStates[0];
}

// Must visit the same values that BuildDeviceStates evaluates, including the choice of one or
// eight targets; a value added there needs a visit here. m_StencilRef is left out because it is
// not part of the device state objects.
void PassState::CollectStateProperties(const ShaderPropertySheet& defaultSheet, GpuProgramParameters::NameSet& shaderStateProperties)
{
    // The pass's own results start afresh on each call, while the shader-wide list is only added
    // to, so several passes can share it.
    m_StateProperties.clear();
    m_DependsOnUndeclared = false;
    auto visit = [&](const StateValue& value) {
        if (!IsMaterialProperty(value.propertyId))
            return;
        if (std::find(m_StateProperties.begin(), m_StateProperties.end(), value.propertyId) == m_StateProperties.end())
            m_StateProperties.push_back(value.propertyId);
        // A negative index means the default sheet has no such float. One miss is enough, and
        // later values do not reset the flag.
        if (defaultSheet.FindFloatProperty(value.propertyId) < 0)
            m_DependsOnUndeclared = true;
    };
    const int32_t targetCount = rtSeparateBlend ? kRenderTargetCount : 1;
    for (int32_t target = 0; target < targetCount; ++target)
    {
        const RTBlendValues& values = rtBlend[target];
        for (const StateValue* value : { &values.srcBlend, &values.destBlend, &values.srcBlendAlpha, &values.destBlendAlpha,
                 &values.blendOp, &values.blendOpAlpha, &values.colMask })
            visit(*value);
    }
    visit(alphaToMask);
    for (const StateValue* value : { &zWrite, &zTest, &culling, &offsetUnits, &offsetFactor, &zClip, &stencilReadMask, &stencilWriteMask })
        visit(*value);
    // All three groups are visited because the cull mode picks between them, and that mode may
    // itself come from a property.
    for (const StencilOpValues* group : { &stencilOp, &stencilOpFront, &stencilOpBack })
    {
        visit(group->comp);
        visit(group->pass);
        visit(group->fail);
        visit(group->zFail);
    }
    for (int32_t propertyId : m_StateProperties)
        InsertPropertyName(&shaderStateProperties, propertyId);
}

void PassState::SetStageProgram(int32_t stage, Program* program)
{
    if (stage < 0 || stage >= kStageCount || program == nullptr)
        return;
    if (!program->HasSubPrograms())
    {
        // The slot keeps whatever program it had, and no reference is taken.
        m_HasEmptyProgram = true;
        return;
    }
    MergeUnsupported(*program);
    // Retain comes before Release so that setting the same program again cannot drop its last
    // reference in between.
    program->Retain();
    if (m_Programs[stage] != nullptr)
        m_Programs[stage]->Release();
    m_Programs[stage] = program;
    program->UpdateShadowVariantFlag();
}

void PassState::MergeUnsupported(const Program& program)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_UnsupportedLock);
    program.AppendUnsupportedVariantsTo(m_UnsupportedVariants);
}

// A listed set counts only while some stage program still has that variant. After
// RemoveUnsupportedVariants the list stays filled, but this can return false.
bool PassState::HasUnsupportedVariants() const
{
    ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
    if (m_UnsupportedVariants.empty())
        return false;
    for (const Program* program : m_Programs)
    {
        if (program != nullptr && program->HasVariantIn(m_UnsupportedVariants))
            return true;
    }
    return false;
}

void PassState::RemoveUnsupportedVariants()
{
    // This check takes and drops the read lock by itself, so the lock below is not nested in it. A
    // set listed between the two is removed as well.
    if (!HasUnsupportedVariants())
        return;
    ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
    for (Program* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveVariantsIn(m_UnsupportedVariants);
        // A program that lost its last variant stays in its slot with its reference; the flag is
        // the only trace.
        if (!program->HasSubPrograms())
            m_HasEmptyProgram = true;
    }
}

void PassState::AddUnsupportedVariant(const ShaderKeywordSet& keywords)
{
    // Search and insertion share one write lock, so two threads reporting the same set cannot both
    // add it.
    ReadWriteSpinLock::AutoWriteLock lock(m_UnsupportedLock);
    if (std::find(m_UnsupportedVariants.begin(), m_UnsupportedVariants.end(), keywords) == m_UnsupportedVariants.end())
        m_UnsupportedVariants.push_back(keywords);
}

// Counts listed sets, including those already stripped from the programs, so it can be above zero
// while HasUnsupportedVariants is false.
int32_t PassState::GetUnsupportedVariantCount() const
{
    ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
    return static_cast<int32_t>(m_UnsupportedVariants.size());
}
}
