/*
 * Checks the behaviour that GfxDevice shares between platforms by driving small devices and
 * comparing what they recorded. Most tests use GfxDeviceNull, which logs calls as text and keeps
 * buffer contents in readable memory; subclasses here and the recording devices add failures,
 * uploads and draws to observe. Errors are read from a ConsoleCapture, which has to exist before
 * the call that logs. Tests that install the process-wide device skip when one is present, and
 * tests that change the graphics caps hold a ScopedCaps meanwhile. Plain function-pointer
 * callbacks report through file-level statics, so a test that reads one resets it first.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/GfxDevice/GfxThreadSharedRecord.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/TextureIDPool.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/NativePluginList.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Rendering/ComputeUploadDevice.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/WaitUntil.h"

TEST(GfxDevice, InitializingADeviceMakesItCurrentAndRunsTheCreatedList)
{
    // This test installs and destroys the process-wide device, which it must not do to one that
    // somebody else owns.
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    // A lambda without captures can reach a static local, while a normal local would need a
    // capture and rule out the conversion to a function pointer. Being static, it survives a
    // repeated run of the test, hence the separate reset.
    static int s_Created = 0;
    s_Created = 0;
    // The unary plus turns the lambda into a plain function pointer, so the very same value can be
    // given to Register and later to Unregister.
    auto created = +[]() { ++s_Created; };
    GetGlobalCallbacks().afterGfxDeviceCreated.Register(created);

    // Allocated on the heap under a memory label because DestroyGfxDevice disposes of it; the test
    // never deletes it itself.
    GfxDeviceNull* device = NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice);
    InitializeGfxDevice(device);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(s_Created, 1);
    EXPECT_STREQ(CheckGPUSupport(), "");
    // Only the address of this variable matters. It is registered under texture id 5000 and looked
    // up in the table by the same raw number.
    int32_t nativeTexture = 0;
    device->RegisterNativeTexture(TextureID{5000}, &nativeTexture, 0);
    EXPECT_EQ(GetNativeObjectTable().GetResource(5000), &nativeTexture);

    // Destroying the device frees the native-object pages: nothing registered survives it.
    DestroyGfxDevice();
    // The callback list is global, so an entry left behind would also run for devices that later
    // tests initialize.
    GetGlobalCallbacks().afterGfxDeviceCreated.Unregister(created);
    EXPECT_FALSE(IsGfxDevice());
    // The lookup has to cope with its page being gone and answer null, not just forget the value.
    EXPECT_EQ(GetNativeObjectTable().GetResource(5000), nullptr);
}

// Walks the null device through a failed and a successful recovery. The successful
// HandleInvalidState makes IsValidState true again without another SetValidState. Both attempts
// are logged, so a failed recovery counts among the six entries as well.
TEST(GfxDevice, NullDeviceRecordsCallsAndAnswersAsSet)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetPresentMode(), kPresentAfterDraw);
    device.SetPresentMode(kPresentBeforeUpdate);
    device.SetValidState(false);
    device.SetRecoverySucceeds(false);
    EXPECT_EQ(device.GetPresentMode(), kPresentBeforeUpdate);
    EXPECT_FALSE(device.IsValidState());
    EXPECT_FALSE(device.HandleInvalidState());
    device.SetRecoverySucceeds(true);
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_TRUE(device.IsValidState());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(device.GetCalls().size(), 6u);
    EXPECT_EQ(device.CountCalls("HandleInvalidState"), 2);
}

namespace
{
// Fills in just the fields that target and pass validation look at and leaves the rest at their
// defaults. Tests keep the result in a local and hand out its address, so that local must outlive
// the device's use of it.
RenderSurfaceBase MakeSurface(bool color, int32_t width, int32_t height, int32_t samples = 1)
{
    RenderSurfaceBase surface;
    surface.colorSurface = color;
    surface.width = width;
    surface.height = height;
    surface.samples = samples;
    return surface;
}

// The attachment refers to the surface without owning it. Clear colour and packed target stay at
// their defaults for the caller to set afterwards.
RenderPassSetup::Attachment MakeAttachment(RenderSurfaceBase* surface, int32_t load, int32_t store)
{
    RenderPassSetup::Attachment attachment;
    attachment.surface = surface;
    attachment.loadAction = load;
    attachment.storeAction = store;
    return attachment;
}

// The numbers are indices into the setup's attachment list, not surfaces. Depth is not named here:
// it comes from the setup's depthAttachment, and read-only depth is switched on afterwards where a
// test needs it.
RenderPassSetup::SubPass MakeSubPass(std::initializer_list<int32_t> colors)
{
    RenderPassSetup::SubPass subPass;
    for (int32_t index : colors)
        subPass.colors.push_back(index);
    return subPass;
}

// Compares the raw object representation, so field order, size and padding are checked along with
// the values. The size test comes first and keeps memcmp from reading past the shorter side:
// DepthStateDesc passes only if it is exactly the two bytes 1, 2.
template<typename T>
bool BytesEqual(const T& value, std::initializer_list<uint8_t> bytes)
{
    return bytes.size() == sizeof(T) && std::memcmp(&value, bytes.begin(), sizeof(T)) == 0;
}

}

// The depth, stencil and blend target descriptions are compared byte by byte, so inserting or
// reordering a field fails here even when every default value is kept. The raster description is
// compared by field.
TEST(GfxDevice, StateDescriptionsStartAtTheirDefaults)
{
    EXPECT_TRUE(BytesEqual(DepthStateDesc(), {1, 2}));
    EXPECT_TRUE(BytesEqual(StencilStateDesc(), {0, 255, 255, 0, 8, 0, 0, 0, 8, 0, 0, 0}));
    RasterStateDesc raster;
    EXPECT_EQ(raster.cullMode, 2);
    EXPECT_EQ(raster.depthBias, 0);
    EXPECT_EQ(raster.slopeScaledDepthBias, 0.0f);
    EXPECT_EQ(raster.depthClip, 1);
    BlendStateDesc blend;
    for (const BlendTargetDesc& target : blend.targets)
        EXPECT_TRUE(BytesEqual(target, {15, 1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(blend.separateTargets, 0);
    EXPECT_EQ(blend.alphaToMask, 0);
}

TEST(GfxDevice, ConstructionResetsTheBuiltinValues)
{
    GfxDeviceNull device;
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    // Vectors 8 to 15 start with x at 1 and the others are all zero. The index is streamed into
    // the message because a failure inside a loop would not tell which vector was wrong.
    for (int32_t i = 0; i < kBuiltinVectorCount; ++i)
        EXPECT_EQ(params.vectors[i], Vector4f((i >= 8 && i < 16) ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f)) << i;
    for (const BuiltinTextureRecord& texture : params.textures)
        EXPECT_EQ(std::memcmp(texture.words, BuiltinTextureRecord{{0, 0, 1, 0, 0, -1}}.words, sizeof(texture.words)), 0);
    // The start values are not reported as a change, although the constructor has just put them
    // there.
    EXPECT_FALSE(device.GetBuiltinParamsChanged());
    // In both getters -1 means none: no cube face is bound and no render pass is running. Later
    // tests rely on the same value to show that a refused call left the device alone.
    EXPECT_EQ(device.GetActiveCubeFace(), -1);
    EXPECT_EQ(device.GetCurrentSubPass(), -1);
}

// Checks the conversion row by row on copies of one projection. The second argument of
// CalculateDeviceProjectionMatrix selects the OpenGL depth range and the third asks for the y
// flip.
TEST(GfxDevice, DeviceProjectionMapsDepthForTheDepthBuffer)
{
    ScopedCaps caps;
    GfxDeviceNull device;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    // A perspective matrix has a zero here, and a zero would match whatever scale was applied. The
    // extra value makes column 0 of the depth row count.
    projection.Get(2, 0) = 0.25f;

    for (bool reversed : {false, true})
    {
        // The same device serves both passes, so the conversion must read this cap at each call
        // and not remember it from construction.
        GetGraphicsCaps().usesReversedDepth = reversed;
        const float scale = reversed ? -0.5f : 0.5f;
        Matrix4x4f converted = projection;
        device.CalculateDeviceProjectionMatrix(converted, false, true);
        for (int32_t column = 0; column < 4; ++column)
        {
            // The new depth row is z' = ±0.5z + 0.5w. Without reversal z = -w becomes 0 and z = w
            // becomes w, which is 0 to 1 after the divide; with the negative scale the ends swap,
            // so the near plane lands on 1.
            EXPECT_FLOAT_EQ(converted.Get(2, column), scale * projection.Get(2, column) + 0.5f * projection.Get(3, column));
            EXPECT_FLOAT_EQ(converted.Get(1, column), -projection.Get(1, column));
            EXPECT_FLOAT_EQ(converted.Get(0, column), projection.Get(0, column));
        }

        // OpenGL depth range keeps clip space, negating z only for reversed depth.
        converted = projection;
        // The flip is requested here too, yet the y row is expected unchanged: with the OpenGL
        // depth range the third argument has no effect on it.
        device.CalculateDeviceProjectionMatrix(converted, true, true);
        for (int32_t column = 0; column < 4; ++column)
        {
            EXPECT_FLOAT_EQ(converted.Get(2, column), reversed ? -projection.Get(2, column) : projection.Get(2, column));
            EXPECT_FLOAT_EQ(converted.Get(1, column), projection.Get(1, column));
        }
    }
}

// Follows one matrix chain from setters to derived values. Setting projection or view updates the
// view-projection and inverse view at once, while the world-view product is worked out when asked
// for.
TEST(GfxDevice, MatricesFollowTheirSettersAndWorldViewIsLazy)
{
    GfxDeviceNull device;
    Matrix4x4f view, world, projection;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    world.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);

    device.SetProjectionMatrix(projection);
    EXPECT_TRUE(device.GetProjectionMatrix().ApproxEqual(projection, 0.0f));
    // The change flags accumulate: the projection contributes 2 and the view adds 1, which gives
    // the 3 below.
    EXPECT_EQ(device.GetTransformChanged(), 2u);
    device.SetViewMatrix(view);
    EXPECT_EQ(device.GetTransformChanged(), 3u);
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    Matrix4x4f expected;
    // Multiplies the projection stored in the built-in values, not the one passed in, so the check
    // holds whatever conventions the device converted it to.
    MultiplyMatrices4x4(params.matrices[kBuiltinMatrixProjection], view, &expected);
    EXPECT_TRUE(params.matrices[kBuiltinMatrixViewProjection].ApproxEqual(expected, 1e-6f));
    Matrix4x4f identity;
    identity.SetIdentity();
    // The inverse is checked by multiplying it back with the view and expecting identity, which
    // needs no second inversion routine to compare with.
    MultiplyMatrices4x4(params.matrices[kBuiltinMatrixInverseView], view, &expected);
    EXPECT_TRUE(expected.ApproxEqual(identity, 1e-6f));

    device.SetWorldMatrix(world);
    // The order matters: view times world keeps the translation (1, 2, 3), while world times view
    // would scale it to (2, 4, 6).
    MultiplyMatrices4x4(view, world, &expected);
    EXPECT_TRUE(device.GetWorldViewMatrix().ApproxEqual(expected, 1e-6f));
    // The view resets the world to identity.
    device.SetViewMatrix(view);
    // Had the world matrix survived the new view, its scale of 2 would still show up in this
    // product.
    EXPECT_TRUE(device.GetWorldViewMatrix().ApproxEqual(view, 1e-6f));
}

// Setting the flag a second time must do nothing. If each call negated the y row, two calls would
// cancel out and the comparisons with the first matrix would fail.
TEST(GfxDevice, InvertingTheProjectionFlipsYOnceAndSetsTheParameterSign)
{
    GfxDeviceNull device;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    device.SetProjectionMatrix(projection);
    // Copied by value, so the flips that follow cannot change what they are compared with.
    const Matrix4x4f before = device.GetDeviceProjectionMatrix();

    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& after = device.GetDeviceProjectionMatrix();
    EXPECT_EQ(after.Get(1, 1), -before.Get(1, 1));
    EXPECT_EQ(after.Get(1, 3), -before.Get(1, 3));
    EXPECT_EQ(after.Get(0, 0), before.Get(0, 0));
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVectorProjectionParams].x, -1.0f);
    device.SetInvertProjectionMatrix(false);
    // A tolerance of zero is fair because negating a float twice gives back exactly the same
    // value.
    EXPECT_TRUE(device.GetDeviceProjectionMatrix().ApproxEqual(before, 0.0f));
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVectorProjectionParams].x, 1.0f);
}

// Sets a view, a depth bias and the inverted projection on one device and expects to read all
// three from another after CopyStateFrom.
TEST(GfxDevice, SaveRestoreAndCopyStateCarryTheCommonState)
{
    GfxDeviceNull source, target;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 5.0f, 0.0f));
    source.SetViewMatrix(view);
    source.SetGlobalDepthBias(1.5f, 2.5f);
    source.SetInvertProjectionMatrix(true);
    target.CopyStateFrom(source);
    float bias = 0.0f, slope = 0.0f;
    target.GetGlobalDepthBias(&bias, &slope);
    EXPECT_EQ(bias, 1.5f);
    EXPECT_EQ(slope, 2.5f);
    EXPECT_TRUE(target.GetInvertProjectionMatrix());
    EXPECT_TRUE(target.GetViewMatrix().ApproxEqual(view, 0.0f));

    GfxDeviceState before;
    target.SaveState(before);
    // Copies the device's state onto itself. The source and the destination are then the same
    // memory, and the saved states before and after must still agree.
    target.CopyStateFrom(target);
    GfxDeviceState after;
    target.SaveState(after);
    // One comparison of the whole block covers every built-in value, so a newly added one is
    // covered without touching the test.
    EXPECT_EQ(std::memcmp(&before.builtinParams, &after.builtinParams, sizeof(before.builtinParams)), 0);
}

// Each bad setup is logged and then dropped as a whole: nothing is bound and the active cube face
// keeps its old value. The good setup at the end goes to the same device, which shows that the
// refusals did not leave it stuck.
TEST(GfxDevice, RenderTargetSetupsWithWrongSurfacesAreRefused)
{
    GfxDeviceNull device;
    RenderSurfaceBase color = MakeSurface(true, 64, 64);
    RenderSurfaceBase depth = MakeSurface(false, 64, 64);
    struct Case
    {
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
        int32_t colorCount;
        const char* error;
    };
    const Case cases[] = {
        {&depth, nullptr, 1, "SetRenderTargets: Cannot set a depth surface as a color render target"},
        {&color, &color, 1, "SetRenderTargets: Cannot set a color surface as a depth render target"},
        {&color, &depth, 9, "SetRenderTargets: Invalid color render target count 9"},
        {&color, &depth, -1, "SetRenderTargets: Invalid color render target count -1"},
    };
    for (const Case& testCase : cases)
    {
        GfxRenderTargetSetup setup;
        // Fills every slot of the array, so counts of 9 and -1 are refused for the count itself
        // and not because some slot was null.
        for (RenderSurfaceBase*& slot : setup.color)
            slot = testCase.color;
        setup.depth = testCase.depth;
        setup.colorCount = testCase.colorCount;
        // A face other than the initial -1, so that a device which stored the setup's details
        // before checking it would be caught.
        setup.cubeFace = 3;
        ConsoleCapture console;
        device.SetRenderTargets(setup);
        EXPECT_TRUE(console.Contains(testCase.error)) << testCase.error;
        EXPECT_TRUE(device.GetBoundRenderTargets().empty());
        EXPECT_EQ(device.GetActiveCubeFace(), -1);
    }

    GfxRenderTargetSetup setup;
    setup.color[0] = &color;
    setup.depth = &depth;
    setup.colorCount = 1;
    setup.cubeFace = 2;
    setup.mipLevel = 1;
    device.SetRenderTargets(setup);
    ASSERT_EQ(device.GetBoundRenderTargets().size(), 1u);
    EXPECT_EQ(device.GetActiveCubeFace(), 2);
    EXPECT_EQ(device.GetActiveMipLevel(), 1);
}

// Runs one setup per table row through BeginRenderPass and looks for the expected message.
// Attachments all get the same load and store actions, so only the surfaces, the indices and the
// depth attachment decide the outcome.
TEST(GfxDevice, RenderPassValidationRefusesBadSetups)
{
    RenderSurfaceBase color = MakeSurface(true, 64, 32);
    RenderSurfaceBase other = MakeSurface(true, 32, 32);
    RenderSurfaceBase multisampled = MakeSurface(true, 64, 32, 4);
    RenderSurfaceBase depth = MakeSurface(false, 64, 32);
    // Zero width marks a surface as empty. Its height of 7 and 8 samples match no other
    // attachment, yet the last row using it is accepted, so empty surfaces are left out of the
    // size and sample comparisons.
    RenderSurfaceBase empty = MakeSurface(true, 0, 7, 8);
    struct Case
    {
        std::vector<RenderSurfaceBase*> surfaces;
        std::vector<std::vector<int32_t>> subPasses;
        int32_t depthAttachment;
        const char* error;   // null: accepted
    };
    // A depth attachment of -1 means none. The null surface is refused although no subpass uses
    // it, and the index 3 in a setup with one attachment gets the depth-surface message. The row
    // with nine indices repeats attachment 0, since the limit counts entries and not distinct
    // surfaces.
    const Case cases[] = {
        {{}, {{}}, -1, "BeginRenderPass: No attachments specified"},
        {{&color}, {}, -1, "BeginRenderPass: No subpasses specified"},
        {{&color, nullptr}, {{0}}, -1, "BeginRenderPass: Attachment surface == NULL"},
        {{&color, &other}, {{0, 1}}, -1, "BeginRenderPass: Attachment resolutions must match: (64x32) vs (32x32) in attachment 1"},
        {{&color, &multisampled}, {{0, 1}}, -1, "BeginRenderPass: Attachment AA sample counts must match"},
        {{&color, &color}, {{0}}, 1, "BeginRenderPass: Cannot use color surface as depth attachment"},
        {{&color, &depth}, {{0, 1}}, 1, "BeginRenderPass: Cannot use depth surface as color attachment"},
        {{&color}, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}, -1, "BeginRenderPass: Too many color attachments in subpass 0 (9, at most 8)"},
        {{&color}, {{3}}, -1, "BeginRenderPass: Cannot use depth surface as color attachment"},
        {{&color, &empty, &depth}, {{0, 1}}, 2, nullptr},
    };
    for (const Case& testCase : cases)
    {
        // A fresh device for each row, so a pass wrongly left open by one row cannot influence the
        // next.
        GfxDeviceNull device;
        RenderPassSetup setup;
        for (RenderSurfaceBase* surface : testCase.surfaces)
            setup.attachments.push_back(MakeAttachment(surface, kGfxLoadActionLoad, kGfxStoreActionStore));
        for (const std::vector<int32_t>& colors : testCase.subPasses)
        {
            RenderPassSetup::SubPass subPass;
            for (int32_t index : colors)
                subPass.colors.push_back(index);
            setup.subPasses.push_back(subPass);
        }
        setup.depthAttachment = testCase.depthAttachment;
        ConsoleCapture console;
        device.BeginRenderPass(setup);
        if (testCase.error != nullptr)
        {
            EXPECT_TRUE(console.Contains(testCase.error)) << testCase.error << "\n" << console.Text();
            EXPECT_EQ(device.GetCurrentSubPass(), -1);
            EXPECT_TRUE(device.GetBoundRenderTargets().empty());
        }
        else
        {
            // An accepted setup has to be silent as well as bound. The pass is then ended so that
            // the device does not go away in the middle of it.
            EXPECT_EQ(console.Text(), "");
            EXPECT_EQ(device.GetCurrentSubPass(), 0);
            device.EndRenderPass();
        }
    }
}

// Uses one colour and one depth attachment in two subpasses, so the attachment's own actions have
// to be split up: the load action belongs to the first use and the store action to the last.
TEST(GfxDevice, RenderPassDerivesLoadAndStoreActionsPerSubPass)
{
    GfxDeviceNull device;
    RenderSurfaceBase color = MakeSurface(true, 16, 16);
    RenderSurfaceBase depth = MakeSurface(false, 16, 16);
    RenderPassSetup setup;
    setup.attachments.push_back(MakeAttachment(&color, kGfxLoadActionClear, kGfxStoreActionStore));
    setup.attachments.push_back(MakeAttachment(&depth, kGfxLoadActionClear, kGfxStoreActionDontCare));
    setup.attachments[0].clearColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    // The word packs three numbers: the cube face from bit 28 up, the mip level from bit 20 up and
    // the depth slice in the low bits. The bound setup is expected to unpack them as 2, 3 and 5.
    setup.attachments[0].packedTarget = (2u << 28) | (3u << 20) | 5u;
    setup.subPasses.push_back(MakeSubPass({0}));
    setup.subPasses.push_back(MakeSubPass({0}));
    setup.subPasses[1].readOnlyDepth = true;
    setup.depthAttachment = 1;

    device.BeginRenderPass(setup);
    ASSERT_EQ(device.GetSubPassActions().size(), 2u);
    const GfxDevice::SubPassActions& first = device.GetSubPassActions()[0];
    const GfxDevice::SubPassActions& second = device.GetSubPassActions()[1];
    EXPECT_EQ(first.colorLoad[0], kGfxLoadActionClear);
    // Subpass 0 already cleared this attachment. Clearing again would wipe what it drew, so the
    // second use loads.
    EXPECT_EQ(second.colorLoad[0], kGfxLoadActionLoad);
    // The attachment says its depth may be dropped, but subpass 1 still reads it. The first
    // subpass therefore stores it and the attachment's own action applies to the last one.
    EXPECT_EQ(first.depthStore, kGfxStoreActionStore);
    EXPECT_EQ(second.depthStore, kGfxStoreActionDontCare);

    // Subpass 0 is bound and cleared at once, the next one loads what it left.
    ASSERT_EQ(device.GetBoundRenderTargets().size(), 1u);
    const GfxRenderTargetSetup& bound = device.GetBoundRenderTargets()[0];
    EXPECT_EQ(bound.flags, uint32_t(GfxRenderTargetSetup::kFlagSubPass));
    EXPECT_EQ(bound.cubeFace, 2);
    EXPECT_EQ(bound.mipLevel, 3);
    EXPECT_EQ(bound.depthSlice, 5);
    EXPECT_EQ(bound.depth, &depth);
    // The clear takes its colour from attachment 0. The same count is checked again after
    // NextSubPass and must still be 1, since the second subpass loads.
    EXPECT_EQ(device.CountCalls("Clear 7 (0.25, 0.5, 0.75, 1) 0 0"), 1);

    device.NextSubPass();
    ASSERT_EQ(device.GetBoundRenderTargets().size(), 2u);
    const GfxRenderTargetSetup& next = device.GetBoundRenderTargets()[1];
    EXPECT_EQ(next.flags, uint32_t(GfxRenderTargetSetup::kFlagSubPass | GfxRenderTargetSetup::kFlagReadOnlyDepth));
    EXPECT_EQ(next.colorLoadAction[0], kGfxLoadActionLoad);
    EXPECT_EQ(next.depthStoreAction, kGfxStoreActionDontCare);
    EXPECT_EQ(device.CountCalls("Clear 7 (0.25, 0.5, 0.75, 1) 0 0"), 1);

    ConsoleCapture console;
    // The index already stands at subpass 1 of two, so there is nothing to advance to and the call
    // logs an error.
    device.NextSubPass();
    EXPECT_TRUE(console.Contains("NextSubPass: Already at the last subpass"));
    device.EndRenderPass();
    EXPECT_EQ(device.GetCurrentSubPass(), -1);
    // This end and the step after it come outside any pass, and each logs its own message. One
    // capture covers all three errors, so they are checked together below.
    device.EndRenderPass();
    device.NextSubPass();
    EXPECT_TRUE(console.Contains("EndRenderPass: Not inside a renderpass"));
    EXPECT_TRUE(console.Contains("NextSubPass: Not inside a renderpass"));
}

// Three attachments ask for a resolve and one gets it. The others are a multisampled surface with
// no resolve target and a surface that has one sample when the pass ends; both are reported
// without stopping the valid resolve.
TEST(GfxDevice, EndingARenderPassResolvesOnlyAntialiasedSurfacesWithTargets)
{
    GfxDeviceNull device;
    RenderSurfaceBase resolved = MakeSurface(true, 16, 16);
    RenderSurfaceBase good = MakeSurface(true, 16, 16, 4);
    good.resolveSurface = &resolved;
    RenderSurfaceBase noTarget = MakeSurface(true, 16, 16, 4);
    RenderSurfaceBase single = MakeSurface(true, 16, 16, 1);
    single.resolveSurface = &resolved;
    RenderPassSetup setup;
    setup.attachments.push_back(MakeAttachment(&good, kGfxLoadActionDontCare, kGfxStoreActionResolve));
    setup.attachments.push_back(MakeAttachment(&noTarget, kGfxLoadActionDontCare, kGfxStoreActionStoreAndResolve));
    setup.attachments[1].surface->samples = 4;
    setup.attachments.push_back(MakeAttachment(&single, kGfxLoadActionDontCare, kGfxStoreActionResolve));
    // BeginRenderPass refuses attachments whose sample counts differ, so this surface poses as
    // multisampled until the pass has started.
    single.samples = 4;
    setup.subPasses.push_back(MakeSubPass({0, 1, 2}));
    device.BeginRenderPass(setup);
    // Resolving happens at the end of the pass, so the subpass has to store the samples even
    // though the attachment only asks for a resolve.
    EXPECT_EQ(device.GetSubPassActions()[0].colorStore[0], kGfxStoreActionStore);
    // Back to one sample before the end: the resolve looks at the surface as it is then, not as it
    // was when the pass began.
    single.samples = 1;

    ConsoleCapture console;
    device.EndRenderPass();
    EXPECT_EQ(device.CountCalls("ResolveColorSurface"), 1);
    EXPECT_TRUE(console.Contains("Error: Attempting to resolve render surface with no resolve target specified."));
    EXPECT_TRUE(console.Contains("Error: Attempting to resolve a render surface that isn't antialiased."));
}

// Checks the pool on its own, without a device, so the exact ids can be predicted.
TEST(GfxDevice, TextureIDsStartAtElevenAndLowIDsAreNeverFreed)
{
    TextureIDPool pool;
    const TextureID first = pool.Create();
    EXPECT_EQ(first.m_ID, 11u);
    EXPECT_EQ(pool.Create().m_ID, 12u);

    ConsoleCapture console;
    // Id 0 is ignored without a message, whereas 5, below the first id the pool hands out, is
    // reported as foreign.
    pool.Free(TextureID{0});
    EXPECT_EQ(console.Text(), "");
    pool.Free(TextureID{5});
    EXPECT_TRUE(console.Contains("FreeTextureID: texture id 5 was not created by the texture id pool"));
    // The refused id did not enter the pool: new ids stay at or above eleven and distinct.
    const TextureID third = pool.Create();
    // The next unused number is 13. Had the refused 5 been accepted, it would have been handed out
    // here instead.
    EXPECT_EQ(third.m_ID, 13u);
    pool.Free(first);
    // A freed id is reused before a new number is taken.
    EXPECT_EQ(pool.Create().m_ID, 11u);
}

TEST(GfxDevice, RegisteredTextureIDsAreFreedWithTheDevice)
{
    // Kept outside the inner scope because it is compared after the device that made it is gone.
    TextureID id;
    {
        GfxDeviceNull device;
        id = device.CreateTextureIDAndRegister();
        EXPECT_GE(id.m_ID, 11u);
    }
    GfxDeviceNull device;
    const TextureID again = device.CreateTextureID();
    // The second device receives the id that the first one's destruction gave back, so ids are
    // shared between devices and do not belong to the instance that asked for them.
    EXPECT_EQ(again, id);
    // Made without registering, so no device will free it. Without this line the id would stay
    // taken for the rest of the run.
    device.FreeTextureID(again);
}

TEST(GfxDevice, ARegisteredTextureIDFreedEarlyIsNotFreedAgainWithTheDevice)
{
    {
        // An owner that gives its id back before the device goes, then takes a new one it keeps.
        GfxDeviceNull device;
        // The early free has to remove the registration too. The id returned here goes back to the
        // pool while the device is still alive.
        device.FreeTextureID(device.CreateTextureIDAndRegister());
        EXPECT_GE(device.CreateTextureIDAndRegister().m_ID, 11u);
    }
    GfxDeviceNull device;
    // If the first device had freed the same id twice, the pool would hold it twice and these two
    // calls would return equal ids.
    const TextureID first = device.CreateTextureID();
    const TextureID second = device.CreateTextureID();
    EXPECT_NE(first, second);
    device.FreeTextureID(first);
    device.FreeTextureID(second);
}

// The device keeps one 16-bit and one 32-bit quad index buffer and picks by quad count. The first
// covers all counts up to 16384 and is made at full size; the second grows when a request exceeds
// it.
TEST(GfxDevice, QuadIndexBuffersAreSharedAndGrownOnDemand)
{
    ScopedCaps caps;
    GetGraphicsCaps().SetSupports32BitIndices(true);
    GfxDeviceNull device;

    GfxBuffer* small = device.GetQuadIndexBuffer(1);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(device.GetQuadIndexBuffer(kMaxQuads16BitIndices), small);
    // 16384 quads of 6 two-byte indices take 196608 bytes, even though the first request was for a
    // single quad.
    EXPECT_EQ(small->desc.size, 196608u);
    EXPECT_EQ(small->desc.stride, 2u);
    const uint16_t* indices16 = reinterpret_cast<const uint16_t*>(GfxDeviceNull::GetBufferData(small));
    // Each quad is the triangles 0-1-2 and 0-2-3 of its four vertices. The last quad tested,
    // 16383, uses vertices 65532 to 65535 and so reaches the largest index 16 bits can hold.
    for (uint32_t q : {0u, 1u, 16383u})
    {
        const uint16_t expected[6] = {uint16_t(4 * q), uint16_t(4 * q + 1), uint16_t(4 * q + 2), uint16_t(4 * q), uint16_t(4 * q + 2), uint16_t(4 * q + 3)};
        EXPECT_EQ(std::memcmp(indices16 + 6 * q, expected, sizeof(expected)), 0) << q;
    }

    // One quad more needs vertex 65539, which no longer fits in 16 bits, so this request moves to
    // four-byte indices at 24 bytes per quad.
    GfxBuffer* wide = device.GetQuadIndexBuffer(16385);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->desc.stride, 4u);
    EXPECT_EQ(wide->desc.size, 16385u * 24u);
    // A small request goes back to the 16-bit buffer even though the wide one would also hold it.
    EXPECT_EQ(device.GetQuadIndexBuffer(16000), small);
    EXPECT_EQ(device.GetQuadIndexBuffer(16385), wide);
    EXPECT_EQ(device.GetLiveBufferCount(), 2);
    // Growing replaces the wide buffer: the old one is deleted and the count of live buffers stays
    // at two. The pointer in wide must not be used after this call.
    GfxBuffer* wider = device.GetQuadIndexBuffer(16390);
    EXPECT_EQ(wider->desc.size, 16390u * 24u);
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), 1);
    EXPECT_EQ(device.GetLiveBufferCount(), 2);
    const uint32_t* indices32 = reinterpret_cast<const uint32_t*>(GfxDeviceNull::GetBufferData(wider));
    // The last index of the last quad, 4 * 16389 + 3 = 65559. It shows that the new buffer was
    // filled to its end and that the values were not cut to 16 bits.
    EXPECT_EQ(indices32[6 * 16389 + 5], 4u * 16389u + 3u);

    GetGraphicsCaps().SetSupports32BitIndices(false);
    // Without 32-bit indices a count above 16384 gives null, which callers have to handle, while
    // the 16-bit range still works.
    GfxDeviceNull narrow;
    EXPECT_EQ(narrow.GetQuadIndexBuffer(16385), nullptr);
    EXPECT_NE(narrow.GetQuadIndexBuffer(16384), nullptr);
}

namespace
{
// Runs work(i) on `count` threads that all start once every one of them is up.
template<class Work>
void RunOnThreadsAtOnce(int count, const Work& work)
{
    // Acts as a starting gate: each thread adds one and then waits until the count is full, so the
    // calls to work overlap as closely as possible.
    std::atomic<int> ready = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
    {
        // The index is captured by value because the loop changes it while threads are starting.
        // All else is captured by reference, which holds because the threads are joined before
        // this function returns.
        threads.emplace_back([&, i]() {
            ready.fetch_add(1);
            // Yielding lets the remaining threads start when there are fewer cores than threads; a
            // bare spin could hold them up.
            while (ready.load() < count)
                std::this_thread::yield();
            work(i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}
}

TEST(GfxDevice, RacingFirstDynamicVBOCallsGetOneObject)
{
    GfxDeviceNull device;
    constexpr int kThreads = 4;
    DynamicVBO* seen[kThreads] = {};
    // Each thread writes its own array slot, so the test adds no race of its own to the one it
    // examines.
    RunOnThreadsAtOnce(kThreads, [&](int i) { seen[i] = device.GetDynamicVBO(); });
    for (DynamicVBO* vbo : seen)
        EXPECT_EQ(vbo, seen[0]);
    EXPECT_NE(seen[0], nullptr);
    // Equal pointers alone would not show a second object that was created and then dropped; the
    // call log does.
    EXPECT_EQ(device.CountCalls("CreateDynamicVBO"), 1);
}

// A threaded device makes and deletes buffers on the calling thread while its render thread
// drives the rest: the null device logs and counts calls from both.
TEST(GfxDevice, NullDeviceLogsAndCountsBuffersMadeOnTwoThreadsAtOnce)
{
    GfxDeviceNull device(true);
    constexpr int kThreads = 2;
    constexpr int kBuffersEach = 2000;
    // One list per thread, so keeping a buffer needs no lock. After the join the main thread reads
    // them alone.
    std::vector<GfxBuffer*> kept[kThreads];
    RunOnThreadsAtOnce(kThreads, [&](int i) {
        GfxBufferDesc desc;
        desc.size = 16;
        // Even rounds delete their buffer and odd rounds keep it. Two threads of 2000 rounds give
        // 4000 creations, 2000 deletions and 2000 live buffers, and a lost update in the log or
        // the live count would show as a smaller number.
        for (int b = 0; b < kBuffersEach; ++b)
        {
            GfxBuffer* buffer = device.CreateBuffer(desc);
            if (b % 2 == 0)
                device.DeleteBuffer(buffer);
            else
                kept[i].push_back(buffer);
        }
    });
    EXPECT_EQ(device.CountCalls("CreateBuffer 0 16 0"), kThreads * kBuffersEach);
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), kThreads * kBuffersEach / 2);
    EXPECT_EQ(device.GetLiveBufferCount(), kThreads * kBuffersEach / 2);
    // The kept buffers belong to the test, so it returns them while the device still exists.
    for (const std::vector<GfxBuffer*>& buffers : kept)
        for (GfxBuffer* buffer : buffers)
            device.DeleteBuffer(buffer);
}

namespace
{
// A threadable device with nothing behind it, to reach the threadable base's refusals.
class ThreadableTestDevice : public GfxThreadableDevice
{
public:
    // The overrides below do as little as their signatures permit: creators return null, uploads
    // and setters do nothing, and queries answer false, zero or an empty rectangle. Whatever a
    // test sees therefore comes from the base class. A new pure virtual in the base needs an entry
    // here before this class can be instantiated.
    void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override {}
    const DeviceBlendState* CreateBlendState(const BlendStateDesc&) override { return nullptr; }
    const DeviceDepthState* CreateDepthState(const DepthStateDesc&) override { return nullptr; }
    const DeviceStencilState* CreateStencilState(const StencilStateDesc&) override { return nullptr; }
    const DeviceRasterState* CreateRasterState(const RasterStateDesc&) override { return nullptr; }
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int32_t) override {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserWindingFlip(bool) override {}
    void SetCullModeOverride(int32_t) override {}
    void SetWireframe(bool) override {}
    bool GetWireframe() override { return false; }
    void SetTransformWindingFlip(bool) override {}
    void SetViewport(const RectInt&) override {}
    RectInt GetViewport() override { return RectInt(); }
    void SetScissorRect(const RectInt&) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() override { return false; }
    RectInt GetScissorRect() override { return RectInt(); }
    void SetTextures(int32_t, int32_t, const GfxTextureParam*) override {}
    void SetTextureParams(TextureID, const GfxTextureSamplingParams&) override {}
    void SetShaderPropertiesCopied(const ShaderPropertySheet&) override {}
    bool IsShaderActive(int32_t) override { return false; }
    GfxBuffer* CreateBuffer(const GfxBufferDesc&) override { return nullptr; }
    void InitializeBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void* BeginBufferWrite(GfxBuffer*, size_t, size_t) override { return nullptr; }
    void EndBufferWrite(GfxBuffer*, size_t) override {}
    void DeleteBuffer(GfxBuffer*) override {}
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardContents(RenderSurfaceBase*&) override {}
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t) override { return nullptr; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return nullptr; }
    int32_t GetActiveRenderTargetCount() override { return 0; }
    // This device adds no fields of its own, so its surfaces need no more room than the base
    // record.
    int32_t GetRenderSurfaceRecordSize(bool) override { return static_cast<int32_t>(sizeof(RenderSurfaceBase)); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return false; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return false; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override {}
    void UploadTexture2D(TextureID, int32_t, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void UploadTextureCube(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void UploadTexture3D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    // One of the few answers that is not neutral: the device claims to be ready for a frame.
    bool IsReadyForFrame() override { return true; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void PresentFrame() override {}
    void FinishRendering() override {}
    bool ReadScreenPixels(int32_t, int32_t, int32_t, int32_t, uint8_t*) override { return false; }
    bool ReadPixels(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t) override {}
    void BeforeDrawCall() override {}
    DynamicVBO* CreateDynamicVBO() override { return nullptr; }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup&) override {}
};
}

TEST(GfxDevice, ThreadableDeviceRefusesMainThreadShaders)
{
    ThreadableTestDevice device;
    EXPECT_TRUE(device.IsThreadable());
    GpuProgram* programs[kShaderStageCount] = {};
    ConsoleCapture console;
    device.SetShadersMainThread(programs, nullptr, nullptr);
    EXPECT_TRUE(console.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    // CreateDynamicVBO and CreateBuffer return null in this device. Both getters create on demand
    // and have to pass that failure on instead of using the missing object.
    EXPECT_EQ(device.GetDynamicVBO(), nullptr);
    EXPECT_EQ(device.GetQuadIndexBuffer(4), nullptr);
}

// Kinds 0 and 1 each have a buffer that holds one vertex repeated. Room is rounded up to a power
// of two, and a larger request replaces the buffer.
TEST(GfxDevice, DefaultVertexBuffersGrowToPowersOfTwo)
{
    ScopedCaps caps;
    GetGraphicsCaps().defaultVertexBuffersFixed = false;
    GfxDeviceNull device;
    GfxBuffer* normals = device.GetDefaultVertexBuffer(1, 0);
    ASSERT_NE(normals, nullptr);
    // Asking for 0 vertices still gives room for one: seven floats, or 28 bytes.
    EXPECT_EQ(normals->desc.size, 28u);
    const float* values = reinterpret_cast<const float*>(GfxDeviceNull::GetBufferData(normals));
    const float expected[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
    EXPECT_EQ(std::memcmp(values, expected, sizeof(expected)), 0);

    GfxBuffer* other = device.GetDefaultVertexBuffer(0, 5);
    ASSERT_NE(other, nullptr);
    // Five vertices round up to eight of 16 bytes, 128 bytes in all. The pattern is then checked
    // in the eighth vertex, at byte 112, so the spare room must be filled as well.
    EXPECT_EQ(other->desc.size, 8u * 16u);
    const uint8_t* bytes = GfxDeviceNull::GetBufferData(other);
    const uint8_t pattern[16] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes + 7 * 16, pattern, sizeof(pattern)), 0);
    // Eight vertices still fit, so the buffer is reused. Nine do not, which deletes the old buffer
    // and leaves the pointer in other dangling.
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 8), other);
    EXPECT_NE(device.GetDefaultVertexBuffer(0, 9), nullptr);
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), 1);
    // There is no default buffer of kind 2, and the answer is null instead of an error.
    EXPECT_EQ(device.GetDefaultVertexBuffer(2, 1), nullptr);

    // Fixed buffers are handed out as they are.
    GetGraphicsCaps().defaultVertexBuffersFixed = true;
    // A thousand vertices would need far more than 28 bytes, yet the existing buffer comes back.
    // The cap is read at each call, since the buffer was made while it was off.
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 1000), normals);
}

// Flipping mirrors the rectangle within the surface height: y becomes height - (y + rect height).
// A surface that is neither top-down nor the back buffer leaves the rectangle as it was.
TEST(GfxDevice, RectsFlipOnlyForTopDownSurfaces)
{
    RenderSurfaceBase surface = MakeSurface(true, 100, 100);
    RectInt rect(0, 10, 50, 30);
    FlipRectForRenderSurface(&surface, rect);
    EXPECT_EQ(rect.y, 10);
    EXPECT_EQ(rect.height, 30);
    surface.flags = kSurfaceTopDown;
    FlipRectForRenderSurface(&surface, rect);
    // 100 - (10 + 30) = 60, with the height kept.
    EXPECT_EQ(rect.y, 60);
    EXPECT_EQ(rect.height, 30);
    // The flag is cleared first, so it is being the back buffer alone that causes the next flip.
    surface.flags = 0;
    surface.backBuffer = true;
    // This rectangle reaches 20 rows past the surface. The flip gives 100 - (90 + 30) = -20, which
    // is clipped to 0 and takes the 20 rows off the height, leaving 10.
    RectInt outside(0, 90, 50, 30);
    FlipRectForRenderSurface(&surface, outside);
    EXPECT_EQ(outside.y, 0);
    EXPECT_EQ(outside.height, 10);
}

namespace
{
// Slot 0 belongs to the callback with an event id alone, slot 1 to the one that also gets data.
int32_t s_PluginEvents[2];
void RecordPluginEvent(int32_t eventId) { s_PluginEvents[0] = eventId; }
// Adds 100 when data arrived, so a single number tells both which event came in and whether the
// pointer was passed on.
void RecordPluginEventAndData(int32_t eventId, void* data) { s_PluginEvents[1] = eventId + (data != nullptr ? 100 : 0); }
}

// Lists what a device answers when its platform overrides nothing. Callers depend on these values,
// such as one render job however much work is offered and null for missing native objects.
TEST(GfxDevice, NeutralBaseOperationsAnswerNotSupported)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetDeviceLevel(), 0);
    EXPECT_EQ(device.GetRenderJobCount(5000), 1);
    EXPECT_EQ(device.GetMinRenderJobSize(), 128);
    EXPECT_EQ(device.AllocGPUSkinPoseBuffer(), nullptr);
    EXPECT_EQ(device.CreateGPUSkinPoseBuffer(), nullptr);
    EXPECT_EQ(device.GetNativeGfxDevicePointer(), nullptr);
    EXPECT_EQ(device.GetNativeTexturePointer(TextureID{12}), nullptr);
    EXPECT_EQ(device.AllocRenderSurfaceWrapper(), nullptr);
    // The result packs two 32-bit halves, each of them 1 here.
    EXPECT_EQ(device.AllocateTextureStorage(TextureID{12}, 4, 4, 8, 0), (uint64_t(1) << 32) | 1u);
    EXPECT_EQ(device.InsertCPUFence(), 0u);
    EXPECT_EQ(device.GetNextCPUFence(), 0u);
    EXPECT_EQ(device.ReservedOperationE(), 0);
    EXPECT_EQ(device.ReservedOperationI(), 0);
    EXPECT_EQ(device.GetFrameRateHint(), 0);
    EXPECT_FALSE(device.HasRandomWriteTargets());
    EXPECT_FALSE(device.NeedsFrameSync());
    EXPECT_TRUE(device.IsPresentSupported());
    EXPECT_TRUE(device.IsFramePresented());
    EXPECT_TRUE(device.IsDepthResolveSupported(0));

    RenderSurfaceBase real = MakeSurface(true, 4, 4);
    RenderSurfaceBase* wrapper = nullptr;
    // The default wrapper is the real surface itself, not a copy. Freeing it may therefore clear
    // the handle but must not release the surface, which in this test lives on the stack.
    device.InitRenderSurfaceWrapper(wrapper, &real, 0);
    EXPECT_EQ(wrapper, &real);
    device.FreeRenderSurfaceWrapper(wrapper);
    EXPECT_EQ(wrapper, nullptr);

    const uint32_t first = device.CreateComputeBufferID();
    EXPECT_GE(first, 1u);
    // Only the order is checked, not the distance between the two ids.
    EXPECT_GT(device.CreateComputeBufferID(), first);
}

// The index size is taken from the buffer's stride, with two bytes as the fallback when there is
// no buffer.
TEST(GfxDevice, DrawsWithoutAnIndexBufferUseTwoByteIndices)
{
    DrawRecordingDevice device;
    const DrawBuffersRange ranges[3];
    device.DrawBuffersWithIndexStride(nullptr, nullptr, 0, ranges, 1, nullptr);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].indexSize, 2);
    EXPECT_TRUE(device.draws[0].indices.empty());
    GfxBufferDesc wide;
    wide.target = GfxBufferDesc::kTargetIndex;
    wide.stride = 4;
    // 24 bytes at a stride of 4 make the six indices expected below. All three ranges must reach
    // the device in a single draw.
    wide.size = 24;
    GfxBuffer* buffer = device.CreateBuffer(wide);
    device.DrawBuffersWithIndexStride(buffer, nullptr, 0, ranges, 3, nullptr);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].indexSize, 4);
    EXPECT_EQ(device.draws[1].indices.size(), 6u);
    EXPECT_EQ(device.draws[1].ranges.size(), 3u);
    device.DeleteBuffer(buffer);
}

TEST(GfxDevice, TransformFlagsSwapTheWindingForOneDraw)
{
    GfxDeviceNull device;
    device.SetWorldMatrixAndTransformFlags(Matrix4x4f::identity, 4);
    device.SetWorldMatrixAndTransformFlags(Matrix4x4f::identity, 1);
    // Only the totals over both calls are checked: the flip is switched on once and off once.
    EXPECT_EQ(device.CountCalls("SetTransformWindingFlip 1"), 1);
    EXPECT_EQ(device.CountCalls("SetTransformWindingFlip 0"), 1);
}

TEST(GfxDevice, ActiveRenderTargetsWithoutColourStillGiveTheDepth)
{
    GfxDeviceNull device;
    RenderSurfaceBase depth = MakeSurface(false, 16, 8);
    GfxRenderTargetSetup setup;
    setup.depth = &depth;
    device.SetRenderTargets(setup);
    RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* boundDepth = nullptr;
    // The return value counts colour targets, so it is 0 here although the depth pointer is filled
    // in. A caller cannot take 0 to mean that nothing is bound.
    EXPECT_EQ(device.GetActiveRenderTargets(colors, &boundDepth), 0);
    EXPECT_EQ(boundDepth, &depth);
    // Width comes from the colour target, so a pass with depth alone reports 0 and not the depth
    // surface's 16.
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 0);
    EXPECT_FALSE(device.IsActiveRenderTargetBackBuffer());

    RenderSurfaceBase color = MakeSurface(true, 32, 16);
    color.backBuffer = true;
    setup.color[0] = &color;
    setup.colorCount = 1;
    // The depth surface is 16x8 and the colour surface 32x16. The size reported below is the
    // colour one.
    device.SetRenderTargets(setup);
    EXPECT_EQ(device.GetActiveRenderTargets(colors, &boundDepth), 1);
    EXPECT_EQ(colors[0], &color);
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 32);
    EXPECT_EQ(device.GetActiveRenderTargetHeight(), 16);
    EXPECT_TRUE(device.IsActiveRenderTargetBackBuffer());
}

namespace
{
// A null device whose platform surfaces can be made to fail.
class SurfaceDevice : public GfxDeviceNull
{
public:
    // The base class makes the surface record and then asks these hooks for the platform part, so
    // returning false acts out a failed allocation without touching the record.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return platformSucceeds; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return platformSucceeds; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override { ++destroyed; }
    bool platformSucceeds = true;
    int32_t destroyed = 0;
};
}

// Creates a surface per row through the public calls and checks the fields the base class fills
// in. Memoryless surfaces get store action 3 only where the cap permits them; the third row keeps
// the flag but stores as usual.
TEST(GfxDevice, SurfacesAreCreatedWithTheirActionsAndFailureFlag)
{
    ScopedCaps caps;
    struct Case
    {
        bool color;
        uint32_t flags;
        bool memorylessAllowed;
        bool platformSucceeds;
        uint8_t storeAction;
        uint32_t resultFlags;
    };
    const Case cases[] = {
        { true, 0, true, true, 0, 0 },
        { true, kSurfaceMemoryless, true, true, 3, kSurfaceMemoryless },
        { false, kSurfaceMemoryless, false, true, 0, kSurfaceMemoryless },
        { false, 0, false, false, 0, kSurfaceCreateFailed },
    };
    for (const Case& test : cases)
    {
        // Read while the surface is being created, so it must be set before the calls below.
        GetGraphicsCaps().featureFlags[9] = test.memorylessAllowed;
        SurfaceDevice device;
        device.platformSucceeds = test.platformSucceeds;
        RenderSurfaceBase* surface = test.color ? device.CreateRenderColorSurface(TextureID{20}, 64, 32, 2, 1, 2, 8, test.flags)
                                                : device.CreateRenderDepthSurface(TextureID{20}, 64, 32, 2, 1, 2, 90, test.flags);
        // A platform failure still yields a surface, marked with kSurfaceCreateFailed. Callers
        // have to look at the flag, because a null check will not reveal it.
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->colorSurface, test.color);
        EXPECT_EQ(surface->textureID.m_ID, 20u);
        EXPECT_EQ(surface->width, 64);
        EXPECT_EQ(surface->height, 32);
        EXPECT_EQ(surface->samples, 2);
        EXPECT_EQ(surface->loadAction, 2);
        EXPECT_EQ(surface->storeAction, test.storeAction);
        EXPECT_EQ(surface->flags, test.resultFlags);
        device.DestroyRenderSurface(surface);
        // The handle is passed by reference and cleared. The platform hook runs once in every row,
        // the failed one included.
        EXPECT_EQ(surface, nullptr);
        EXPECT_EQ(device.destroyed, 1);
    }
}

TEST(GfxDevice, BackBufferSurfacesAreNeverDestroyedAndAliasesTakeTheNewID)
{
    SurfaceDevice device;
    RenderSurfaceBase backBuffer = MakeSurface(true, 8, 8);
    backBuffer.backBuffer = true;
    RenderSurfaceBase* handle = &backBuffer;
    // The back buffer is a stack object here, so actually freeing it would be an error. The call
    // leaves the handle as it was and does not reach the platform hook.
    device.DestroyRenderSurface(handle);
    EXPECT_EQ(handle, &backBuffer);
    EXPECT_EQ(device.destroyed, 0);
    RenderSurfaceBase* none = nullptr;
    // A null handle is accepted and does nothing.
    device.DestroyRenderSurface(none);

    RenderSurfaceBase* source = device.CreateRenderColorSurface(TextureID{30}, 16, 16, 1, 1, 2, 8, 0);
    // The alias takes over the source's size and kind under its own texture id. It is a record of
    // its own, so both are destroyed separately and the hook runs twice.
    RenderSurfaceBase* alias = device.CreateRenderSurfaceAlias(TextureID{31}, source);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->textureID.m_ID, 31u);
    EXPECT_EQ(alias->width, 16);
    EXPECT_TRUE(alias->colorSurface);
    device.DestroyRenderSurface(alias);
    device.DestroyRenderSurface(source);
    EXPECT_EQ(device.destroyed, 2);
}

// Follows the statistics through save, restore, reset and timing. Each operation touches a
// different subset of the fields, and the checks pin down what it leaves alone as much as what it
// changes.
TEST(GfxDevice, FrameStatsResetAndRestoreOnlyTheCounters)
{
    GfxDeviceNull device;
    const int32_t initialMemory[10] = {64, 64, 4, 4, 4, 0, 49152, 0, 0, 0};
    EXPECT_EQ(std::memcmp(device.GetFrameStats().memory, initialMemory, sizeof(initialMemory)), 0);
    device.IncrementSetPassCalls();
    device.GetFrameStats().counter4 = 9;
    device.GetFrameStats().counterBlocks[3][15] = 1;
    // The snapshot is taken with one pass call, counter4 at 9 and the last counter block byte at
    // 1. The changes that follow must all be undone by the restore.
    device.SaveDrawStats();
    device.IncrementSetPassCalls();
    device.IncrementSetPassCalls();
    device.GetFrameStats().counter4 = 10;
    device.GetFrameStats().counterBlocks[3][15] = 2;
    // Changed after the snapshot and expected to stay at 0.5, because times do not travel with the
    // counters.
    device.GetFrameStats().frameTime = 0.5f;
    EXPECT_EQ(device.GetFrameStats().setPassCalls, 3u);
    device.RestoreDrawStats();
    EXPECT_EQ(device.GetFrameStats().setPassCalls, 1u);
    EXPECT_EQ(device.GetFrameStats().counter4, 9);
    EXPECT_EQ(device.GetFrameStats().counterBlocks[3][15], 1);
    EXPECT_EQ(device.GetFrameStats().frameTime, 0.5f);

    // A reset zeroes the counters, totals and counter blocks but keeps the two marked words and
    // the memory record.
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.memory[8] = 4096;
    stats.keptOnReset0 = 5;
    stats.keptOnReset1 = 6;
    stats.counter0 = 7;
    stats.counter3 = 8;
    stats.frameTotals[0] = 11;
    device.ResetFrameStats();
    EXPECT_EQ(stats.setPassCalls, 0u);
    EXPECT_EQ(stats.counter0, 0u);
    EXPECT_EQ(stats.counter3, 0u);
    EXPECT_EQ(stats.frameTotals[0], 0u);
    EXPECT_EQ(stats.counterBlocks[3][15], 0);
    EXPECT_EQ(stats.keptOnReset0, 5u);
    EXPECT_EQ(stats.keptOnReset1, 6u);
    EXPECT_EQ(stats.memory[8], 4096);
    device.BeginFrameStats();
    EXPECT_TRUE(stats.active);
    device.EndFrameStats();
    EXPECT_FALSE(stats.active);
    // The elapsed time is added to the 0.5 already there, which the reset left in place. The
    // interval may measure as zero, so the test does not ask for a strictly larger value.
    EXPECT_GE(stats.frameTime, 0.5f);

    // A separate copy to serve as the source, so changing it leaves the device's own record alone
    // until CopyFrameTotals.
    GfxDeviceStats totals = stats;
    totals.frameTotals[2] = 77;
    totals.frameTime = 0.25f;
    stats.CopyFrameTotals(totals);
    EXPECT_EQ(stats.frameTotals[2], 77u);
    // The frame time is replaced by the source's 0.25, not added to it.
    EXPECT_EQ(stats.frameTime, 0.25f);
    stats.ResetFrameTotals();
    EXPECT_EQ(stats.frameTotals[2], 0u);
    EXPECT_EQ(stats.frameTime, 0.0f);
}

TEST(GfxDevice, PluginEventsReachTheirCallbacks)
{
    GfxDeviceNull device;
    // Neither callback can produce -1 from the events sent here, so a call that never arrived
    // would be noticed.
    s_PluginEvents[0] = s_PluginEvents[1] = -1;
    device.ExecutePluginEvent(RecordPluginEvent, 7);
    EXPECT_EQ(s_PluginEvents[0], 7);
    int32_t record = 0;
    // The cast is harmless because the callback only tests the pointer for null and never reads
    // through it.
    device.UpdateTextureFromPluginEvent(RecordPluginEventAndData, reinterpret_cast<GfxTextureUpdateRecord*>(&record));
    // 106 is event 6, which the device chooses itself, plus 100 for the data pointer.
    EXPECT_EQ(s_PluginEvents[1], 106);
    // A missing callback must be skipped, not called.
    device.ExecutePluginEvent(nullptr, 1);
}

// The projection is set before the view, so the second call has to rebuild the eye's
// view-projection from a projection stored earlier.
TEST(GfxDevice, StereoMatricesKeepAViewProjectionPerEye)
{
    GfxDeviceNull device;
    Matrix4x4f view, projection;
    view.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    projection.SetOrtho(0.0f, 2.0f, 0.0f, 2.0f, -1.0f, 1.0f);
    // The view-projection follows a view change, from the projection in device conventions.
    device.SetStereoMatrix(1, kBuiltinMatrixProjection, projection);
    device.SetStereoMatrix(1, kBuiltinMatrixView, view);
    Matrix4x4f deviceProjection = projection, expected;
    // The conversion runs without a y flip here. The expected matrix goes through the same steps
    // as the device's, which is why it can be compared with a tolerance of zero.
    device.CalculateDeviceProjectionMatrix(deviceProjection, GetGraphicsCaps().usesOpenGLDepthRange, false);
    MultiplyMatrices4x4(deviceProjection, view, &expected);
    EXPECT_TRUE(device.GetStereoMatrix(1, kBuiltinMatrixViewProjection).ApproxEqual(expected, 0.0f));
    // The eye's projection reads back exactly as it was given; the conversion affects only the
    // product. Eye 0 was not set and stays at identity.
    EXPECT_TRUE(device.GetStereoMatrix(1, kBuiltinMatrixProjection).ApproxEqual(projection, 0.0f));
    EXPECT_TRUE(device.GetStereoMatrix(0, kBuiltinMatrixViewProjection).ApproxEqual(Matrix4x4f::identity, 0.0f));
}

TEST(GfxDevice, MonoSettersSetBothEyesOnlyWhileMirroring)
{
    GfxDeviceNull device;
    Matrix4x4f view, projection;
    view.SetTranslate(Vector3f(0.0f, 3.0f, 0.0f));
    projection.SetOrtho(0.0f, 4.0f, 0.0f, 4.0f, -1.0f, 1.0f);
    device.SetViewMatrix(view);
    // With mirroring off, the view set above reaches the mono matrices and not the eyes.
    EXPECT_TRUE(device.GetStereoMatrix(0, kBuiltinMatrixView).ApproxEqual(Matrix4x4f::identity, 0.0f));

    // Switching it on does not by itself hand over the earlier view in this test: both matrices
    // are set again afterwards, and those calls are what the eyes are checked against.
    device.GetStereoDeviceState().SetMirrorMonoMatrices(true);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    Matrix4x4f deviceProjection = projection, expected;
    device.CalculateDeviceProjectionMatrix(deviceProjection, GetGraphicsCaps().usesOpenGLDepthRange, false);
    MultiplyMatrices4x4(deviceProjection, view, &expected);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        EXPECT_TRUE(device.GetStereoMatrix(eye, kBuiltinMatrixView).ApproxEqual(view, 0.0f)) << eye;
        EXPECT_TRUE(device.GetStereoMatrix(eye, kBuiltinMatrixProjection).ApproxEqual(projection, 0.0f)) << eye;
        EXPECT_TRUE(device.GetStereoMatrix(eye, kBuiltinMatrixViewProjection).ApproxEqual(expected, 0.0f)) << eye;
    }
}

// Each device links its live buffers into a list through a link stored in the buffer, so a buffer
// can be in one list at a time. Registering puts it at the front, moving it from wherever it was.
TEST(GfxDevice, LiveBuffersMoveToTheFrontOfTheirDevicesList)
{
    GfxBuffer a, b, c;   // outlive the devices, which unlink what is left in their lists
    ThreadableTestDevice first, second;
    // Walks the list through the public accessors and returns it as a vector, which lets each step
    // compare the whole order at once.
    auto order = [](const GfxThreadableDevice& device) {
        std::vector<const GfxBuffer*> buffers;
        for (GfxBuffer* buffer = device.GetFirstLiveBuffer(); buffer != nullptr; buffer = device.GetNextLiveBuffer(buffer))
            buffers.push_back(buffer);
        return buffers;
    };
    first.RegisterBuffer(&a);
    first.RegisterBuffer(&b);
    first.RegisterBuffer(&c);
    EXPECT_EQ(order(first), (std::vector<const GfxBuffer*>{&c, &b, &a}));
    // Registering the buffer already at the front changes nothing, and registering a then moves it
    // ahead: c, b, a becomes a, c, b. Neither call may add a second entry.
    first.RegisterBuffer(&c);
    first.RegisterBuffer(&a);
    EXPECT_EQ(order(first), (std::vector<const GfxBuffer*>{&a, &c, &b}));

    // Joining the second device's list has to unlink c from the middle of the first one, leaving a
    // and b joined to each other.
    second.RegisterBuffer(&c);
    EXPECT_EQ(order(first), (std::vector<const GfxBuffer*>{&a, &b}));
    EXPECT_EQ(order(second), (std::vector<const GfxBuffer*>{&c}));
    GfxThreadableDevice::UnregisterBuffer(&a);
    // A buffer that is in no list can be unregistered again without effect, which requires the
    // first call to have cleared its links.
    GfxThreadableDevice::UnregisterBuffer(&a);
    EXPECT_EQ(order(first), (std::vector<const GfxBuffer*>{&b}));
    EXPECT_EQ(a.liveLink.next, nullptr);
}

namespace
{
// Fills what it was given with its size as bytes, so a test can see which job wrote where.
void FillGeometry(void* data)
{
    // memset keeps only the low byte of the value, so the sizes in these tests stay below 256 to
    // remain recognizable. Either pointer may be null when the device could not map the range.
    GeometryJobOutput* output = static_cast<GeometryJobOutput*>(data);
    if (output->vertexData != nullptr)
        std::memset(output->vertexData, static_cast<int>(output->vertexSize), output->vertexSize);
    if (output->indexData != nullptr)
        std::memset(output->indexData, static_cast<int>(output->indexSize), output->indexSize);
}

GfxBuffer* MakeBuffer(GfxDevice& device, uint32_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.stride = 4;
    return device.CreateBuffer(desc);
}
}

// Two jobs are scheduled together, one with valid ranges and one whose vertex range runs past its
// buffer. The first is ended by its handle and the second by the end of the frame, which covers
// both ways of finishing.
TEST(GfxDevice, GeometryJobsWriteIntoMappedBuffersUntilTheirHandleEnds)
{
    GfxDeviceNull device;
    GfxBuffer* vertices = MakeBuffer(device, 64);
    GfxBuffer* indices = MakeBuffer(device, 16);
    GeometryJobOutput outputs[2];
    GeometryJobInstruction instructions[2];
    // The handle has to be allocated before scheduling, because it is what EndGeometryJob later
    // uses to find the job.
    instructions[0].handle = device.AllocateGeometryJobHandle();
    instructions[0].output = &outputs[0];
    instructions[0].vertexBuffer = vertices;
    instructions[0].vertexOffset = 8;
    instructions[0].vertexSize = 12;
    instructions[0].indexBuffer = indices;
    instructions[0].indexSize = 6;
    // A range past the end of its buffer maps nothing; the job sees null.
    instructions[1].handle = device.AllocateGeometryJobHandle();
    instructions[1].output = &outputs[1];
    instructions[1].vertexBuffer = vertices;
    // 60 + 8 = 68, which exceeds the buffer's 64 bytes.
    instructions[1].vertexOffset = 60;
    instructions[1].vertexSize = 8;
    ASSERT_NE(instructions[0].handle, instructions[1].handle);
    device.ScheduleGeometryJobs(FillGeometry, instructions, 2);

    // Ending the handle waits for the job and hands the written range to the buffer, so the bytes
    // may be read only after this call.
    device.EndGeometryJob(instructions[0].handle);
    const uint8_t* vertexBytes = GfxDeviceNull::GetBufferData(vertices);
    // The job owns bytes 8 to 19. The neighbours at 7 and 20 must still be zero, which shows that
    // the offset and size were both respected.
    EXPECT_EQ(vertexBytes[7], 0);
    EXPECT_EQ(vertexBytes[8], 12);
    EXPECT_EQ(vertexBytes[19], 12);
    EXPECT_EQ(vertexBytes[20], 0);
    EXPECT_EQ(GfxDeviceNull::GetBufferData(indices)[5], 6);
    // A handle that has ended is stale.
    device.EndGeometryJob(instructions[0].handle);

    device.EndGeometryJobFrame();
    EXPECT_EQ(outputs[1].vertexData, nullptr);
    // The refused range was not written even for the four bytes that would have fitted.
    EXPECT_EQ(vertexBytes[60], 0);
    // The frame's end makes every handle stale.
    const uint32_t next = device.AllocateGeometryJobHandle();
    // Handles are nonzero, and a new one must differ from those of the finished frame; otherwise
    // an old handle kept by a caller would end somebody else's job.
    EXPECT_NE(next, 0u);
    EXPECT_NE(next, instructions[0].handle);
    EXPECT_NE(next, instructions[1].handle);
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
}

namespace
{
// Callback target for the scheduling tests, which care how many fences were reported and not what
// is in them.
std::vector<JobFence> s_FillFences;
void KeepFence(const JobFence& fence)
{
    s_FillFences.push_back(fence);
}
}

// Uses a device that records its uploads, so the moment at which the data moves to the buffer can
// be observed.
TEST(GfxDevice, BufferFillJobsReachTheirTargetWhenTheHandleEnds)
{
    ComputeUploadDevice<GfxDeviceNull> device;
    GfxBuffer target;
    BufferFillJobOutput outputs[2];
    BufferFillJobInstruction instructions[2];
    instructions[0].handle = device.AllocateGeometryJobHandle();
    instructions[0].output = &outputs[0];
    instructions[0].target = &target;
    instructions[0].size = 24;
    // Without a target the job runs with nothing to fill.
    instructions[1].handle = device.AllocateGeometryJobHandle();
    instructions[1].output = &outputs[1];
    instructions[1].size = 8;
    s_FillFences.clear();
    device.ScheduleBufferFillJobs(FillWithOwnSize, KeepFence, instructions, 2);
    // One fence per instruction, the one without a target included.
    EXPECT_EQ(s_FillFences.size(), 2u);
    EXPECT_EQ(outputs[1].data, nullptr);
    // Scheduling alone uploads nothing; the data waits until its handle is ended.
    EXPECT_TRUE(device.uploads.empty());

    device.EndGeometryJob(instructions[0].handle);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].buffer, &target);
    EXPECT_EQ(device.uploads[0].offset, 0u);
    // The vector constructor takes a count and a value: 24 bytes, each holding 24, the size the
    // job was given.
    EXPECT_EQ(device.uploads[0].bytes, std::vector<uint8_t>(24, 24));
    device.EndGeometryJobFrame();
    // The end of the frame must neither repeat the upload already made nor add one for the job
    // without a target.
    EXPECT_EQ(device.uploads.size(), 1u);
}

namespace
{
// A geometry job that, once the main thread is ending geometry jobs, has another thread end a
// second handle and waits for that (at most ten seconds): were the device's geometry lock held
// while the end waits for this job, the other thread could not take it.
struct EndWhileWaited
{
    GfxDevice* device = nullptr;
    uint32_t other = 0;
    // The two atomics pass signals between running threads. endedInTime can be a plain bool
    // because the main thread reads it only after waiting for the job that writes it.
    std::atomic<bool> ending = false;
    std::atomic<bool> otherEnded = false;
    bool endedInTime = false;
    std::thread helper;
};
// The job's argument is its geometry output, with no room for the test's own data, so the state is
// reached through this pointer.
EndWhileWaited* s_EndWhileWaited = nullptr;

void EndAnotherHandle(void*)
{
    EndWhileWaited& state = *s_EndWhileWaited;
    // Holds the job back until the main thread is about to end it, so that the helper's call falls
    // into the time the main thread spends waiting.
    WaitUntil([&] { return state.ending.load(); });
    state.helper = std::thread([&state] {
        state.device->EndGeometryJob(state.other);
        state.otherEnded.store(true);
    });
    // The wait has a limit, so a lock held in the wrong place gives false and a failed check
    // instead of a hang.
    state.endedInTime = WaitUntil([&] { return state.otherEnded.load(); });
}

void NoGeometry(void*)
{
}
}

// A job may run anything, a canvas batch's object look-ups under the object-creation lock among
// them, so ending jobs (one handle or the frame's) waits for them outside the device's lock.
TEST(GfxDevice, EndingGeometryJobsWaitsForThemWithoutHoldingTheGeometryLock)
{
    // The waiting job needs a worker of its own. Run on the main thread during scheduling, it
    // would wait for a flag that the main thread sets only afterwards.
    JobTestHelpers::ScopedJobQueue queue(2);
    ASSERT_GT(GetJobWorkerCount(), 0);
    for (const bool wholeFrame : { false, true })
    {
        GfxDeviceNull device;
        EndWhileWaited state;
        state.device = &device;
        s_EndWhileWaited = &state;
        GeometryJobOutput outputs[2];
        GeometryJobInstruction waiting;
        waiting.handle = device.AllocateGeometryJobHandle();
        waiting.output = &outputs[0];
        GeometryJobInstruction other;
        other.handle = state.other = device.AllocateGeometryJobHandle();
        other.output = &outputs[1];
        // Scheduled first with a job that does nothing, so the helper has a live handle to end by
        // the time the other job runs.
        device.ScheduleGeometryJobs(NoGeometry, &other, 1);
        device.ScheduleGeometryJobs(EndAnotherHandle, &waiting, 1);
        // Set just before the end call, since this is what releases the job. Setting it after
        // would leave the main thread waiting for a job that waits for it.
        state.ending.store(true);
        if (wholeFrame)
            device.EndGeometryJobFrame();
        else
            device.EndGeometryJob(waiting.handle);
        // The thread exists only if the job ran. It uses state, and destroying a joinable
        // std::thread terminates the program, so it is joined before state goes out of scope.
        if (state.helper.joinable())
            state.helper.join();
        EXPECT_TRUE(state.endedInTime) << (wholeFrame ? "frame" : "handle");
        s_EndWhileWaited = nullptr;
    }
}

namespace
{
// Writes each record's index + 1 over its vertices and indices.
void FillRecord(void* data, uint32_t index)
{
    // Jobs receive the whole record array and pick their own entry, so they write to separate
    // memory without locking.
    DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(data)[index];
    // Filling with index + 1 makes record 0 write ones, which can be told from untouched zero
    // bytes. The count is widened before the multiplication so that the product is not computed in
    // 32 bits.
    if (record.vertexData != nullptr)
        std::memset(record.vertexData, static_cast<int>(index + 1), size_t(record.vertexCount) * record.vertexStride);
    if (record.indexData != nullptr)
        std::memset(record.indexData, 0, size_t(record.indexCount) * record.indexStride);
}

// Atomic because the completion may run on a worker thread.
std::atomic<int> s_RecordCompletions{0};
void CountCompletion(void*)
{
    s_RecordCompletions.fetch_add(1);
}
}

// Two records with different vertex strides are placed in one chunk. The test checks their
// positions right after scheduling, and the drawn totals once the frame's end has released the
// chunk.
TEST(GfxDevice, DynamicGeometryJobsShareOneChunkReleasedWithTheirTotals)
{
    DrawRecordingDevice device;
    DynamicVBOGeometryJobRecord records[2];
    // Two vertices of 12 bytes fill bytes 0 to 23, and the three two-byte indices take 6 bytes.
    records[0].vertexCount = 2;
    records[0].vertexStride = 12;
    records[0].indexCount = 3;
    records[0].indexStride = 2;
    // Its vertices start at 24, the next multiple of its stride of 8 after 24 bytes.
    records[1].vertexCount = 1;
    records[1].vertexStride = 8;
    records[1].indexCount = 3;
    records[1].indexStride = 2;
    DynamicVBOChunkHandle chunk;
    s_RecordCompletions = 0;
    s_FillFences.clear();
    device.ScheduleDynamicVBOGeometryJobs(FillRecord, CountCompletion, KeepFence, records, 2, kPrimitiveTriangles, &chunk);
    ASSERT_NE(records[0].vertexData, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(records[1].vertexData) - static_cast<uint8_t*>(records[0].vertexData), 24);
    EXPECT_EQ(static_cast<uint8_t*>(records[1].indexData) - static_cast<uint8_t*>(records[0].indexData), 6);
    // One fence and, below, one completion stand for the whole set of records, not for each of
    // them.
    EXPECT_EQ(s_FillFences.size(), 1u);

    // The chunk must be released before it can be drawn, and ending the frame does that after
    // waiting for the jobs.
    device.EndGeometryJobFrame();
    EXPECT_EQ(s_RecordCompletions.load(), 1);
    device.GetDynamicVBO()->DrawChunk(chunk, nullptr, nullptr, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    const DrawRecordingDevice::Draw& draw = device.draws[0];
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].vertexCount, 3);   // 32 bytes in strides of 12
    EXPECT_EQ(draw.ranges[0].indexCount, 6);
    ASSERT_GE(draw.vertices.size(), 32u);
    // Byte 23 is the last of the first record and 24 to 31 belong to the second, so the two
    // records meet without a gap or an overlap.
    EXPECT_EQ(draw.vertices[23], 1);
    EXPECT_EQ(draw.vertices[24], 2);
    EXPECT_EQ(draw.vertices[31], 2);
}

// The device releases the chunk from its own record of it: the caller's handle is a local that is
// gone (here: reused) before the job ends. Released, a quad chunk draws as two triangles.
TEST(GfxDevice, ADynamicGeometryJobsChunkIsReleasedAfterTheCallersHandleIsGone)
{
    DrawRecordingDevice device;
    ScopedCaps caps;
    // Without native quads the four vertices have to be drawn through quad indices, as two
    // triangles with six indices. That is what shows the release reached the right chunk with its
    // topology.
    GetGraphicsCaps().hasNativeQuads = false;
    DynamicVBOGeometryJobRecord record;
    record.vertexCount = 4;
    record.vertexStride = 12;
    DynamicVBOChunkHandle drawn;
    {
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(FillRecord, CountCompletion, nullptr, &record, 1, kPrimitiveQuads, &chunk);
        // The copy still names the chunk after the original is reset. Only the device's own record
        // can then release it, since the variable it was given has lost its value.
        drawn = chunk;
        chunk.Reset();
    }
    device.EndGeometryJobFrame();
    device.GetDynamicVBO()->DrawChunk(drawn, nullptr, nullptr, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    ASSERT_EQ(device.draws[0].ranges.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].ranges[0].indexCount, 6);
}

namespace
{
int32_t RunRenderJob(GfxRenderJob& job, void* userData)
{
    // The list is not locked, which relies on the jobs running one after another.
    static_cast<std::vector<GfxDevice*>*>(userData)->push_back(job.device);
    return *static_cast<int32_t*>(job.data) * 10;
}

void CompleteRenderJob(GfxRenderJob& job, int32_t result)
{
    *static_cast<int32_t*>(job.data) = result;
}
}

// Each job returns ten times its value, and the completion writes that result over the input.
TEST(GfxDevice, RenderJobsRunInOrderOnTheDeviceAndCompleteWithTheirResult)
{
    GfxDeviceNull device;
    int32_t values[3] = { 1, 2, 3 };
    GfxRenderJob jobs[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        jobs[i].data = &values[i];
        // The middle job has no completion, so its value stays 2 while its neighbours become 10
        // and 30. The job itself still runs, as the three entries in ran show.
        jobs[i].complete = i == 1 ? nullptr : CompleteRenderJob;
    }
    std::vector<GfxDevice*> ran;
    JobFence none;
    device.ExecuteRenderJobs(3, RunRenderJob, jobs, &ran, none);
    EXPECT_EQ(ran, (std::vector<GfxDevice*>{ &device, &device, &device }));
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 30);
}

namespace
{
std::atomic<int> s_DestroyedRecords{0};
// Counts destructor calls, which makes the moment of destruction visible without touching a record
// that may be gone.
struct CountedRecord : GfxThreadSharedRecord
{
    CountedRecord() : GfxThreadSharedRecord(kMemGfxDevice) {}
    ~CountedRecord() override { s_DestroyedRecords.fetch_add(1); }
};
}

TEST(GfxDevice, SharedDataIsDestroyedByTheReleaseOfTheLastReference)
{
    GfxDeviceNull device;
    s_DestroyedRecords = 0;
    CountedRecord* record = NewObjectWithLabel<CountedRecord>(kMemGfxDevice);
    // A new record starts with one reference, so this makes two, one for each release below.
    record->Retain();
    std::thread other([&] { device.ReleaseThreadSharedObject(record); });
    // Joining first guarantees that the other thread's release has finished before the count is
    // read.
    other.join();
    EXPECT_EQ(s_DestroyedRecords.load(), 0);
    device.ReleaseThreadSharedObject(record);
    EXPECT_EQ(s_DestroyedRecords.load(), 1);
    device.ReleaseThreadSharedObject(nullptr);

    SharedMeshData* mesh = NewObjectWithLabel<SharedMeshData>(kMemGeometry);
    mesh->AddRef();
    device.ReleaseSharedMeshData(mesh);
    // Writing to the mesh here only works if the first release merely dropped a reference.
    mesh->indexBuffer.push_back(1);   // still alive after the first release
    device.ReleaseSharedMeshData(mesh);
    device.ReleaseSharedMeshData(nullptr);

    SharedTextureData* texture = NewObjectWithLabel<SharedTextureData>(kMemTexture, MemLabelId(kMemTexture));
    texture->pixels.resize_initialized(16);
    texture->Retain();
    device.ReleaseSharedTextureData(texture);
    // The count is read between the two releases, because the second one destroys the texture.
    EXPECT_EQ(texture->GetRefCount(), 1);
    device.ReleaseSharedTextureData(texture);
    device.ReleaseSharedTextureData(nullptr);
}

namespace
{
class PluginEventDevice : public GfxDeviceNull
{
public:
    // The brackets and the events go into one list, so their order relative to each other can be
    // compared.
    void BeginPluginEvent() override { calls.push_back("begin"); }
    void EndPluginEvent() override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

PluginEventDevice* s_PluginDevice = nullptr;
void RecordDeviceEvent(void*, int32_t renderer, int32_t event)
{
    s_PluginDevice->calls.push_back("event " + std::to_string(renderer) + " " + std::to_string(event));
}
}

TEST(GfxDevice, DeviceEventsReachEveryPluginBetweenPluginEventBrackets)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    // The plugin list is global; entries left by other tests would add calls of their own.
    ClearNativePlugins();
    AddNativePlugin({ nullptr, RecordDeviceEvent, nullptr, nullptr });
    AddNativePlugin({ nullptr, nullptr, nullptr, nullptr });
    AddNativePlugin({ nullptr, RecordDeviceEvent, nullptr, nullptr });
    s_PluginDevice = NewObjectWithLabel<PluginEventDevice>(kMemGfxDevice);
    InitializeGfxDevice(s_PluginDevice);
    // Drops whatever was recorded while the device was being initialized, so that the list holds
    // the effect of event 5 alone.
    s_PluginDevice->calls.clear();
    GetGfxDevice().SendDeviceEventToPlugins(5);
    // The plugin without an event callback adds nothing, not even an empty pair of brackets. Each
    // of the others gets a pair of its own, with the device's renderer number, 4, before the
    // event.
    EXPECT_EQ(s_PluginDevice->calls, (std::vector<std::string>{ "begin", "event 4 5", "end", "begin", "event 4 5", "end" }));
    DestroyGfxDevice();
    ClearNativePlugins();
}

TEST(GfxDevice, BaseReadbackDataReportsThatReadbackIsUnsupported)
{
    GfxDeviceNull device;
    GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kStatusFailed);
    // Fresh data is already marked as failed, so the status is changed first; otherwise the check
    // after the request would pass even if the request did nothing.
    data->status = GfxAsyncReadbackData::kStatusInFlight;
    ConsoleCapture console;
    device.RequestAsyncReadback(data, nullptr);
    EXPECT_TRUE(console.Contains("This GfxDevice does not support asynchronous readback"));
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kStatusFailed);
    // A request without data is tolerated.
    device.RequestAsyncReadback(nullptr, nullptr);
    device.DeleteAsyncReadbackData(data);
}

namespace
{
// The table slot of a virtual operation, read from its member pointer as this platform's C++
// ABI stores it: the slot's byte offset in the table plus one.
template<typename MemberFunction>
size_t VirtualSlotOf(MemberFunction function)
{
    // Under this ABI a member function pointer is two words, the function part and an adjustment
    // to this. Where it has another layout, the build stops here instead of giving wrong slots.
    static_assert(sizeof(MemberFunction) == 2 * sizeof(uintptr_t));
    uintptr_t words[2];
    std::memcpy(words, &function, sizeof(words));
    // With 8-byte pointers, slot 29 is stored as 29 * 8 + 1 = 233, and (233 - 1) / 8 gives 29
    // back. The result means something only for virtual functions; for others the word is an
    // address.
    return (words[0] - 1) / sizeof(void*);
}
}

// Adding, removing or reordering a virtual function shifts every slot after it, and the widely
// spaced samples show roughly where that happened. The threadable device's own functions follow
// directly after the last slot sampled from the base, 270.
TEST(GfxDevice, OperationsKeepTheirTableSlots)
{
    // The destructor takes slots 0 and 1.
    const struct { size_t slot; size_t expected; } cases[] = {
        {VirtualSlotOf(&GfxDevice::InvalidateState), 2},
        {VirtualSlotOf(&GfxDevice::SetWorldMatrix), 29},
        {VirtualSlotOf(&GfxDevice::SetProjectionMatrix), 31},
        {VirtualSlotOf(&GfxDevice::SetTextures), 56},
        {VirtualSlotOf(&GfxDevice::SetConstantBufferData), 66},
        {VirtualSlotOf(&GfxDevice::GetDefaultVertexBuffer), 78},
        {VirtualSlotOf(&GfxDevice::SetBackBufferColorDepthSurface), 119},
        {VirtualSlotOf(&GfxDevice::AllocRenderSurface), 122},
        {VirtualSlotOf(&GfxDevice::CreateTextureID), 136},
        {VirtualSlotOf(&GfxDevice::DeleteTexture), 145},
        {VirtualSlotOf(&GfxDevice::ReservedOperationI), 198},
        {VirtualSlotOf(&GfxDevice::CreateComputeBufferID), 213},
        {VirtualSlotOf(&GfxDevice::OnThreadOwnerChanged), 257},
        {VirtualSlotOf(&GfxDevice::EndRenderPassImpl), 270},
        {VirtualSlotOf(&GfxThreadableDevice::AfterDeviceCreated), 271},
        {VirtualSlotOf(&GfxThreadableDevice::SetShadersThreadable), 272},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].slot, cases[i].expected) << i;
}

namespace
{
// A null device that reports another renderer.
class RendererDevice : public GfxDeviceNull
{
public:
    // The renderer is assigned after the null device's constructor has run, so it replaces the
    // value set there.
    explicit RendererDevice(int32_t renderer) { m_Renderer = renderer; }
};
}

// CheckGPUSupport asks what the current device needs and compares that with the caps, so the same
// caps pass without a device and fail once an OpenGL ES 3 device is installed.
TEST(GfxDevice, GPUSupportFollowsTheCurrentDevicesRequirements)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    ScopedCaps caps;
    GetGraphicsCaps().rendererString = "Test GPU";
    GetGraphicsCaps().glesLevel = 2;
    GetGraphicsCaps().glMajorVersion = 0;
    GetGraphicsCaps().glMinorVersion = 0;
    EXPECT_STREQ(CheckGPUSupport(), "");
    InitializeGfxDevice(NewObjectWithLabel<RendererDevice>(kMemGfxDevice, kGfxRendererOpenGLES3x));
    EXPECT_STREQ(CheckGPUSupport(), "Your GPU (Test GPU) or driver doesn't support OpenGL ES 3");
    // The check reads the caps at each call, so raising the version is enough and the device need
    // not be made again.
    GetGraphicsCaps().glMajorVersion = 3;
    EXPECT_STREQ(CheckGPUSupport(), "");
    // Removes the global device again, since later tests skip themselves when they find one.
    DestroyGfxDevice();
}
