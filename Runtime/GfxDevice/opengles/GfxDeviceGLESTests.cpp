/*
 * Checks the device's state objects, viewport, scissor, stereo constants and clears on a real
 * OpenGL ES 3 context, looking both at what the device reports and at what reaches GL. Once the
 * base fixture has brought the device up, the state fixture swaps some of the API layer's entry
 * points for wrappers that count a call and pass it on to the driver, so rendering still works.
 * The counters are static and start at zero in each state test; a test resets them again when its
 * own preparation has issued calls. A second fixture without wrappers covers the simpler queries,
 * plugin callbacks and a call the device refuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/Buffers/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferGLES.h"

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestDevice.h"
#include "Runtime/Math/Color/ColorRGBAf.h"

namespace
{
// GL state calls seen through wrapped entry points; each wrapper counts and forwards to the driver.
struct Calls
{
    // Static because GL entry points are plain functions with no room for a context pointer.
    // stateCalls is the total over the wrappers except front face and viewport, which have only
    // their own counters.
    static inline int stateCalls, blendFunc, colorMask, depthFunc, depthMask, polygonOffset, viewport, frontFace;
    static inline GLfloat lastOffsetUnits;
    static inline GLenum lastFrontFace;
    // The driver's entry points as they were before wrapping; the wrappers must call through this
    // copy, not through the layer's table.
    static inline GLEntryPoints real;

    // Leaves real alone, so forwarding goes on working after a reset in the middle of a test.
    static void Reset()
    {
        stateCalls = blendFunc = colorMask = depthFunc = depthMask = polygonOffset = viewport = frontFace = 0;
        lastOffsetUnits = 0.0f;
        lastFrontFace = 0;
    }
};

void CountedEnable(GLenum capability) { ++Calls::stateCalls; Calls::real.glEnable(capability); }
void CountedDisable(GLenum capability) { ++Calls::stateCalls; Calls::real.glDisable(capability); }
void CountedBlendFuncSeparate(GLenum a, GLenum b, GLenum c, GLenum d) { ++Calls::stateCalls; ++Calls::blendFunc; Calls::real.glBlendFuncSeparate(a, b, c, d); }
void CountedBlendEquationSeparate(GLenum a, GLenum b) { ++Calls::stateCalls; Calls::real.glBlendEquationSeparate(a, b); }
void CountedColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { ++Calls::stateCalls; ++Calls::colorMask; Calls::real.glColorMask(r, g, b, a); }
void CountedDepthFunc(GLenum function) { ++Calls::stateCalls; ++Calls::depthFunc; Calls::real.glDepthFunc(function); }
void CountedDepthMask(GLboolean write) { ++Calls::stateCalls; ++Calls::depthMask; Calls::real.glDepthMask(write); }
void CountedCullFace(GLenum face) { ++Calls::stateCalls; Calls::real.glCullFace(face); }
// Does not add to stateCalls, so a zero total says nothing about winding changes.
void CountedFrontFace(GLenum face) { ++Calls::frontFace; Calls::lastFrontFace = face; Calls::real.glFrontFace(face); }
void CountedStencilMask(GLuint mask) { ++Calls::stateCalls; Calls::real.glStencilMask(mask); }
void CountedPolygonOffset(GLfloat factor, GLfloat units)
{
    ++Calls::stateCalls;
    ++Calls::polygonOffset;
    Calls::lastOffsetUnits = units;
    // The table stores this entry as a generic GLProc, so it has to be cast back to its true
    // signature before the call.
    reinterpret_cast<void (*)(GLfloat, GLfloat)>(Calls::real.glPolygonOffset)(factor, units);
}
void CountedViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    ++Calls::viewport;
    reinterpret_cast<void (*)(GLint, GLint, GLsizei, GLsizei)>(Calls::real.glViewport)(x, y, width, height);
}

void WrapEntryPoints(GLEntryPoints& gl)
{
    // The copy must come before the assignments below. Taken afterwards it would hold the
    // wrappers, and each would call itself without end.
    Calls::real = gl;
    Calls::Reset();
    gl.glEnable = CountedEnable;
    gl.glDisable = CountedDisable;
    gl.glBlendFuncSeparate = CountedBlendFuncSeparate;
    gl.glBlendEquationSeparate = CountedBlendEquationSeparate;
    gl.glColorMask = CountedColorMask;
    gl.glDepthFunc = CountedDepthFunc;
    gl.glDepthMask = CountedDepthMask;
    gl.glCullFace = CountedCullFace;
    gl.glFrontFace = CountedFrontFace;
    gl.glStencilMask = CountedStencilMask;
    gl.glPolygonOffset = reinterpret_cast<GLProc>(CountedPolygonOffset);
    gl.glViewport = reinterpret_cast<GLProc>(CountedViewport);
}

class GfxDeviceGLESStateTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        // Bring-up comes first because it creates the device and initialises its API layer. It
        // also keeps the GL calls of bring-up out of the counts.
        GfxDeviceGLESTest::SetUp();
        WrapEntryPoints(m_Device->GetApi().gl);
    }
};

bool SameRect(const RectInt& a, const RectInt& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Both factors differ from the default object's 1 and 0, so setting this state has to turn
// blending on. The write mask keeps its default, which the tests override where they need to.
BlendStateDesc AlphaBlend()
{
    BlendStateDesc desc;
    desc.targets[0].srcBlend = 5;
    desc.targets[0].dstBlend = 10;
    return desc;
}
}

TEST_F(GfxDeviceGLESStateTest, EqualDescriptionsGiveTheSameStoredObject)
{
    DepthStateDesc depth;
    depth.depthFunc = 4;
    StencilStateDesc stencil;
    stencil.stencilEnable = 1;
    stencil.front.passOp = 2;
    RasterStateDesc raster;
    raster.cullMode = 1;
    raster.depthBias = 3;

    // These compare addresses, not contents: a second request with an equal description must
    // return the object already stored. The device can then detect a repeated state by pointer.
    EXPECT_EQ(m_Device->CreateDepthState(depth), m_Device->CreateDepthState(depth));
    EXPECT_EQ(m_Device->CreateStencilState(stencil), m_Device->CreateStencilState(stencil));
    EXPECT_EQ(m_Device->CreateBlendState(AlphaBlend()), m_Device->CreateBlendState(AlphaBlend()));
    EXPECT_EQ(m_Device->CreateRasterState(raster), m_Device->CreateRasterState(raster));

    DepthStateDesc otherDepth = depth;
    // One differing field is enough to get a separate object.
    otherDepth.depthWrite = 0;
    EXPECT_NE(m_Device->CreateDepthState(depth), m_Device->CreateDepthState(otherDepth));
    const DeviceDepthStateGLES* lequal = static_cast<const DeviceDepthStateGLES*>(m_Device->CreateDepthState(depth));
    EXPECT_EQ(lequal->compareFunction, GLenum(GL_LEQUAL));
}

TEST_F(GfxDeviceGLESStateTest, DefaultObjectsCompareAlwaysWithoutWritesAndWriteNoColour)
{
    const DeviceDepthStateGLES* depth = m_Device->GetDefaultDepthState();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->compareFunction, GLenum(GL_ALWAYS));
    EXPECT_EQ(depth->sourceState.depthWrite, 0);

    const DeviceBlendStateGLES* blend = m_Device->GetDefaultBlendState();
    ASSERT_NE(blend, nullptr);
    // Source factor 1 and destination factor 0 give the plain source colour, which is why the
    // object can report that no blending is needed.
    for (const BlendTargetDesc& target : blend->sourceState.targets)
    {
        EXPECT_EQ(target.writeMask, 0);
        EXPECT_EQ(target.srcBlend, 1);
        EXPECT_EQ(target.dstBlend, 0);
    }
    EXPECT_EQ(blend->gl.blendingNeeded, 0);

    // It is the current one after a reset, whatever was set before.
    DepthStateDesc lessEqual;
    lessEqual.depthFunc = 4;
    // Moves the device off the default object first, so the check after the reset cannot pass
    // merely because nothing had changed.
    m_Device->SetDepthState(m_Device->CreateDepthState(lessEqual));
    m_Device->InvalidateState();
    EXPECT_EQ(m_Device->GetCurrentDepthState(), depth);
}

TEST_F(GfxDeviceGLESStateTest, RepeatedStateObjectsIssueNoGLCall)
{
    const DeviceBlendState* blend = m_Device->CreateBlendState(AlphaBlend());
    DepthStateDesc depthDesc;
    depthDesc.depthFunc = 5;
    const DeviceDepthState* depth = m_Device->CreateDepthState(depthDesc);
    RasterStateDesc rasterDesc;
    rasterDesc.cullMode = 1;
    const DeviceRasterState* raster = m_Device->CreateRasterState(rasterDesc);
    StencilStateDesc stencilDesc;
    stencilDesc.stencilEnable = 1;
    const DeviceStencilState* stencil = m_Device->CreateStencilState(stencilDesc);

    // Bring-up ended with InvalidateState, so the default objects are current here and these
    // descriptions differ from them. The counters are still at zero from SetUp.
    m_Device->SetBlendState(blend);
    m_Device->SetDepthState(depth);
    m_Device->SetRasterState(raster);
    m_Device->SetStencilState(stencil, 3);
    EXPECT_GT(Calls::stateCalls, 0);
    EXPECT_EQ(Calls::blendFunc, 1);
    EXPECT_EQ(Calls::depthFunc, 1);
    EXPECT_EQ(Calls::depthMask, 1);   // writes turn on; the default object writes none

    // Clears only the counters. The device's record of the current state stays, so the same four
    // calls must now find nothing to change.
    Calls::Reset();
    m_Device->SetBlendState(blend);
    m_Device->SetDepthState(depth);
    m_Device->SetRasterState(raster);
    m_Device->SetStencilState(stencil, 3);
    EXPECT_EQ(Calls::stateCalls, 0);

    // Another reference alone is applied.
    m_Device->SetStencilState(stencil, 4);
    // The reference value is passed beside the state object and is not part of it, so the current
    // object is the same for 3 and 4.
    EXPECT_EQ(m_Device->GetCurrentStencilState(), stencil);
}

TEST_F(GfxDeviceGLESStateTest, BlendWithoutColourWritesBecomesTheDefaultObject)
{
    BlendStateDesc desc = AlphaBlend();
    desc.targets[0].writeMask = 0;
    m_Device->SetBlendState(m_Device->CreateBlendState(desc));
    // With no colour written, blending could have no visible effect; swapping in the default
    // object lets GL blending stay off.
    EXPECT_EQ(m_Device->GetCurrentBlendState(), m_Device->GetDefaultBlendState());
    EXPECT_FALSE(m_Device->GetApi().IsEnabled(kGLBlend));

    m_Device->SetBlendState(m_Device->CreateBlendState(AlphaBlend()));
    EXPECT_TRUE(m_Device->GetApi().IsEnabled(kGLBlend));
    // The counter has run since SetUp, so this covers both SetBlendState calls of the test.
    EXPECT_EQ(Calls::colorMask, 2);
}

TEST_F(GfxDeviceGLESStateTest, GlobalDepthBiasAndForcedCullModeAdjustTheRasterObject)
{
    RasterStateDesc desc;
    desc.depthBias = 2;
    const DeviceRasterState* raster = m_Device->CreateRasterState(desc);

    // The global bias has to be in place before the raster object is set, as it is combined with
    // the object's own bias at that point.
    m_Device->SetGlobalDepthBias(1.5f, 0.0f);
    m_Device->SetRasterState(raster);
    // The adjusted state is a separate object; the stored one is left as it was, and the end of
    // the test relies on getting it back.
    ASSERT_NE(m_Device->GetCurrentRasterState(), raster);
    // The object's 2 and the global 1.5 add up to 3.5, but the fraction is lost: the stored bias
    // is 3, and GL receives 3.0 units.
    EXPECT_EQ(m_Device->GetCurrentRasterState()->sourceState.depthBias, 3);
    EXPECT_FLOAT_EQ(Calls::lastOffsetUnits, 3.0f);
    EXPECT_TRUE(m_Device->GetApi().IsEnabled(kGLPolygonOffsetFill));

    m_Device->SetGlobalDepthBias(0.0f, 0.0f);
    m_Device->SetRasterState(m_Device->CreateRasterState(RasterStateDesc()));
    EXPECT_FALSE(m_Device->GetApi().IsEnabled(kGLPolygonOffsetFill));

    // A forced cull mode replaces the object's; -1 leaves it in place.
    m_Device->SetRasterState(raster);
    // Takes effect at once on the current raster state, without another SetRasterState.
    m_Device->SetCullModeOverride(0);
    EXPECT_EQ(m_Device->GetCurrentRasterState()->sourceState.cullMode, 0);
    EXPECT_FALSE(m_Device->GetApi().IsEnabled(kGLCullFace));
    m_Device->SetCullModeOverride(-1);
    m_Device->SetRasterState(raster);
    // With no global bias and no forced cull mode there is nothing to adjust, so the very same
    // object is current. Its cull mode 2 is the description's default, as the test never sets one.
    EXPECT_EQ(m_Device->GetCurrentRasterState(), raster);
    EXPECT_EQ(m_Device->GetCurrentRasterState()->sourceState.cullMode, 2);
}

TEST_F(GfxDeviceGLESStateTest, FrontFaceFollowsWindingFlips)
{
    // Each step changes one flag: clockwise exactly when both flags agree.
    struct Step { bool userFlip; bool flip; GLenum face; };
    // Traced as user/transform flags, the steps give off/on (counter-clockwise), on/on
    // (clockwise), on/off (counter-clockwise) and off/off (clockwise). The face changes at every
    // step, hence exactly four GL calls.
    const Step steps[] = {{false, true, GL_CCW}, {true, true, GL_CW}, {false, false, GL_CCW}, {true, false, GL_CW}};
    for (const Step& step : steps)
    {
        if (step.userFlip)
            m_Device->SetUserWindingFlip(step.flip);
        else
            m_Device->SetTransformWindingFlip(step.flip);
        EXPECT_EQ(Calls::lastFrontFace, step.face) << step.userFlip << step.flip;
    }
    EXPECT_EQ(Calls::frontFace, 4);
    // Both flags are already off after the last step, so neither call may reach GL and the count
    // stays at 4.
    m_Device->SetUserWindingFlip(false);
    m_Device->SetTransformWindingFlip(false);
    EXPECT_EQ(Calls::frontFace, 4);
}

TEST_F(GfxDeviceGLESStateTest, SideBySideStereoKeepsTheViewportFromTheFramebuffers)
{
    RenderSurfaceGLES* color = MakeSurface(true);
    Target(color, nullptr);
    // Target sets a 4 x 4 viewport itself, and that call must not be counted.
    Calls::Reset();
    m_Device->SetViewport(RectInt(0, 0, 2, 2));
    EXPECT_EQ(Calls::viewport, 1);

    m_Device->SetSinglePassStereo(1);
    m_Device->SetViewport(RectInt(1, 1, 2, 2));
    // Still 1: in this mode SetViewport issues no GL call, though the rectangle is stored for
    // GetViewport, as the next check shows.
    EXPECT_EQ(Calls::viewport, 1);
    EXPECT_TRUE(SameRect(m_Device->GetViewport(), RectInt(1, 1, 2, 2)));
    m_Device->SetSinglePassStereo(0);
}

TEST_F(GfxDeviceGLESStateTest, ScissorIsEnabledOnceAndDisabledOnce)
{
    m_Device->SetScissorRect(RectInt(0, 0, 2, 2));
    // Scissoring is already on here, so this only replaces the rectangle.
    m_Device->SetScissorRect(RectInt(1, 0, 2, 2));
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    EXPECT_TRUE(m_Device->GetApi().IsEnabled(kGLScissorTest));
    EXPECT_TRUE(SameRect(m_Device->GetScissorRect(), RectInt(1, 0, 2, 2)));
    m_Device->DisableScissor();
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    EXPECT_FALSE(m_Device->GetApi().IsEnabled(kGLScissorTest));
}

TEST_F(GfxDeviceGLESStateTest, StereoViewportAndScissorReachTheFramebuffersWithoutBeingStored)
{
    RenderSurfaceGLES* color = MakeSurface(true);
    Target(color, nullptr);
    m_Device->SetViewport(RectInt(0, 0, 2, 2));
    Calls::Reset();
    // The device implements the stereo interface itself, so these calls work on the same GL layer
    // and framebuffers as its own methods.
    ISinglePassStereoImpl& stereo = *m_Device;
    stereo.ApplyViewport(RectInt(1, 1, 1, 1));
    EXPECT_EQ(Calls::viewport, 1);
    // Still the rectangle from SetViewport: ApplyViewport reaches GL but leaves the device's
    // stored value alone.
    EXPECT_TRUE(SameRect(m_Device->GetViewport(), RectInt(0, 0, 2, 2)));

    stereo.EnableScissor();
    // Unlike the rectangles, the enabled flag is shared with the device, which is why
    // DisableScissor can undo it below.
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    EXPECT_TRUE(m_Device->GetApi().IsEnabled(kGLScissorTest));
    stereo.ApplyScissorRect(RectInt(1, 0, 1, 1));
    // No SetScissorRect was made in this test, so the stored rectangle is still the empty default.
    EXPECT_TRUE(SameRect(m_Device->GetScissorRect(), RectInt()));
    m_Device->DisableScissor();
}

TEST_F(GfxDeviceGLESStateTest, EyeConstantsBindEachEyesVariantOfALinkedBuffer)
{
    FastPropertyName left, right, shared;
    left.Init("VorelEyeIndex_Left");
    right.Init("VorelEyeIndex_Right");
    shared.Init("VorelStereoEyeIndex");
    const int32_t values[3][4] = {{0}, {1}, {2}};
    // The order matters: positions 0, 1 and 2 double as the eye argument of ActivateEyeConstants
    // in the loop below.
    const FastPropertyName* names[3] = {&left, &right, &shared};
    // A buffer's key holds its size in the high 32 bits and the name index in the low 32, so the
    // same name with another size is another buffer. All three exist before they are linked.
    for (int32_t index = 0; index < 3; ++index)
        m_Device->SetConstantBufferData(uint64_t(16) << 32 | uint32_t(names[index]->index), values[index], 16);
    m_Device->RegisterStereoConstantBuffer(left, right, shared, 16);
    ConstantBuffersGLES& buffers = *m_Device->GetConstantBuffers();
    const int32_t sharedIndex = buffers.IndexOf(uint64_t(16) << 32 | uint32_t(shared.index));
    // Only the shared buffer is given slot 5. Each activation must then place the chosen variant
    // in that slot, though the left and right buffers were never bound there by the test.
    buffers.SetBinding(sharedIndex, 5);

    ISinglePassStereoImpl& stereo = *m_Device;
    const GLApiLayer& layer = m_Device->GetApi();
    for (int32_t eye : {0, 1, 2})
    {
        stereo.ActivateEyeConstants(eye, false);
        const int32_t used = buffers.IndexOf(uint64_t(16) << 32 | uint32_t(names[eye]->index));
        EXPECT_EQ(layer.GetBoundIndexedBuffer(0, 5), buffers.GetBuffer(used)->GetBuffer()) << eye;
    }
}

TEST_F(GfxDeviceGLESStateTest, StereoBlocksTakeWritesAtTheirOffsets)
{
    FastPropertyName name;
    name.Init("VorelStereoGlobals_LeftRight");
    std::vector<uint8_t> block(1088, 0);
    ISinglePassStereoImpl& stereo = *m_Device;
    stereo.CreateStereoConstantBuffer(1, name, 1088, block.data());
    ConstantBuffersGLES& buffers = *m_Device->GetConstantBuffers();
    const int32_t index = buffers.IndexOf(uint64_t(1088) << 32 | uint32_t(name.index));
    ASSERT_GE(index, 0);

    Matrix4x4f matrix;
    // Sixteen different values make a shifted or transposed copy show up in the comparison.
    for (int32_t element = 0; element < 16; ++element)
        matrix.m_Data[element] = float(element);
    const Vector4f position(1, 2, 3, 1);
    // The matrix fills bytes 64 to 127 and the vector below bytes 1040 to 1055, both inside the
    // 1088-byte block.
    stereo.UpdateStereoConstantMatrix(1, 64, &matrix);
    stereo.UpdateStereoConstantVector(1, 1040, &position);
    EXPECT_EQ(std::memcmp(buffers.GetData(index) + 64, matrix.m_Data, 64), 0);
    EXPECT_EQ(std::memcmp(buffers.GetData(index) + 1040, &position, 16), 0);
    EXPECT_TRUE(buffers.IsDirty(index));

    // Writes past the block or to a block never created change nothing.
    stereo.UpdateStereoConstantVector(1, 1080, &position);
    // Only block 1 was created, so 0 and 2 have no storage to write to. The write before this one
    // would have ended at 1080 + 16 = 1096, past the block's 1088 bytes.
    stereo.UpdateStereoConstantVector(0, 0, &position);
    stereo.UpdateStereoConstantVector(2, 0, &position);
    // No size is passed, so the source must hold the whole 1088 bytes. It is all zeros and
    // replaces the matrix and vector written earlier.
    stereo.UpdateStereoConstantBuffer(1, block.data());
    EXPECT_EQ(std::memcmp(buffers.GetData(index), block.data(), block.size()), 0);
}

TEST_F(GfxDeviceGLESStateTest, ClearWritesThroughMasksThatForbidWriting)
{
    RenderSurfaceGLES* color = MakeSurface(true);
    RenderSurfaceGLES* depth = MakeSurface(false);
    Target(color, depth);

    // State objects that would block colour and depth writes do not block the clear.
    BlendStateDesc noRed = AlphaBlend();
    // 0x7 leaves one of the four channel bits off.
    noRed.targets[0].writeMask = 0x7;
    m_Device->SetBlendState(m_Device->CreateBlendState(noRed));
    DepthStateDesc noWrite;
    noWrite.depthWrite = 0;
    m_Device->SetDepthState(m_Device->CreateDepthState(noWrite));

    m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // Bytes run red, green, blue, alpha, so the clear colour (1, 0, 1, 1) reads back as FF 00 FF
    // FF.
    EXPECT_EQ(ReadPixel(1, 1), 0xFF00FFFFu);
    // The clear leaves a depth state with writes on as the current one, not the one set above;
    // code that needs the earlier state has to set it again.
    EXPECT_EQ(m_Device->GetCurrentDepthState()->sourceState.depthWrite, 1);
}

namespace
{
// Adds no wrappers, so GL calls here go straight to the driver and nothing is counted.
class GfxDeviceGLESDefaultsTest : public GfxDeviceGLESTest
{
};

// Static members again, since the device takes a bare function pointer. Only the latest callback
// is remembered.
struct PluginEvent
{
    static inline int32_t eventId;
    static inline void* data;
    static void Record(int32_t id, void* value) { eventId = id; data = value; }
};
}

TEST_F(GfxDeviceGLESDefaultsTest, OperationsTheDeviceKeepsAnswerTheBaseResults)
{
    RenderSurfaceGLES* color = MakeSurface(true, 8);
    Target(color, nullptr);
    // Four different numbers, so that swapped fields would be noticed.
    m_Device->SetViewport(RectInt(1, 2, 3, 4));
    EXPECT_TRUE(SameRect(m_Device->GetMonoViewport(), RectInt(1, 2, 3, 4)));
    // The size comes from the 8 x 8 surface, not from the 3 x 4 viewport.
    EXPECT_EQ(m_Device->GetActiveRenderTargetWidth(), 8);
    EXPECT_EQ(m_Device->GetActiveRenderTargetHeight(), 8);
    EXPECT_FALSE(m_Device->IsActiveRenderTargetBackBuffer());

    // No pose buffers for skinning through the generic path.
    EXPECT_EQ(m_Device->CreateGPUSkinPoseBuffer(), nullptr);
    m_Device->DeleteGPUSkinPoseBuffer(nullptr);

    float bias = 0.0f, slope = 0.0f;
    m_Device->SetGlobalDepthBias(2.0f, 0.5f);
    m_Device->GetGlobalDepthBias(&bias, &slope);
    EXPECT_EQ(bias, 2.0f);
    EXPECT_EQ(slope, 0.5f);

    int value = 0;
    m_Device->ExecutePluginEventAndData(PluginEvent::Record, 3, &value, 0);
    EXPECT_EQ(PluginEvent::eventId, 3);
    EXPECT_EQ(PluginEvent::data, &value);
    m_Device->UpdateTextureFromPluginEvent(PluginEvent::Record, nullptr);
    // Record keeps just the last event, so 6 is the id of the final callback made by the texture
    // update, which runs even with null parameters.
    EXPECT_EQ(PluginEvent::eventId, 6);

    EXPECT_FALSE(m_Device->GetSRGBWrite());
    EXPECT_FALSE(m_Device->GetWireframe());
    m_Device->SetShaderPropertiesShared(nullptr);

    // Bring-up has already printed to the console; clearing it ties the message checked below to
    // the next call.
    m_Console->Clear();
    m_Device->SetShadersMainThread(nullptr, nullptr, nullptr);
    EXPECT_TRUE(m_Console->Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    // The refused call only logs, so no program has become current.
    EXPECT_EQ(m_Device->GetCurrentProgram(), nullptr);
}
