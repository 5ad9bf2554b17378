/*
 * Renders the same three quads by instancing and by separate draws, and requires the two images to
 * be identical. The instanced program takes its matrices from a uniform block indexed by instance,
 * while the plain one takes an offset from a property sheet before each draw. Both paths go
 * through the same fixture steps: ClearedTarget resets target and state, Use binds a program with
 * its values, and Image reads the pixels back. A difference therefore points at the instancing
 * path or at the plain one, not at the setup.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/Drawing/InstancedDraws.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestDevice.h"
#include "Runtime/GfxDevice/opengles/Programs/GLESTestPrograms.h"
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/InstancedQuadFixtures.h"

namespace
{
using namespace InstancedQuads;

// Both programs' fragment stage: the "_Color" property.
#define COLOUR_FRAGMENT \
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform vec4 _Color;\nout vec4 fragColor;\n" \
    "void main() { fragColor = _Color; }\n#endif\n"

// Each instance's object-to-world matrix from the instancing block; the colour is shared.
const char kInstancedProgram[] =
    "#ifdef VERTEX\n#version 300 es\n"
    "in vec4 in_POSITION0;\n"
    "struct InstanceData { mat4 vorel_ObjectToWorldArray; };\n"
    "layout(std140) uniform VorelInstancingPerDraw { InstanceData vorel_Instances[3]; };\n"
    "uniform float vorel_BaseInstanceID;\n"
    "void main() { gl_Position = vorel_Instances[gl_InstanceID + int(vorel_BaseInstanceID)].vorel_ObjectToWorldArray * in_POSITION0; }\n"
    "#endif\n"
    COLOUR_FRAGMENT;

// One copy per draw: the quad moved by "_Offset".xy.
const char kPlainProgram[] =
    "#ifdef VERTEX\n#version 300 es\n"
    "in vec4 in_POSITION0;\n"
    "uniform vec4 _Offset;\n"
    "void main() { gl_Position = vec4(in_POSITION0.xy + _Offset.xy, 0.0, 1.0); }\n"
    "#endif\n"
    COLOUR_FRAGMENT;

const int32_t kSize = 16;

// The same three green quads drawn as one instanced batch and as three plain draws, each into a
// fresh 16 x 16 target cleared to blue.
class GfxDeviceGLESInstancingTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        InstancedQuads::MakeBuffers(*m_Device);
    }

    void TearDown() override
    {
        // The programs are locals of the test body and are already destroyed when TearDown runs,
        // so the device has to drop its pointer to the last one first.
        m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
        InstancedQuads::ReleaseBuffers(*m_Device);
        GfxDeviceGLESTest::TearDown();
    }

    // Called before each of the two runs, so that both start from a new target with the same depth
    // and raster state. That state is chosen so that neither depth nor winding can remove a quad.
    void ClearedTarget()
    {
        Target(MakeSurface(true, kSize), MakeSurface(false, kSize));
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        DepthStateDesc always;
        always.depthFunc = 8;
        m_Device->SetDepthState(m_Device->CreateDepthState(always));
        RasterStateDesc noCulling;
        noCulling.cullMode = 0;
        m_Device->SetRasterState(m_Device->CreateRasterState(noCulling));
    }

    void Use(GlslGpuProgramGLES& program, const ShaderPropertySheet& sheet)
    {
        // The bytes need to live only until SetShadersThreadable returns, because it applies them
        // during the call.
        dynamic_array<uint8_t> values(kMemTempAlloc);
        program.GetParameters()->PrepareValues(sheet, values);
        m_Device->SetShadersThreadable(&program, program.GetParameters(), values.data());
    }

    std::vector<uint32_t> Image()
    {
        std::vector<uint32_t> pixels(size_t(kSize) * kSize);
        // One uint32_t holds one pixel, so a row is 16 * 4 = 64 bytes and pixel (x, y) sits at y *
        // kSize + x. EXPECT is used because the fatal ASSERT macros cannot appear in a function
        // that returns a value.
        EXPECT_TRUE(ReadPixelsGLES(*m_Device->GetFramebufferSet(), pixels.data(), 8, kSize * 4, 0, 0, kSize, kSize, 0, 0));
        return pixels;
    }
};
}

TEST_F(GfxDeviceGLESInstancingTest, AnInstancedBatchOfThreeQuadsMatchesThreePlainDraws)
{
    GpuProgramCreationParams instancedParams, plainParams;
    GlslGpuProgramGLES instanced(GLESProgramBytes(kInstancedProgram), instancedParams);
    GlslGpuProgramGLES plain(GLESProgramBytes(kPlainProgram), plainParams);
    ASSERT_TRUE(instanced.IsSupported()) << m_Console->Text();
    ASSERT_TRUE(plain.IsSupported()) << m_Console->Text();

    Instancing::PropsLayout layout;
    Instancing::InitPropsLayout(layout);
    const GpuProgramParameters* stages[1] = {instanced.GetParameters()};
    Instancing::BuildPropsLayout(layout, stages, 1, nullptr);
    // The three comes from the array size of vorel_Instances in the shader's block, so the whole
    // set of quads fits in a single batch.
    ASSERT_EQ(layout.maxInstances, 3u);
    ASSERT_EQ(layout.cbKeys.size(), 1u);

    ShaderPropertySheet colour;
    // Holds nothing but the shared colour; the matrices reach the shader through the instancing
    // block.
    colour.SetVector(NameId("_Color"), kGreen, 0);
    // A program made while a device is current registers its blocks there; this device is not
    // the current one, so the test registers them.
    for (const ConstantBuffer& buffer : instanced.GetParameters()->constantBuffers)
        m_Device->SetConstantBufferData(buffer.GetKey(), nullptr, size_t(buffer.size));
    ClearedTarget();
    Use(instanced, colour);
    InstancedQuads::DrawBatch(*m_Device, layout);
    const std::vector<uint32_t> batched = Image();

    ClearedTarget();
    for (const float* offset : kOffsets)
    {
        // Each draw gets a new sheet and binds the program again, since the offset is the one
        // thing that differs between the copies.
        ShaderPropertySheet sheet;
        sheet.SetVector(NameId("_Color"), kGreen, 0);
        // SetVector reads four floats, while the shader uses just x and y.
        const float offset4[4] = {offset[0], offset[1], 0, 0};
        sheet.SetVector(NameId("_Offset"), offset4, 0);
        Use(plain, sheet);
        InstancedQuads::DrawQuad(*m_Device);
    }
    const std::vector<uint32_t> separate = Image();

    // Every copy is there (green at its centre, 0xAABBGGRR in memory) and the images agree.
    const uint32_t green = 0xFF00FF00u, blue = 0xFFFF0000u;
    for (const float* offset : kOffsets)
    {
        // Maps clip space, -1 to 1, onto pixels 0 to 16: an offset of 0 lands on pixel 8 and 0.5
        // on pixel 12.
        const int32_t x = int32_t((offset[0] + 1.0f) * 0.5f * kSize), y = int32_t((offset[1] + 1.0f) * 0.5f * kSize);
        EXPECT_EQ(separate[size_t(y) * kSize + size_t(x)], green) << x << ", " << y;
        EXPECT_EQ(batched[size_t(y) * kSize + size_t(x)], green) << x << ", " << y;
    }
    // A corner that is still blue shows that the quads did not simply fill the target, which would
    // satisfy the green checks as well.
    EXPECT_EQ(separate[0], blue);
    // Compares all 256 pixels, so edges have to agree too, not just the centres.
    EXPECT_EQ(batched, separate);
}
