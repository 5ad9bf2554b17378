/*
 * Checks pass application on devices that keep what they are given: the time vectors, the set-pass
 * count, the chosen programs, the order of the state calls, the constants hash and the fallback
 * after a refused variant. The shader tests fill serialized pass records, build a run-time shader
 * from them and apply or hash its passes. The test device has to exist before the shader is built,
 * because variants can get their programs during the build, and the shader is deleted while that
 * device is still alive.
 */
#include "Runtime/Shaders/Tintrix/PassApplication.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tintrix/PassState.h"
#include "Runtime/Shaders/Tintrix/Program.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"

namespace
{
using namespace Tintrix;

// Goes through the name, as a shader would, so the tests do not depend on the order of the
// built-in slots.
Vector4f BuiltinVector(const GfxDevice& device, const char* name)
{
    int32_t index = -1;
    EXPECT_TRUE(FindBuiltinVector(name, &index)) << name;
    return device.GetBuiltinParamValues().vectors[index];
}

// The comparison allows a few units in the last place, which quotients such as 8 / 20 and 1 /
// 0.005 need.
void ExpectVector(const Vector4f& actual, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
    EXPECT_FLOAT_EQ(actual.w, w);
}

// A run-time shader of one sub-shader holding passCount copies of the pass.
RuntimeShader* BuildRuntimeShader(const char* name, const SerializedPass& pass, int32_t passCount)
{
    // The copies are equal in content but become separate pass objects, which the hash test relies
    // on. The caller owns the returned shader and deletes it under kMemShader.
    SerializedSubShader subShader;
    for (int32_t index = 0; index < passCount; ++index)
        subShader.m_Passes.push_back(pass);
    SerializedShader parsed;
    parsed.m_Name = name;
    parsed.m_SubShaders.push_back(subShader);
    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    return RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
}

TEST(PassApplication, TimeValuesClampTheDeltasAndFollowTheTime)
{
    // The time function takes its device as an argument, so a local null device will do and no
    // global one has to be installed.
    GfxDeviceNull device;
    SetBuiltinTimeValues(device, 8.0f, 0.0f, 0.0f);
    EXPECT_TRUE(device.GetBuiltinParamsChanged());
    // Both deltas are 0 and get raised to 0.005, whose reciprocal is 200. The last time still
    // equals the time, because 8 - 0 is taken before the clamp.
    ExpectVector(BuiltinVector(device, "vorel_DeltaTime"), 0.005f, 200.0f, 0.005f, 200.0f);
    ExpectVector(BuiltinVector(device, "_Time"), 0.4f, 8.0f, 16.0f, 24.0f);
    ExpectVector(BuiltinVector(device, "_LastTime"), 0.4f, 8.0f, 16.0f, 24.0f);
    ExpectVector(BuiltinVector(device, "_SinTime"), std::sin(1.0f), std::sin(2.0f), std::sin(4.0f), std::sin(8.0f));
    ExpectVector(BuiltinVector(device, "_CosTime"), std::cos(1.0f), std::cos(2.0f), std::cos(4.0f), std::cos(8.0f));
    ExpectVector(BuiltinVector(device, "_PiTime"), std::fmod(8.0f, 3.1415927f), std::fmod(16.0f, 3.1415927f),
        std::fmod(24.0f, 3.1415927f), std::fmod(32.0f, 3.1415927f));

    // The last time takes the delta before it is clamped.
    SetBuiltinTimeValues(device, 3.0f, 1.0f, 0.1f);
    // The delta of 1 is cut to 0.2 with reciprocal 5, while 0.1 lies inside the range and passes
    // unchanged with reciprocal 10.
    ExpectVector(BuiltinVector(device, "vorel_DeltaTime"), 0.2f, 5.0f, 0.1f, 10.0f);
    // 3 - 1 gives 2 and 2 / 20 gives 0.1; with the clamped delta the second component would have
    // been 2.8.
    ExpectVector(BuiltinVector(device, "_LastTime"), 0.1f, 2.0f, 4.0f, 6.0f);
}

TEST(PassApplication, PassesOtherThanNormalOnesApplyNothing)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    const uint32_t setPassCalls = GetGfxDevice().GetFrameStats().setPassCalls;
    ShaderPassContext context;
    SubProgram* programs[kPassStageCount];
    // The entries are filled with a non-null address that is never dereferenced, so finding null
    // afterwards proves that ApplyPass cleared them.
    std::fill(programs, programs + kPassStageCount, reinterpret_cast<SubProgram*>(&context));
    for (PassKind kind : { kPassKindGrab, kPassKindUse })
    {
        Pass* pass = NewObjectWithLabel<Pass>(kMemShader, kind);
        EXPECT_EQ(ApplyPass(*pass, 0, nullptr, context, nullptr, nullptr, programs, nullptr), -1);
        pass->Release();
    }
    for (SubProgram* program : programs)
        EXPECT_EQ(program, nullptr);
    // Two passes were applied and both count, although neither binds a program.
    EXPECT_EQ(GetGfxDevice().GetFrameStats().setPassCalls, setPassCalls + 2);
}

