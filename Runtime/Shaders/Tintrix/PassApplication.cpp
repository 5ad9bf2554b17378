/*
 * Applies a shader pass to the graphics device. ApplyPass branches on the pass kind: for a normal
 * pass SelectPrograms chooses a variant per stage, the programs and their values are bound along
 * one of three device paths and the render states follow, while a grab pass goes to the grab
 * functions. Selection works on the programs held by the pass state and changes them when the
 * device refuses a variant, so a later application starts from what an earlier one left. The
 * constants hash and the time values are separate entry points that bind no program.
 */
#include "Runtime/Shaders/Tintrix/PassApplication.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/GrabPass.h"
#include "Runtime/Shaders/Tintrix/PassState.h"
#include "Runtime/Shaders/Tintrix/Program.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace Tintrix
{
namespace
{
// The stage values are indices into the arrays of kPassStageCount entries. The attempt limit
// covers both kinds of retry in SelectPrograms, which share one counter.
enum
{
    kStageVertex = 1,
    kStageFragment = 2,
    kMaxSelectionAttempts = 10,
};

// The lower bound keeps the reciprocals finite: a delta of 0 becomes 0.005 and its reciprocal 200.
// The upper bound holds the reciprocal at 5 or more.
const float kMinDeltaTime = 0.005f;
const float kMaxDeltaTime = 0.2f;

void ClearPrograms(SubProgram* programs[kPassStageCount])
{
    // The parameter is a plain pointer despite its array form, so the caller must really pass
    // kPassStageCount entries.
    std::fill(programs, programs + kPassStageCount, nullptr);
}

void MarkUnsupportedInEveryStage(PassState& state, const ShaderKeywordSet& requested, const ShaderKeywordSet& refused)
{
    // Both the requested set and the one FindVariant reported are marked, and in every stage, so
    // that no stage goes on offering a combination another stage cannot supply.
    for (int32_t stage = 0; stage < kPassStageCount; ++stage)
    {
        if (Program* program = state.GetStageProgram(stage))
        {
            program->MarkVariantUnsupported(requested);
            program->MarkVariantUnsupported(refused);
        }
    }
}

// The first variant of each stage of the error shader's first pass.
void TakeErrorShaderPrograms(SubProgram* programs[kPassStageCount])
{
    // Clearing first means that each early return below leaves six null entries, which the callers
    // treat as stages without a program.
    ClearPrograms(programs);
    Shader* errorShader = GetErrorShader();
    const RuntimeShader* runtime = errorShader != nullptr ? errorShader->GetRuntime() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    const SubShader& subShader = runtime->GetActiveSubShader();
    if (subShader.GetPassCount() == 0 || subShader.GetPass(0)->m_State == nullptr)
        return;
    const PassState& state = *subShader.GetPass(0)->m_State;
    for (int32_t stage = 0; stage < kPassStageCount; ++stage)
    {
        const Program* program = state.GetStageProgram(stage);
        if (program == nullptr || program->GetSubProgramCount() == 0)
            continue;
        // The first variant is taken whatever the keywords are. It does not come through
        // FindVariant, so its device program is asked for here.
        programs[stage] = program->GetSubProgram(0);
        programs[stage]->EnsureGpuProgram();
    }
}

// A fragment half of an OpenGL ES program cannot link without its vertex half.
bool LacksRequiredVertexProgram(SubProgram* const programs[kPassStageCount])
{
    if (programs[kStageVertex] != nullptr || programs[kStageFragment] == nullptr)
        return false;
    const GpuProgram* fragment = programs[kStageFragment]->GetGpuProgram();
    return fragment != nullptr && fragment->kind == kGpuProgramKindGLSL;
}

// Selects, binds, then sets the states. The result of SelectPrograms can be ignored because after
// a failure the array already holds the error shader's programs; the render states still come from
// this pass.
int32_t ApplyNormalPass(PassState& state, int32_t stateKey, const ShaderPropertySheet* materialSheet, ShaderPassContext& context,
    Shader* shader, SubProgram** outPrograms, const RenderStateOverride* override)
{
    SubProgram* programs[kPassStageCount];
    SelectPrograms(state, shader, context, programs);
    if (outPrograms != nullptr)
        std::copy(programs, programs + kPassStageCount, outPrograms);

    GfxDevice& device = GetGfxDevice();
    GpuProgram* gpuPrograms[kPassStageCount];
    for (int32_t stage = 0; stage < kPassStageCount; ++stage)
        gpuPrograms[stage] = programs[stage] != nullptr ? programs[stage]->GetGpuProgram() : nullptr;
    GpuProgramParameters* parameters[kPassStageCount] = {};
    for (int32_t stage = 0; stage < kPassStageCount; ++stage)
        parameters[stage] = programs[stage] != nullptr ? &programs[stage]->GetParameters() : nullptr;
    // For a threaded client the device behind it decides the path. A client without a real device,
    // or a device that is not threadable, takes the last branch.
    GfxDevice* real = device.IsThreadedClient() ? static_cast<GfxDeviceClient&>(device).GetRealDevice() : &device;
    if (device.IsThreadedClient() && real != nullptr && real->IsThreadable())
    {
        // The client gathers the values itself, so that a recording can fetch them again.
        static_cast<GfxDeviceClient&>(device).SetShadersFromSheets(gpuPrograms, parameters, materialSheet, &context.properties);
    }
    else if (real != nullptr && real->IsThreadable())
    {
        // Every stage's values go into one blob before any offset is turned into a pointer:
        // appending a later stage may move it.
        dynamic_array<uint8_t> values(kMemTempAlloc);
        size_t offsets[kPassStageCount] = {};
        for (int32_t stage = 0; stage < kPassStageCount; ++stage)
        {
            if (programs[stage] == nullptr)
                continue;
            // The offset is noted before the stage appends its values: if the vertex stage adds 64
            // bytes, its own offset is 0 and the fragment stage's is 64.
            offsets[stage] = values.size();
            parameters[stage]->PrepareValuesForStage(materialSheet, &context.properties, values, 0, nullptr, nullptr);
        }
        // The cast holds because a client with a threadable real device was handled by the first
        // branch, so device and real are the same object here.
        GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
        for (int32_t stage = 0; stage < kPassStageCount; ++stage)
            if (programs[stage] != nullptr)
                threadable.SetShadersThreadable(gpuPrograms[stage], parameters[stage], values.data() + offsets[stage]);
    }
    else
    {
        device.SetShadersMainThread(gpuPrograms, materialSheet, &context.properties);
    }

    // Declared at this level because states may point to it until the last state has been set.
    DeviceStateSet rebuilt;
    const DeviceStateSet* states = nullptr;
    // Values from undeclared properties are not covered by the state key, so such a pass rebuilds
    // its states from the current sheets at every application.
    if (state.DependsOnUndeclared())
    {
        state.BuildDeviceStates(device, materialSheet, &context.properties, rebuilt);
        states = &rebuilt;
    }
    else
    {
        states = state.FindDeviceStates(stateKey);
    }
    // A key without a stored set falls back to building one from the same sheets.
    if (states == nullptr)
    {
        state.BuildDeviceStates(device, materialSheet, &context.properties, rebuilt);
        states = &rebuilt;
    }

    const DeviceBlendState* blend = states->blend;
    const DeviceDepthState* depth = states->depth;
    const DeviceRasterState* raster = states->raster;
    const DeviceStencilState* stencil = states->stencil;
    // The reference is a number and not part of the state objects, so it is evaluated each time,
    // even when the states were found by key. A value of 7.9 gives 7.
    int32_t stencilRef = EvaluateStateValue(state.m_StencilRef, materialSheet, &context.properties);
    // The flags alone decide what is replaced: a pointer without its flag is ignored, and a
    // flagged null pointer is passed on to the device.
    if (override != nullptr)
    {
        if (override->flags & RenderStateOverride::kBlend)
            blend = override->blend;
        if (override->flags & RenderStateOverride::kDepth)
            depth = override->depth;
        if (override->flags & RenderStateOverride::kRaster)
            raster = override->raster;
        if (override->flags & RenderStateOverride::kStencil)
        {
            stencil = override->stencil;
            stencilRef = override->stencilRef;
        }
    }
    device.SetBlendState(blend);
    device.SetDepthState(depth);
    device.SetRasterState(raster);
    // When the context does not own the stencil, the bound stencil state is left alone and only
    // the reference changes. That holds for an override too: its state is dropped, its reference
    // used.
    if (context.ownStencil)
        device.SetStencilState(stencil, stencilRef);
    else
        device.SetStencilRef(stencilRef);

    const SubProgram* vertex = programs[kStageVertex];
    return vertex != nullptr ? vertex->GetChannelMask() : -1;
}
}

// The inner loop asks each stage for a variant and starts over after a refusal; the outer loop
// then removes what was refused from the pass state and chooses again until nothing unsupported is
// left. Without any refusal a single round is enough and the pass state's variants are not
// touched.
bool SelectPrograms(PassState& state, Shader* shader, const ShaderPassContext& context, SubProgram* programs[kPassStageCount])
{
    int32_t attempts = 0;
    bool failed = false;
    // Not reset between rounds: once something was refused, a later round without refusals still
    // goes through the merge below, and the fallback knows which queue to use.
    bool refusedAny = false;
    for (;;)
    {
        ClearPrograms(programs);
        for (int32_t stage = 0; stage < kPassStageCount; ++stage)
        {
            Program* program = state.GetStageProgram(stage);
            if (program == nullptr)
                continue;
            ShaderKeywordSet refused;
            int32_t status = kVariantFound;
            programs[stage] = program->FindVariant(context.keywords, &refused, status);
            // Finding no variant is not an error in itself; the stage's entry is left as
            // FindVariant returned it.
            if (status != kVariantRefused)
                continue;
            refusedAny = true;
            MarkUnsupportedInEveryStage(state, context.keywords, refused);
            ClearPrograms(programs);
            if (attempts < kMaxSelectionAttempts)
            {
                ++attempts;
                // The loop's increment turns -1 into 0, so all stages are chosen again. Entries
                // picked before the refusal may belong to a keyword set that has just been marked.
                stage = -1;
            }
            else
            {
                // With the attempts used up the scan runs on to the last stage without restarting.
                // The flag is never cleared, so whatever the later stages find is replaced by the
                // error shader's programs.
                failed = true;
            }
        }
        if (!refusedAny)
            break;
        for (int32_t stage = 0; stage < kPassStageCount; ++stage)
        {
            // Gathers the marks of the single stages in the pass state, so that the removal below
            // works on all stages together.
            if (const Program* program = state.GetStageProgram(stage))
                state.MergeUnsupported(*program);
        }
        if (!state.HasUnsupportedVariants())
        {
            // Nothing is left to remove, so the choice stands unless an earlier removal emptied a
            // stage's program.
            failed = failed || state.HasEmptyProgram();
            break;
        }
        state.RemoveUnsupportedVariants();
        // Removing variants can leave a stage with none, and choosing again would not help then.
        if (state.HasEmptyProgram() || attempts >= kMaxSelectionAttempts)
        {
            failed = true;
            break;
        }
        ++attempts;
    }

    // The vertex check also applies to a choice made without refusals. It is the only way to fail
    // with refusedAny unset, and then the shader is queued for a reset instead of a recheck.
    if (!failed && !LacksRequiredVertexProgram(programs))
        return true;
    TakeErrorShaderPrograms(programs);
    if (refusedAny)
        Shader::ScheduleRecheck(shader);
    else
        Shader::ScheduleReset(shader);
    return false;
}

int32_t ApplyPass(const Pass& pass, int32_t stateKey, const ShaderPropertySheet* materialSheet, ShaderPassContext& context,
    Shader* shader, const GrabPassMap* grabs, SubProgram** outPrograms, const RenderStateOverride* override)
{
    // Counted before the kind is looked at, so grab passes and passes that bind nothing count as
    // well.
    GetGfxDevice().IncrementSetPassCalls();
    if (pass.m_Kind == kPassKindNormal && pass.m_State != nullptr)
        return ApplyNormalPass(*pass.m_State, stateKey, materialSheet, context, shader, outPrograms, override);
    if (pass.m_Kind == kPassKindGrab)
    {
        if (grabs != nullptr)
            ApplyNamedGrabPass(pass.m_GrabTextureName, context, *grabs);
        else
            ApplyGrabPass(pass.m_GrabTextureName, context);
    }
    // A normal pass without a state also ends here. Clearing the array keeps the caller from using
    // programs left over from an earlier pass.
    if (outPrograms != nullptr)
        std::fill(outPrograms, outPrograms + kPassStageCount, nullptr);
    return -1;
}

uint32_t ComputeConstantsHash(const Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet& sheet)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // The pointer's own bytes are hashed, not the pass's contents, so two identical passes hash
    // differently and a hash means nothing in another run.
    const Pass* address = &pass;
    // The size is exactly what the two copies below fill, so no uninitialized byte reaches the
    // hash; the variants' values are appended after it.
    buffer.resize_uninitialized(sizeof(address) + sizeof(keywords.words));
    memcpy(buffer.data(), &address, sizeof(address));
    memcpy(buffer.data() + sizeof(address), keywords.words, sizeof(keywords.words));
    if (pass.m_State != nullptr)
    {
        for (int32_t stage = 0; stage < kPassStageCount; ++stage)
        {
            Program* program = pass.m_State->GetStageProgram(stage);
            if (program == nullptr)
                continue;
            int32_t status = kVariantFound;
            // A stage without a matching variant adds nothing to the buffer.
            if (const SubProgram* variant = program->FindVariant(keywords, nullptr, status))
                variant->GetParameters().PrepareValues(sheet, buffer);
        }
    }
    return XXH32(buffer.data(), buffer.size(), VariantCache::kHashSeed);
}

