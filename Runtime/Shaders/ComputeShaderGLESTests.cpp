/*
 * Runs a real GLSL compute kernel on the OpenGL ES driver, to show that the values, layout and
 * bindings ComputeShader prepares arrive where the kernel reads them. The fixture creates the
 * device and makes it current; the test then describes the kernel by hand in a variant, gives it
 * to a shader, fills a buffer, dispatches with a property sheet and reads the buffer back. The
 * offsets and binding numbers in the variant have to agree with those in the GLSL text.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Scales the first _Count values of the buffer by _Scale.
const char kScaleKernel[] =
    "#version 310 es\n"
    "layout(local_size_x = 4) in;\n"
    "layout(std140, binding = 2) uniform Params { float _Scale; int _Count; };\n"
    "layout(std430, binding = 1) buffer Data { float value[]; };\n"
    "void main()\n"
    "{\n"
    "    uint i = gl_GlobalInvocationID.x;\n"
    "    if (int(i) < _Count) value[i] = value[i] * _Scale;\n"
    "}\n";

class ComputeShaderGLESTest : public CurrentGfxDeviceGLESFixture
{
protected:
    // OpenGL ES 3.1: the shell's API code 4.
    void SetUp() override
    {
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        Create(4);
        if (m_Device != nullptr)
            InitializeGfxDevice(m_Device);
    }
};
}

TEST_F(ComputeShaderGLESTest, AKernelDispatchedWithASheetScalesABufferOnTheDriver)
{
    ASSERT_NE(GetGraphicsCaps().shaderCapabilities & kShaderCapabilityCompute, 0u);
    ComputeShaderVariant variant;
    variant.constantBuffers.buffers.resize_initialized(1);
    ComputeConstantBufferDesc& params = variant.constantBuffers.buffers[0];
    params.nameId = GetPropertyNameID("Params");
    params.byteSize = 16;
    params.parameters.push_back(ComputeParameterDesc{GetPropertyNameID("_Scale"), 0, 0, 0, 1, 1});
    // std140 puts the int straight after the float, at byte 4. Type 1 marks an integer, so the
    // sheet's float is converted for it.
    params.parameters.push_back(ComputeParameterDesc{GetPropertyNameID("_Count"), 4, 1, 0, 1, 1});
    variant.kernels.resize_initialized(1);
    ComputeShaderKernel& kernel = variant.kernels[0];
    // The length leaves out the literal's terminating zero.
    kernel.bindings.program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kScaleKernel), sizeof(kScaleKernel) - 1, "Scale");
    ASSERT_NE(kernel.bindings.program, nullptr) << m_Console->Text();
    kernel.bindings.constantBufferBindPoints[0] = 2;
    kernel.reflection.randomWrites.push_back({GetPropertyNameID("Data"), -1});
    kernel.bindings.randomWriteUnits[0] = 1;

    {
        // The inner scope ends the shader and the buffer while the fixture's device still exists.
        ComputeShader shader("Scale", 3);
        ASSERT_TRUE(shader.SetVariant(variant));
        ComputeBuffer values(8, 4, 0);
        ASSERT_NE(values.GetBuffer(), nullptr);
        const float input[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        values.SetData(*m_Device, input, sizeof(input), 0);
        // The handle carries the buffer's ID as a number, not the address of the buffer object.
        shader.SetBuffer(0, GetPropertyNameID("Data"), reinterpret_cast<ComputeBufferHandle>(uintptr_t(values.GetBufferID())), false);

        // The sheet's 6 reaches the integer as 6, not as its float bits.
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetFloat(GetPropertyNameID("_Scale"), 3.0f, 0);
        sheet.SetFloat(GetPropertyNameID("_Count"), 6.0f, 0);
        // Two groups of four invocations cover all eight values; with _Count at 6 the last two
        // keep 7 and 8.
        ASSERT_TRUE(shader.Dispatch(0, 2, 1, 1, &sheet)) << m_Console->Text();
        float output[8] = {};
        m_Device->GetComputeBufferData(values.GetBuffer(), output, sizeof(output), 0);
        const float expected[8] = {3, 6, 9, 12, 15, 18, 7, 8};
        EXPECT_EQ(std::memcmp(output, expected, sizeof(output)), 0) << output[0] << " " << output[5] << " " << output[6];
    }
}