TEST(PassApplication, NormalPassBindsTheChosenVariantOfEachStage)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    SerializedPass record;
    record.m_State.m_Name = "MAIN";
    // Bits 1 and 2 announce the vertex and fragment stages; the same numbers index m_Programs here
    // and the programs array below.
    record.m_ProgramMask = (1u << 1) | (1u << 2);
    SerializedSubProgram vertex;
    // This one channel gives the vertex variant the mask 1, which ApplyPass is expected to return.
    vertex.m_Channels.AddChannel(0, 13);
    record.m_Programs[1].m_SubPrograms.push_back(vertex);
    record.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
    RuntimeShader* runtime = BuildRuntimeShader("Test/Apply", record, 1);
    // Has to hold before GetSubShader(0) is used, so the test stops here when the build kept no
    // sub-shader.
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);

    ShaderPassContext context;
    SubProgram* programs[kPassStageCount] = {};
    const uint32_t setPassCalls = device->GetFrameStats().setPassCalls;
    EXPECT_EQ(ApplyPass(*runtime->GetSubShader(0).GetPass(0), 0, nullptr, context, nullptr, nullptr, programs, nullptr), 1);
    EXPECT_EQ(device->GetFrameStats().setPassCalls, setPassCalls + 1);
    // Stage 0 was not in the program mask, so its entry stays null while the two others are set.
    EXPECT_EQ(programs[0], nullptr);
    ASSERT_NE(programs[1], nullptr);
    ASSERT_NE(programs[2], nullptr);
    EXPECT_NE(programs[1]->GetGpuProgram(), nullptr);
    EXPECT_NE(programs[2]->GetGpuProgram(), nullptr);
    DeleteObjectWithLabel(runtime, kMemShader);
}