void SetBuiltinTimeValues(GfxDevice& device, float time, float deltaTime, float smoothDeltaTime)
{
    // The indices are looked up by name on the first call and kept for later ones, whichever
    // device is passed.
    static const int32_t timeIndex = GetBuiltinVectorIndex("_Time");
    static const int32_t lastTimeIndex = GetBuiltinVectorIndex("_LastTime");
    static const int32_t sinTimeIndex = GetBuiltinVectorIndex("_SinTime");
    static const int32_t cosTimeIndex = GetBuiltinVectorIndex("_CosTime");
    static const int32_t piTimeIndex = GetBuiltinVectorIndex("_PiTime");
    static const int32_t deltaTimeIndex = GetBuiltinVectorIndex("vorel_DeltaTime");

    const float t = time;
    // Uses the delta as given: at time 3 with a delta of 1 the last time is 2, although the
    // published delta is clamped to 0.2.
    const float last = time - deltaTime;
    const float dt = std::clamp(deltaTime, kMinDeltaTime, kMaxDeltaTime);
    const float sdt = std::clamp(smoothDeltaTime, kMinDeltaTime, kMaxDeltaTime);
    device.SetBuiltinVector(timeIndex, Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f));
    device.SetBuiltinVector(lastTimeIndex, Vector4f(last / 20.0f, last, last * 2.0f, last * 3.0f));
    device.SetBuiltinVector(sinTimeIndex, Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    device.SetBuiltinVector(cosTimeIndex, Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Each multiple is wrapped on its own, since wrapping t first and then multiplying would leave
    // the range. For t = 8 the first component is 8 - 2 * pi, about 1.717.
    device.SetBuiltinVector(piTimeIndex, Vector4f(std::fmod(t, kPi), std::fmod(t * 2.0f, kPi), std::fmod(t * 3.0f, kPi), std::fmod(t * 4.0f, kPi)));
    device.SetBuiltinVector(deltaTimeIndex, Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));
}

void SetBuiltinTimeShaderParams(float time)
{
    if (!IsGfxDevice())
        return;
    const TimeManager* timeManager = GetTimeManager();
    // Only the time can be given by the caller; the deltas always come from the time manager.
    // Without one they are 0 and get clamped to 0.005 further on.
    if (time < 0.0f)
        time = timeManager != nullptr ? static_cast<float>(timeManager->GetTimeSinceSceneLoad()) : 0.0f;
    const float deltaTime = timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f;
    const float smoothDeltaTime = timeManager != nullptr ? timeManager->GetSmoothDeltaTime() : 0.0f;
    SetBuiltinTimeValues(GetGfxDevice(), time, deltaTime, smoothDeltaTime);
}
}
