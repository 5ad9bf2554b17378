/*
 * Checks what ComputeShader sends to the graphics device, keeps in its CPU constant copy and logs,
 * using a device that records each call as a line of text. Most tests share one fixture, whose
 * shader holds a hand-built variant of two kernels; they bind resources, dispatch, then compare
 * recorded calls, constant bytes, dirty bits or messages. Log-once history and the global shader
 * properties outlive a single test, so they are cleared where a test depends on them or has
 * changed them. The last test plays the same script directly and through the render thread and
 * expects identical calls.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/ComputeDispatchDevice.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Utilities/LogOnce.h"

namespace
{
// Takes the type before the offset, while the descriptor stores the offset first, so the two
// integers are easy to swap. For a loose uniform the offset argument carries its location instead:
// _Taps is passed as type 0, location 5, three elements.
ComputeParameterDesc ComputeValue(const char* name, int32_t type, int32_t offset, int32_t arraySize, uint8_t rows, uint8_t columns)
{
    return ComputeParameterDesc{GetPropertyNameID(name), offset, type, arraySize, rows, columns};
}

// "Params" (64 bytes): _Scale float at 0, _Count int at 4, _Mask uint at 8, _Tint float4 at 16,
// _Weights float[2] at 32; "Extra" (16 bytes): _Bias float4. Kernel 0 reads a texture, a buffer
// and writes a buffer, with Params at bind point 2; kernel 1 writes a texture and an append
// counter, with both buffers. Both have the loose int _Loose, kernel 0 the loose float[3] _Taps.
ComputeShaderVariant BlurVariant(GfxDevice& device)
{
    ComputeShaderVariant variant;
    variant.constantBuffers.buffers.resize_initialized(2);
    // The reference is taken after the resize and the list is not resized again, so it stays valid
    // while the parameters are added.
    ComputeConstantBufferDesc& params = variant.constantBuffers.buffers[0];
    params.nameId = GetPropertyNameID("Params");
    params.byteSize = 64;
    params.parameters.push_back(ComputeValue("_Scale", 0, 0, 0, 1, 1));
    params.parameters.push_back(ComputeValue("_Count", 1, 4, 0, 1, 1));
    params.parameters.push_back(ComputeValue("_Mask", 5, 8, 0, 1, 1));
    params.parameters.push_back(ComputeValue("_Tint", 0, 16, 0, 1, 4));
    // Array elements start 16 bytes apart, so the two weights sit at 32 and 48 and the last slot
    // ends exactly at the buffer's 64 bytes.
    params.parameters.push_back(ComputeValue("_Weights", 0, 32, 2, 1, 1));
    ComputeConstantBufferDesc& extra = variant.constantBuffers.buffers[1];
    extra.nameId = GetPropertyNameID("Extra");
    extra.byteSize = 16;
    extra.parameters.push_back(ComputeValue("_Bias", 0, 0, 0, 1, 4));

    variant.kernels.resize_initialized(2);
    const uint8_t code[1] = {0};
    // Creation order decides the numbers in the recorded calls: on a fresh device kernel 0 becomes
    // program 1 and kernel 1 becomes program 2. A further call of this function makes new
    // programs, since each shader destroys the ones it was given.
    for (int32_t k = 0; k < 2; ++k)
    {
        ComputeShaderKernel& kernel = variant.kernels[size_t(k)];
        kernel.bindings.program = device.CreateComputeProgram(code, 1, k == 0 ? "Horizontal" : "Vertical");
        kernel.reflection.values.push_back(ComputeValue("_Loose", 1, 3, 0, 1, 1));
    }
    ComputeShaderKernel& first = variant.kernels[0];
    // Extra keeps the default bind point -1 here, so kernel 0 does not use it. The dirty mask test
    // depends on this.
    first.bindings.constantBufferBindPoints[0] = 2;
    first.reflection.values.push_back(ComputeValue("_Taps", 0, 5, 3, 1, 1));
    first.reflection.textures.push_back({GetPropertyNameID("_Source"), 2});
    first.bindings.textureUnits[0] = 1;
    first.bindings.samplerUnits[0] = 4;
    first.reflection.buffers.push_back(GetPropertyNameID("_Input"));
    first.bindings.bufferUnits[0] = 3;
    // Dimension -1 accepts a target of any dimension, and without the texture bit in its unit this
    // one is a buffer.
    first.reflection.randomWrites.push_back({GetPropertyNameID("_Output"), -1});
    first.bindings.randomWriteUnits[0] = 5;
    first.reflection.inlineSamplerCount = 1;
    first.bindings.inlineSamplerValues[0] = 0x21;
    first.bindings.inlineSamplerUnits[0] = 6;

    ComputeShaderKernel& second = variant.kernels[1];
    second.bindings.constantBufferBindPoints[0] = 0;
    second.bindings.constantBufferBindPoints[1] = 1;
    second.reflection.randomWrites.push_back({GetPropertyNameID("_Target"), 2});
    // The high bit marks a texture target; the remaining bits are the unit, here 0.
    second.bindings.randomWriteUnits[0] = ComputeKernelBindings::kRandomWriteTextureBit | 0;
    // BindBlurResources gives this name no buffer. Kernel 1 has to dispatch without it all the
    // same, which the "unset counter buffer" case checks.
    second.reflection.randomWrites.push_back({GetPropertyNameID("_Append_counterBuf"), -1});
    second.bindings.randomWriteUnits[1] = 1;
    second.bindings.randomWriteCounterUnits[1] = 7;
    return variant;
}

// Puts a plain number into the opaque handle type. The recorded text prints it back, so handle 7
// bound at unit 3 without a counter unit reads 7@3,-1.
ComputeBufferHandle ComputeTestHandle(uint32_t id)
{
    return reinterpret_cast<ComputeBufferHandle>(uintptr_t(id));
}

// Everything the two kernels read and write, set explicitly.
void BindBlurResources(ComputeShader& shader)
{
    // Values are left alone, so they are still looked up in the sheet or the global properties at
    // a dispatch.
    shader.SetTexture(0, GetPropertyNameID("_Source"), TextureID{41}, 2, false, false);
    shader.SetBuffer(0, GetPropertyNameID("_Input"), ComputeTestHandle(7), false);
    shader.SetBuffer(0, GetPropertyNameID("_Output"), ComputeTestHandle(8), false);
    shader.SetTexture(1, GetPropertyNameID("_Target"), TextureID{42}, 2, false, false);
}

template<class T>
T ConstantAt(const ComputeShader& shader, size_t offset)
{
    // The offset counts from the start of the first buffer, so Extra begins at 64. Copying bytes
    // lets a test read the same place as a float or as raw bits, whatever its alignment.
    T value;
    memcpy(&value, shader.GetConstantData() + offset, sizeof(value));
    return value;
}

size_t CountMessages(const LogRecorder& log, const std::string& message)
{
    size_t count = 0;
    for (const RecordedLogEntry& entry : log.entries)
        count += entry.message == message;
    return count;
}

// Gives each test a fresh recording device and a shader already holding the two kernels. The
// shader needs a current device both to be set up and to be destroyed, which fixes the order in
// SetUp and TearDown.
class ComputeShaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        // Messages logged once are remembered beyond a test; without this an error already
        // reported by an earlier test would not show up in m_Log.
        ClearLogOnceHistory();
        m_Scope = std::make_unique<ScopedComputeDispatchDevice>(false);
        m_Shader = std::make_unique<ComputeShader>("Blur", 1234);
        ASSERT_TRUE(m_Shader->SetVariant(BlurVariant(GetGfxDevice())));
        // Drops the calls that created programs and constant buffers, so a test sees only what it
        // causes itself.
        Device().calls.clear();
    }
    void TearDown() override
    {
        // The shader releases its device objects, so it goes before the device. After a skipped
        // SetUp both pointers are null and the resets do nothing.
        m_Shader.reset();
        m_Scope.reset();
    }

public:
    // Public because the case tables hold lambdas that reach the fixture through a
    // ComputeShaderTest reference, which protected access from a derived test class would not
    // allow.
    ComputeDispatchDevice& Device() { return *m_Scope->real; }

    std::unique_ptr<ScopedComputeDispatchDevice> m_Scope;
    std::unique_ptr<ComputeShader> m_Shader;
    LogRecorder m_Log;
};
}

TEST_F(ComputeShaderTest, GroupCountsAreCheckedOnlyAfterTheKernelsValuesAndBindingsAreSent)
{
    BindBlurResources(*m_Shader);
    // One count at a time is zero or negative while the others are valid, so each axis is shown to
    // be checked.
    const struct { int32_t x, y, z; bool dispatched; } cases[] = {
        {0, 8, 1, false}, {4, 0, 1, false}, {4, 8, -1, false}, {4, 8, 1, true},
    };
    for (const auto& c : cases)
    {
        Device().calls.clear();
        m_Log.entries.clear();
        EXPECT_EQ(m_Shader->Dispatch(0, c.x, c.y, c.z, nullptr), c.dispatched) << c.x << " " << c.y << " " << c.z;
        // Stops the test before the indexing below if fewer calls were recorded.
        ASSERT_GE(Device().calls.size(), 3u);
        EXPECT_EQ(Device().calls[0], "PrepareComputeDispatch 1");
        EXPECT_EQ(Device().calls[1].rfind("UpdateComputeConstantBuffers 2", 0), 0u);
        // Reads as texture 41 of dimension 2 at texture unit 1 and sampler unit 4, inline sampler
        // value 0x21 at unit 6, buffer 7 at unit 3 and random-write buffer 8 at unit 5. The -1
        // after each buffer unit is its missing counter unit.
        EXPECT_EQ(Device().calls[2], "UpdateComputeResources textures 41/2@1,4 samplers 21@6 buffers 7@3,-1 random-writes 8/0/0@5,-1");
        EXPECT_EQ(Device().CallsStartingWith("DispatchComputeProgram ").size(), c.dispatched ? 1u : 0u);
        EXPECT_EQ(m_Log.WithPrefix("Thread group size must be above zero").size(), c.dispatched ? 0u : 1u);
    }
}

TEST_F(ComputeShaderTest, RefusedDispatchesSayWhyAndSendNothing)
{
    BindBlurResources(*m_Shader);
    // The case without a program comes last because it replaces the shader's variant. Its new
    // bindings are not set, which does not matter: the kernel is refused before they are looked
    // at.
    const struct { const char* name; std::function<void(ComputeShaderTest&)> arrange; int32_t kernel; const char* message; } cases[] = {
        {"no compute", [](ComputeShaderTest&) { GetGraphicsCaps().shaderCapabilities &= ~uint32_t(kShaderCapabilityCompute); }, 0,
            "Platform does not support compute shaders"},
        {"kernel 5 of 2", nullptr, 5, "Kernel index (5) out of range"},
        {"negative kernel", nullptr, -1, "Kernel index (-1) out of range"},
        {"no program", [](ComputeShaderTest& test) {
             // The program is destroyed before the shader copies the variant, so the shader
             // receives kernel 1 without a usable program.
             ComputeShaderVariant variant = BlurVariant(GetGfxDevice());
             GetGfxDevice().DestroyComputeProgram(variant.kernels[1].bindings.program);
             test.m_Shader->SetVariant(variant);
         }, 1, "Kernel at index (1) is invalid"},
    };
    for (const auto& c : cases)
    {
        if (c.arrange)
            c.arrange(*this);
        // Cleared after the arrangement, whose own creation and destruction calls would otherwise
        // count as sent by the dispatch.
        Device().calls.clear();
        m_Log.entries.clear();
        EXPECT_FALSE(m_Shader->Dispatch(c.kernel, 1, 1, 1, nullptr)) << c.name;
        EXPECT_FALSE(m_Shader->DispatchIndirect(c.kernel, 3, 0, nullptr)) << c.name;
        EXPECT_TRUE(Device().calls.empty()) << c.name;
        // One message from each of the two dispatch calls: these refusals are repeated, unlike the
        // binding errors, which are logged once.
        ASSERT_EQ(m_Log.WithPrefix(c.message).size(), 2u) << c.name;
        EXPECT_EQ(m_Log.entries[0].instanceID, 1234) << c.name;
        // Puts back the capability the first case removed; otherwise the later cases would all be
        // refused for that reason.
        GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityCompute;
    }
}

TEST_F(ComputeShaderTest, EveryBindingOfTheKernelIsCheckedAndEachFaultLoggedOnce)
{
    const int32_t source = GetPropertyNameID("_Source");
    // A null message means the dispatch must succeed. Bindings that are not set are logged with
    // the shader's instance id, dimension mismatches with id 0.
    const struct { const char* name; int32_t kernel; std::function<void(ComputeShader&)> spoil; const char* message; int32_t instanceID; } cases[] = {
        {"unset texture", 0, [source](ComputeShader& s) { s.SetTexture(0, source, TextureID(), 0, false, false); },
            "Compute shader (Blur): Property (_Source) at kernel index (0) is not set", 1234},
        {"texture of another dimension", 0, [source](ComputeShader& s) { s.SetTexture(0, source, TextureID{41}, 4, false, false); },
            "Compute shader (Blur): Property (_Source) at kernel index (0) has mismatching texture dimension (expected 2, got 4)", 0},
        {"unset buffer", 0, [](ComputeShader& s) { s.SetBuffer(0, GetPropertyNameID("_Input"), nullptr, false); },
            "Compute shader (Blur): Property (_Input) at kernel index (0) is not set", 1234},
        {"unset random-write buffer", 0, [](ComputeShader& s) { s.SetBuffer(0, GetPropertyNameID("_Output"), nullptr, false); },
            "Compute shader (Blur): Property (_Output) at kernel index (0) is not set", 1234},
        {"unset random-write texture", 1, [](ComputeShader& s) { s.SetTexture(1, GetPropertyNameID("_Target"), TextureID(), 2, false, false); },
            "Compute shader (Blur): Property (_Target) at kernel index (1) is not set", 1234},
        {"random-write texture of another dimension", 1, [](ComputeShader& s) { s.SetTexture(1, GetPropertyNameID("_Target"), TextureID{42}, 3, false, false); },
            "Compute shader (Blur): Property (_Target) at kernel index (1) has mismatching output texture dimension (expected 2, got 3)", 0},
        {"unset counter buffer", 1, nullptr, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        ClearLogOnceHistory();
        // Binding everything again undoes what the previous case spoiled, so each case has exactly
        // one fault.
        BindBlurResources(*m_Shader);
        if (c.spoil)
            c.spoil(*m_Shader);
        Device().calls.clear();
        m_Log.entries.clear();
        // The second dispatch must fail like the first but add no second message.
        for (int32_t dispatch = 0; dispatch < 2; ++dispatch)
        {
            EXPECT_EQ(m_Shader->Dispatch(c.kernel, 1, 1, 1, nullptr), c.message == nullptr) << c.name;
        }
        if (c.message == nullptr)
        {
            EXPECT_TRUE(m_Log.entries.empty()) << c.name;
            EXPECT_EQ(Device().CallsStartingWith("DispatchComputeProgram ").size(), 2u) << c.name;
            continue;
        }
        ASSERT_EQ(m_Log.entries.size(), 1u) << c.name;
        EXPECT_EQ(m_Log.entries[0].message, c.message);
        EXPECT_EQ(m_Log.entries[0].instanceID, c.instanceID) << c.name;
        // The device is prepared before the check runs, so both refused dispatches record a
        // preparation, but no constants or bindings follow it.
        EXPECT_EQ(Device().CallsStartingWith("PrepareComputeDispatch").size(), 2u) << c.name;
        EXPECT_TRUE(Device().CallsStartingWith("Update").empty()) << c.name;
    }
}

TEST_F(ComputeShaderTest, ASheetsFloatReachesAnIntegerParameterAsAnIntegerAndADirectSetAsItsBytes)
{
    BindBlurResources(*m_Shader);
    // Sheet floats lose their fraction and are clamped to the target's range: -2.7 gives -2, 3e10
    // the largest int, and -1 gives 0 for the unsigned _Mask. A direct set of 2.5 keeps its float
    // bits, 0x40200000. The sheet cases must come first, because a name set directly is no longer
    // looked up in a sheet.
    const struct { const char* name; float value; bool fromSheet; uint32_t expected; } cases[] = {
        {"_Count", -2.7f, true, uint32_t(-2)},
        {"_Count", 3e10f, true, uint32_t(INT32_MAX)},
        {"_Mask", 3.9f, true, 3u},
        {"_Mask", -1.0f, true, 0u},
        {"_Count", 2.5f, false, 0x40200000u},
        {"_Mask", 2.5f, false, 0x40200000u},
    };
    for (const auto& c : cases)
    {
        const int32_t name = GetPropertyNameID(c.name);
        const size_t offset = std::strcmp(c.name, "_Count") == 0 ? 4 : 8;
        ShaderPropertySheet sheet(kMemTempAlloc);
        if (c.fromSheet)
        {
            sheet.SetFloat(name, c.value, 0);
            // A sheet's value reaches the constant copy only during a dispatch, whereas SetValue
            // below writes it at once.
            ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, &sheet));
        }
        else
        {
            EXPECT_TRUE(m_Shader->SetValue(name, sizeof(c.value), &c.value, false));
        }
        EXPECT_EQ(ConstantAt<uint32_t>(*m_Shader, offset), c.expected) << c.name << " " << c.value;
    }
    // The loose integer of both kernels converts the same way.
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetFloat(GetPropertyNameID("_Loose"), 6.5f, 0);
    Device().calls.clear();
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, &sheet));
    // 6.5 becomes the integer 6, recorded as program, name, byte count and the four bytes in
    // little-endian order.
    const std::string expected = "SetComputeUniform 1 " + std::to_string(GetPropertyNameID("_Loose")) + " 4 06000000";
    EXPECT_EQ(Device().CallsStartingWith("SetComputeUniform 1 "), std::vector<std::string>{expected});
    // The value goes to both programs although only kernel 0 is dispatched. _Taps is in neither
    // the sheet nor the globals, so nothing is sent for it.
    EXPECT_EQ(Device().CallsStartingWith("SetComputeUniform").size(), 2u);
}

TEST_F(ComputeShaderTest, UnsetValuesAreResolvedAtEveryDispatchFromTheSheetElseTheGlobalProperties)
{
    BindBlurResources(*m_Shader);
    const int32_t scale = GetPropertyNameID("_Scale");
    ShaderPropertySheet& globals = GetGlobalShaderPassContext()->properties;
    globals.SetFloat(scale, 1.5f, 0);
    // Without a sheet the global properties are the source.
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, nullptr));
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 0), 1.5f);

    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetFloat(scale, 2.5f, 0);
    // Three values serve both arrays: _Taps has room for all of them, _Weights only for the first
    // two.
    const float weights[3] = {7.0f, 8.0f, 9.0f};
    sheet.SetArray(GetPropertyNameID("_Weights"), kShaderPropertyFloat, weights, 3);
    float matrix[16] = {};
    // Elements 0 and 3 are the first and last of the first column, so they should arrive as x and
    // w of _Tint, at bytes 16 and 28.
    matrix[0] = 4.0f, matrix[3] = 5.0f;
    sheet.SetMatrix(GetPropertyNameID("_Tint"), matrix, 0);
    sheet.SetArray(GetPropertyNameID("_Taps"), kShaderPropertyFloat, weights, 3);
    Device().calls.clear();
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, &sheet));
    // A loose array keeps its floats packed.
    const std::string taps = "SetComputeUniform 1 " + std::to_string(GetPropertyNameID("_Taps")) + " 12 0000e0400000004100001041";
    EXPECT_EQ(Device().CallsStartingWith("SetComputeUniform"), std::vector<std::string>{taps});
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 0), 2.5f);
    // A vector not among the sheet's vectors is its first matrix column.
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 16), 4.0f);
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 28), 5.0f);
    // Each float of an array takes its own 16-byte slot; two fit.
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 32), 7.0f);
    // Bytes 36 to 47 are padding between the elements; a packed copy would have put 8 here.
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 36), 0.0f);
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 48), 8.0f);

    // A value set explicitly is no longer resolved.
    const float explicitScale = 9.5f;
    // The sheet still holds 2.5 for this name, so reading 9.5 after the dispatch shows that the
    // lookup has ended.
    m_Shader->SetValue(scale, sizeof(explicitScale), &explicitScale, false);
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, &sheet));
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 0), 9.5f);
    // The global properties are shared with other tests, where a leftover _Scale would be picked
    // up by a dispatch without a sheet.
    globals.Clear(false);

    // A built-in name reads the device's built-in value.
    ComputeShaderVariant variant = BlurVariant(GetGfxDevice());
    const int32_t builtin = GetPropertyNameID("vorel_LightColor1");
    ASSERT_TRUE(IsBuiltinPropertyName(builtin));
    // Takes the place of _Bias, the only parameter of Extra, so its value lands at byte 64 of the
    // constant copy.
    variant.constantBuffers.buffers[1].parameters[0].nameId = builtin;
    ASSERT_TRUE(m_Shader->SetVariant(variant));
    // The new variant brings its own empty binding tables, so the resources bound earlier have to
    // be set again.
    BindBlurResources(*m_Shader);
    // The name's id holds the index of the built-in value in its masked bits. The fourth
    // component, 4, is then expected 12 bytes into Extra.
    GetGfxDevice().SetBuiltinVector(int32_t(uint32_t(builtin) & kBuiltinPropertyIndexMask), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    ASSERT_TRUE(m_Shader->Dispatch(1, 1, 1, 1, &sheet));
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 64 + 12), 4.0f);
}

TEST_F(ComputeShaderTest, UnsetBindingsAreResolvedFromTheSheet)
{
    m_Shader->SetTexture(1, GetPropertyNameID("_Target"), TextureID{42}, 2, false, false);
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetTextureHandle(GetPropertyNameID("_Source"), TextureID{51}, 2, 0);
    // Buffers go into a sheet by number, and these numbers appear as the handles in the recorded
    // call.
    sheet.SetBuffer(GetPropertyNameID("_Input"), 17, 0);
    sheet.SetBuffer(GetPropertyNameID("_Output"), 18, 0);
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, &sheet));
    // Only ids and the dimension come from the sheet; units and the inline sampler are still those
    // of the variant.
    EXPECT_EQ(Device().CallsStartingWith("UpdateComputeResources").back(),
        "UpdateComputeResources textures 51/2@1,4 samplers 21@6 buffers 17@3,-1 random-writes 18/0/0@5,-1");
    // Resolved anew: a sheet without them leaves them unset.
    ShaderPropertySheet empty(kMemTempAlloc);
    EXPECT_FALSE(m_Shader->Dispatch(0, 1, 1, 1, &empty));
}

TEST_F(ComputeShaderTest, DirtyBuffersAreUploadedAndADispatchClearsThoseItsKernelUses)
{
    BindBlurResources(*m_Shader);
    const float scale = 0.25f;
    // Each step starts from the mask the previous one left. A new shader has both buffers dirty,
    // 0x3; kernel 0 uses only Params, so Extra stays dirty at 0x2 and is sent again. Setting
    // _Scale to a new value marks Params once more, but setting the same value again does not.
    // Kernel 1 uses both buffers and leaves 0.
    const struct { std::function<void(ComputeShader&)> change; int32_t kernel; uint32_t sentMask; uint32_t maskAfter; } steps[] = {
        {nullptr, 0, 0x3, 0x2},
        {nullptr, 0, 0x2, 0x2},
        {[scale](ComputeShader& s) { s.SetValue(GetPropertyNameID("_Scale"), 4, &scale, false); }, 0, 0x3, 0x2},
        {[scale](ComputeShader& s) { s.SetValue(GetPropertyNameID("_Scale"), 4, &scale, false); }, 0, 0x2, 0x2},
        {nullptr, 1, 0x2, 0x0},
    };
    for (size_t step = 0; step < std::size(steps); ++step)
    {
        if (steps[step].change)
            steps[step].change(*m_Shader);
        Device().calls.clear();
        ASSERT_TRUE(m_Shader->Dispatch(steps[step].kernel, 1, 1, 1, nullptr)) << step;
        const std::vector<std::string> sent = Device().CallsStartingWith("UpdateComputeConstantBuffers");
        ASSERT_EQ(sent.size(), 1u);
        // The space after the mask makes the whole number match, not just its first digit.
        EXPECT_EQ(sent[0].rfind("UpdateComputeConstantBuffers 2 " + std::to_string(steps[step].sentMask) + " ", 0), 0u) << step << ": " << sent[0];
        EXPECT_EQ(m_Shader->GetDirtyMask(), steps[step].maskAfter) << step;
    }
    Device().calls.clear();
    ASSERT_TRUE(m_Shader->DispatchIndirect(1, 9, 12, nullptr));
    // Kernel 1 is program 2; the argument buffer's id 9 and the offset 12 pass through unchanged.
    EXPECT_EQ(Device().calls.back(), "DispatchComputeProgramIndirect 2 9 12");
}

TEST_F(ComputeShaderTest, AParameterPastItsConstantBufferIsRefusedOnceAndWritesNothing)
{
    ComputeShaderVariant variant = BlurVariant(GetGfxDevice());
    // Starts inside Params but needs 16 bytes from 56, ending at 72 in a buffer of 64. The variant
    // is still accepted, as the range is checked when a value is set.
    variant.constantBuffers.buffers[0].parameters.push_back(ComputeValue("_Far", 0, 56, 0, 1, 4));
    variant.constantBuffers.buffers[0].parameters.push_back(ComputeValue("_Before", 0, -4, 0, 1, 1));
    ASSERT_TRUE(m_Shader->SetVariant(variant));
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const struct { const char* name; size_t bytes; const char* message; } cases[] = {
        {"_Far", 16, "Compute shader (Blur): Property (_Far) at offset 56 with 16 bytes passes the end of its constant buffer (64 bytes)"},
        {"_Before", 4, "Compute shader (Blur): Property (_Before) at offset -4 with 4 bytes passes the end of its constant buffer (64 bytes)"},
    };
    for (const auto& c : cases)
    {
        for (int32_t attempt = 0; attempt < 2; ++attempt)
        {
            EXPECT_FALSE(m_Shader->SetValue(GetPropertyNameID(c.name), c.bytes, values, false)) << c.name;
        }
        // Both attempts are refused, yet the message appears a single time.
        EXPECT_EQ(CountMessages(m_Log, c.message), 1u) << c.name;
    }
    // The next buffer's bytes, right after, stay untouched.
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 64), 0.0f);
    // The part that fits is not written either.
    EXPECT_EQ(ConstantAt<float>(*m_Shader, 56), 0.0f);
}

TEST_F(ComputeShaderTest, BindingSettersRefuseWhatCannotBeBound)
{
    const int32_t source = GetPropertyNameID("_Source");
    // The two setters differ for a kernel out of range: SetTexture returns false silently,
    // SetBuffer also logs an error.
    EXPECT_FALSE(m_Shader->SetTexture(2, source, TextureID{41}, 2, false, false));
    EXPECT_TRUE(m_Log.entries.empty());
    EXPECT_FALSE(m_Shader->SetBuffer(5, GetPropertyNameID("_Input"), ComputeTestHandle(1), false));
    EXPECT_EQ(m_Log.WithPrefix("Kernel index (5) out of range").size(), 1u);

    m_Log.entries.clear();
    EXPECT_FALSE(m_Shader->SetTexture(1, GetPropertyNameID("_Target"), TextureID{43}, 2, false, true));
    ASSERT_EQ(m_Log.entries.size(), 1u);
    EXPECT_EQ(m_Log.entries[0].message, "Attempting to bind Texture ID 43 as UAV, the texture wasn't created with the UAV usage flag set!");
    // The refused texture must not have been stored in the binding table.
    EXPECT_FALSE(m_Shader->GetKernel(1).bindings.randomWriteTextureIDs[0].IsValid());

    // A render texture under its binding guard leaves the binding as it was.
    ScopedTexture<RenderTexture> guarded;
    const TextureID guardedID{777};
    // Registers the render texture under the id, so that the setter can find the object and its
    // guard from the id alone.
    Texture::TextureIdMapInsert(guardedID, guarded.texture);
    m_Shader->SetTexture(0, source, TextureID{41}, 2, false, false);
    // With guard 2 the texture is bound as usual; with guard 1 below it is not, although the
    // setter still returns true.
    guarded->SetBindingGuard(2);
    EXPECT_TRUE(m_Shader->SetTexture(0, source, guardedID, 2, false, false));
    EXPECT_EQ(m_Shader->GetKernel(0).bindings.textureIDs[0].m_ID, guardedID.m_ID);
    guarded->SetBindingGuard(1);
    // Puts a different texture in place first, so that a binding left as it was can be told from
    // one that was replaced.
    m_Shader->SetTexture(0, source, TextureID{41}, 2, false, false);
    EXPECT_TRUE(m_Shader->SetTexture(0, source, guardedID, 2, false, false));
    EXPECT_EQ(m_Shader->GetKernel(0).bindings.textureIDs[0].m_ID, 41u);
    // The entry points at a texture that ends with this scope, so it is removed before that.
    Texture::TextureIdMapRemove(guardedID);
}

TEST_F(ComputeShaderTest, AVariantWiderThanTheBindingTableIsRefused)
{
    // All but the last case exceed a limit by exactly one, such as 65 textures where 64 fit; the
    // last uses a negative buffer size instead.
    const struct { const char* name; std::function<void(ComputeShaderVariant&)> widen; } cases[] = {
        {"textures", [](ComputeShaderVariant& v) { v.kernels[0].reflection.textures.resize_initialized(65, ComputeShaderResource{1, -1}); }},
        {"buffers", [](ComputeShaderVariant& v) { v.kernels[1].reflection.buffers.resize_initialized(17, 1); }},
        {"random writes", [](ComputeShaderVariant& v) { v.kernels[0].reflection.randomWrites.resize_initialized(9, ComputeShaderResource{1, -1}); }},
        {"inline samplers", [](ComputeShaderVariant& v) { v.kernels[0].reflection.inlineSamplerCount = 17; }},
        {"constant buffers", [](ComputeShaderVariant& v) { v.constantBuffers.buffers.resize_initialized(17); }},
        {"constant buffer size", [](ComputeShaderVariant& v) { v.constantBuffers.buffers[1].byteSize = -16; }},
    };
    for (const auto& c : cases)
    {
        ComputeShaderVariant variant = BlurVariant(GetGfxDevice());
        c.widen(variant);
        m_Log.entries.clear();
        EXPECT_FALSE(m_Shader->SetVariant(variant)) << c.name;
        // Refusal also drops the kernels of the variant the shader held before.
        EXPECT_EQ(m_Shader->GetKernelCount(), 0) << c.name;
        EXPECT_EQ(m_Log.OfType(kLogTypeError).size(), 1u) << c.name;
        // A refused variant's programs still belong to the caller, so the test destroys them
        // itself.
        for (ComputeShaderKernel& kernel : variant.kernels)
            GetGfxDevice().DestroyComputeProgram(kernel.bindings.program);
    }
}

TEST(ComputeShaderThreaded, DispatchesReachTheRealDeviceAlikeDirectlyAndThroughTheRenderThread)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    // Index 0 holds the calls of the direct run, index 1 those made through the render thread.
    std::vector<std::string> runs[2];
    for (int32_t threaded = 0; threaded < 2; ++threaded)
    {
        // Gives both runs the same log history, so neither starts with messages the other already
        // used up.
        ClearLogOnceHistory();
        ScopedComputeDispatchDevice scope(threaded != 0);
        {
            ComputeShader shader("Blur", 5);
            ASSERT_TRUE(shader.SetVariant(BlurVariant(GetGfxDevice())));
            ShaderPropertySheet sheet(kMemTempAlloc);
            sheet.SetFloat(GetPropertyNameID("_Count"), 3.0f, 0);
            sheet.SetTextureHandle(GetPropertyNameID("_Source"), TextureID{61}, 2, 0);
            shader.SetBuffer(0, GetPropertyNameID("_Input"), ComputeTestHandle(4), false);
            shader.SetBuffer(0, GetPropertyNameID("_Output"), ComputeTestHandle(5), false);
            EXPECT_TRUE(shader.Dispatch(0, 2, 3, 4, &sheet));
            shader.SetTexture(1, GetPropertyNameID("_Target"), TextureID{62}, 2, false, false);
            EXPECT_TRUE(shader.DispatchIndirect(1, 6, 16, &sheet));
            // Refused for its zero group count, but only after its preparation and updates were
            // sent, which adds three calls and no dispatch.
            EXPECT_FALSE(shader.Dispatch(0, 0, 1, 1, &sheet));
        }
        scope.End();
        runs[threaded] = scope.calls;
    }
    EXPECT_EQ(runs[1], runs[0]);
    // Programs and constant buffers, three preparations of which two dispatch, and the destruction.
    ASSERT_EQ(runs[0].size(), 17u);
    EXPECT_EQ(runs[0][6], "DispatchComputeProgram 1 2 3 4");
    EXPECT_EQ(runs[0][10], "DispatchComputeProgramIndirect 2 6 16");
}