TEST(PassApplication, StatesGoBlendDepthRasterThenStencilOrItsReferenceAlone)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    SerializedPass record;
    record.m_State.m_Name = "MAIN";
    // A fraction is chosen on purpose: the calls below must show 7, which rules out rounding to 8.
    record.m_State.stencilRef.val = 7.9f;   // truncated
    record.m_ProgramMask = (1u << 1) | (1u << 2);
    record.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
    record.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
    RuntimeShader* runtime = BuildRuntimeShader("Test/States", record, 1);
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    const Pass& pass = *runtime->GetSubShader(0).GetPass(0);

    ShaderPassContext context;
    ApplyPass(pass, 0, nullptr, context, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(device->setStateCalls, (std::vector<std::string> { "blend", "depth", "raster", "stencil 7" }));
    // The log grows with every application, so it is emptied to let the next comparison see one
    // application only.
    device->setStateCalls.clear();
    // With the stencil not owned by the context, the last call changes from setting the stencil
    // state to setting the reference alone, still with the pass's 7.
    context.ownStencil = 0;
    ApplyPass(pass, 0, nullptr, context, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(device->setStateCalls, (std::vector<std::string> { "blend", "depth", "raster", "reference 7" }));

    // An override replaces the states it names; its stencil comes with its own reference.
    BlendStateDesc additive;
    additive.targets[0].srcBlend = 1;
    additive.targets[0].dstBlend = 1;
    RenderStateOverride override;
    // Only blend and stencil are flagged. The depth and raster pointers in the override stay null
    // and must not reach the device in place of the pass's own states.
    override.flags = RenderStateOverride::kBlend | RenderStateOverride::kStencil;
    override.blend = device->CreateBlendState(additive);
    override.stencil = device->CreateStencilState(StencilStateDesc());
    override.stencilRef = 3;
    // Ownership is switched back on, since otherwise only the override's reference would be set
    // and its stencil state never seen.
    context.ownStencil = 1;
    device->setStateCalls.clear();
    ApplyPass(pass, 0, nullptr, context, nullptr, nullptr, nullptr, &override);
    EXPECT_EQ(device->setStateCalls, (std::vector<std::string> { "blend", "depth", "raster", "stencil 3" }));
    // The log holds only the kind of each call, so the pointers are compared as well to show that
    // the override's objects were the ones bound.
    EXPECT_EQ(device->blendSet, override.blend);
    EXPECT_EQ(device->stencilSet, override.stencil);
    DeleteObjectWithLabel(runtime, kMemShader);
}

int32_t PropertyId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

TEST(PassApplication, ConstantsHashFollowsOnlyTheValuesTheChosenVariantsRead)
{
    enum { kKeywordA = 202 };
    ScopedProgramTestDevice device(kGfxRendererNull);
    // The vertex stage's {} variant reads "_Color", its {A} variant "_Tint"; the fragment stage
    // reads nothing.
    SerializedPass record;
    record.m_State.m_Name = "SHADOWCASTER";
    record.m_ProgramMask = (1u << 1) | (1u << 2);
    SerializedSubProgram plain;
    plain.AddVectorParam("_Color", 0, 0, kShaderParamFloat, 4);
    SerializedSubProgram tinted;
    tinted.m_KeywordSet.Enable(kKeywordA);
    tinted.AddVectorParam("_Tint", 0, 0, kShaderParamFloat, 4);
    record.m_Programs[1].m_SubPrograms.push_back(plain);
    record.m_Programs[1].m_SubPrograms.push_back(tinted);
    record.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
    RuntimeShader* runtime = BuildRuntimeShader("Test/ConstantsHash", record, 2);
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    // The second pass is needed for the last comparison, so the test cannot go on without it.
    ASSERT_EQ(runtime->GetSubShader(0).GetPassCount(), 2);
    const Pass& pass = *runtime->GetSubShader(0).GetPass(0);
    // Built from the same record as the first pass, so with equal keywords and values only the
    // pass's identity can make the hashes differ.
    const Pass& otherPass = *runtime->GetSubShader(0).GetPass(1);

    const int32_t color = PropertyId("_Color");
    const int32_t tint = PropertyId("_Tint");
    ShaderKeywordSet none;
    ShaderKeywordSet withA;
    withA.Enable(kKeywordA);
    // The three sheets vary one value at a time: redOtherTint differs from red only in "_Tint",
    // and green only in "_Color".
    ShaderPropertySheet red;
    red.SetVector(color, Vector4f(1, 0, 0, 1), 0);
    red.SetVector(tint, Vector4f(0, 0, 1, 1), 0);
    const uint32_t redHash = ComputeConstantsHash(pass, none, red);
    EXPECT_EQ(ComputeConstantsHash(pass, none, red), redHash);

    // Equal read values hash alike whatever else the sheet holds; a read value that differs,
    // another variant or another pass hash differently.
    ShaderPropertySheet redOtherTint;
    redOtherTint.SetVector(color, Vector4f(1, 0, 0, 1), 0);
    redOtherTint.SetVector(tint, Vector4f(0, 1, 0, 1), 0);
    // Without the keyword the vertex variant reads "_Color" alone, so the changed "_Tint" must not
    // show in the hash.
    EXPECT_EQ(ComputeConstantsHash(pass, none, redOtherTint), redHash);
    ShaderPropertySheet green;
    green.SetVector(color, Vector4f(0, 1, 0, 1), 0);
    green.SetVector(tint, Vector4f(0, 0, 1, 1), 0);
    EXPECT_NE(ComputeConstantsHash(pass, none, green), redHash);
    // With the keyword the roles are swapped: red and green differ in "_Color", which the {A}
    // variant does not read, and share their "_Tint".
    EXPECT_EQ(ComputeConstantsHash(pass, withA, green), ComputeConstantsHash(pass, withA, red));
    EXPECT_NE(ComputeConstantsHash(pass, withA, redOtherTint), ComputeConstantsHash(pass, withA, red));
    EXPECT_NE(ComputeConstantsHash(otherPass, none, red), redHash);
    DeleteObjectWithLabel(runtime, kMemShader);
}

// The test device accepts or refuses by program type, while the keyword decides which variant a
// selection asks for, so the two can be combined freely.
SerializedSubProgram VariantRecord(int32_t programType, int32_t keyword)
{
    SerializedSubProgram record;
    record.m_GpuProgramType = programType;
    record.m_KeywordSet.Enable(keyword);
    return record;
}

TEST(PassApplication, ARefusedVariantLeavingAStageEmptyDrawsTheErrorShaderAndQueuesARecheck)
{
    enum { kAccepted = 23, kRefused = 24, kKeywordA = 200, kKeywordB = 201 };
    ScopedProgramTestDevice device(kGfxRendererMetal);
    // Set before the shader is built, so the refusal applies whenever the device is first asked
    // for a program of this type.
    device->refusedTypes.insert(kRefused);
    // The vertex stage's {B} variant gets its program while the shader is built; its {A} variant
    // only when drawn, and the device refuses it. {A} is then refused in every stage, which
    // empties the fragment stage.
    SerializedPass record;
    record.m_State.m_Name = "MAIN";
    record.m_ProgramMask = (1u << 1) | (1u << 2);
    record.m_Programs[1].m_SubPrograms.push_back(VariantRecord(kAccepted, kKeywordB));
    record.m_Programs[1].m_SubPrograms.push_back(VariantRecord(kRefused, kKeywordA));
    record.m_Programs[2].m_SubPrograms.push_back(VariantRecord(kAccepted, kKeywordA));
    SerializedSubShader subShader;
    subShader.m_Passes.push_back(record);
    // A whole Shader object is used and not just a run-time shader, because the recheck is queued
    // for the Shader passed to SelectPrograms.
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    shader->GetParsedForm()->m_Name = "Test/Refused";
    shader->GetParsedForm()->m_SubShaders.push_back(subShader);
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    // The shader has to start out usable, so that losing its run-time form at the end can be put
    // down to the refusal.
    ASSERT_TRUE(shader->HasOwnRuntime());

    ShaderPassContext context;
    context.keywords.Enable(kKeywordA);
    SubProgram* programs[kPassStageCount];
    PassState& state = *shader->GetRuntime()->GetSubShader(0).GetPass(0)->m_State;
    // The vertex stage's {A} is refused and marked in both stages. Removing it leaves {B} in the
    // vertex stage and nothing in the fragment stage, so selection gives up and turns to the error
    // shader.
    EXPECT_FALSE(SelectPrograms(state, shader, context, programs));
    EXPECT_TRUE(state.HasEmptyProgram());
    for (SubProgram* program : programs)
        EXPECT_EQ(program, nullptr);  // the error shader made at run time has no pass to lend

    // The recheck finds the pass unusable, and the shader, left without sub-shaders, is reset.
    ConsoleCapture console;
    Shader::ProcessPendingShaders();
    EXPECT_FALSE(shader->HasOwnRuntime());
    // Destroyed only after the queue has been processed, so the queued recheck still had a live
    // shader to work on.
    Object::DestroySingleObject(shader);
}
}
