/*
 * Checks how a pass's state values become device descriptors, property lists and device state sets
 * kept by key. The value and stencil tests go through Evaluate, which builds the states on a
 * short-lived recording device and returns the descriptors that device received. The test of keyed
 * sets holds a device of its own, because the sets it inspects must outlive single calls. The
 * remaining tests check conversion and collection without building any device state.
 */
#include "Runtime/Shaders/Tintrix/PassState.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"

namespace
{
using Tintrix::PassState;
using Tintrix::StateValue;

// State and sheet each look up the id from the name, so the tests rely on one name giving the same
// id every time.
int32_t PropertyId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

StateValue FromProperty(const char* name)
{
    return { 0.0f, PropertyId(name) };
}

// One fresh evaluation of the state with the material sheet, on the recording device.
struct Evaluated
{
    BlendStateDesc blend;
    DepthStateDesc depth;
    RasterStateDesc raster;
    StencilStateDesc stencil;
};

// The recording device lasts only for this call, so the descriptors are returned by value and the
// object pointers in the set are dropped.
Evaluated Evaluate(const PassState& state, const ShaderPropertySheet* material, const ShaderPropertySheet* context = nullptr)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    Tintrix::DeviceStateSet set;
    state.BuildDeviceStates(*device, material, context, set);
    // Requires exactly one creation call of each kind, in this order, before the last recorded
    // descriptors are read.
    EXPECT_EQ((std::vector<std::string> { "blend", "depth", "raster", "stencil" }), device->stateCalls);
    return { device->blends.back(), device->depths.back(), device->rasters.back(), device->stencils.back() };
}

TEST(TintrixPassState, PropertyValuesAreTruncatedAndClampedToTheirRanges)
{
    struct Case
    {
        const char* property;
        float value;
        int32_t expected;
    };
    // 12.7 is truncated to 12 and then clamped to 10, while 8.9 becomes 8 by truncation alone.
    // -0.9 already truncates to 0, so it never reaches the lower clamp. The two read mask rows
    // tell masking from clamping: 511 keeps its low eight bits, 255, but 256 keeps none and gives
    // 0.
    const Case cases[] = {
        { "_TestSrcBlend", 12.7f, 10 },
        { "_TestSrcBlend", -3.0f, 0 },
        { "_TestColMask", 31.0f, 15 },
        { "_TestBlendOp", 40.0f, 35 },
        { "_TestZTest", 8.9f, 8 },
        { "_TestCull", 5.0f, 2 },
        { "_TestCull", -0.9f, 0 },
        { "_TestReadMask", 511.0f, 255 },
        { "_TestReadMask", 256.0f, 0 },
        { "_TestZClip", 7.0f, 1 },
    };
    PassState state;
    state.rtBlend[0].srcBlend = FromProperty("_TestSrcBlend");
    state.rtBlend[0].colMask = FromProperty("_TestColMask");
    state.rtBlend[0].blendOp = FromProperty("_TestBlendOp");
    state.zTest = FromProperty("_TestZTest");
    state.culling = FromProperty("_TestCull");
    state.stencilReadMask = FromProperty("_TestReadMask");
    state.zClip = FromProperty("_TestZClip");
    for (const Case& c : cases)
    {
        // Every property first gets the in-range value 1, then the case replaces one of them, so a
        // wrong result points at the property under test.
        ShaderPropertySheet material(kMemShader);
        for (const char* name : { "_TestSrcBlend", "_TestColMask", "_TestBlendOp", "_TestZTest", "_TestCull", "_TestReadMask", "_TestZClip" })
            material.SetFloat(PropertyId(name), 1.0f, 0);
        material.SetFloat(PropertyId(c.property), c.value, 0);
        const Evaluated result = Evaluate(state, &material);
        // As a std::string, the comparisons below match text and not pointer values.
        const std::string property = c.property;
        // _TestZClip is reached by elimination in the last branch, so a property added to the
        // cases needs a branch of its own here.
        const int32_t actual = property == "_TestSrcBlend" ? result.blend.targets[0].srcBlend
            : property == "_TestColMask"                 ? result.blend.targets[0].writeMask
            : property == "_TestBlendOp"                 ? result.blend.targets[0].blendOp
            : property == "_TestZTest"                   ? result.depth.depthFunc
            : property == "_TestCull"                    ? result.raster.cullMode
            : property == "_TestReadMask"                ? result.stencil.readMask
                                                         : result.raster.depthClip;
        EXPECT_EQ(c.expected, actual) << c.property << " = " << c.value;
    }
}

TEST(TintrixPassState, DefaultsGiveTheDeviceDefaultsAndOnlyTargetZeroWithoutSeparateBlend)
{
    PassState state;
    state.rtBlend[0].srcBlend = { 1.0f, -1 };
    state.rtBlend[0].colMask = { 15.0f, -1 };
    // Target 3 differs from its default from the start, so the first evaluation shows that it is
    // ignored and the second that it is used.
    state.rtBlend[3].srcBlend = { 5.0f, -1 };
    state.zWrite = { 1.0f, -1 };
    state.zTest = { 4.0f, -1 };
    state.culling = { 2.0f, -1 };
    // Truncation toward zero makes this -2; rounding down would give -3. The slope factor beside
    // it stays a float.
    state.offsetUnits = { -2.6f, -1 };
    state.offsetFactor = { 1.5f, -1 };
    Evaluated result = Evaluate(state, nullptr);
    EXPECT_EQ(1, result.blend.targets[0].srcBlend);
    EXPECT_EQ(1, result.blend.targets[3].srcBlend) << "target 3 stays at the default";
    EXPECT_EQ(0, result.blend.separateTargets);
    EXPECT_EQ(4, result.depth.depthFunc);
    EXPECT_EQ(-2, result.raster.depthBias);
    EXPECT_FLOAT_EQ(1.5f, result.raster.slopeScaledDepthBias);
    // The masks are evaluated even when no group enables stencil, which is why the write mask
    // still reads 255.
    EXPECT_EQ(0, result.stencil.stencilEnable);
    EXPECT_EQ(255, result.stencil.writeMask);

    // BuildDeviceStates keeps nothing between calls, so the same pass can be changed and evaluated
    // again.
    state.rtSeparateBlend = true;
    result = Evaluate(state, nullptr);
    EXPECT_EQ(5, result.blend.targets[3].srcBlend);
    EXPECT_EQ(1, result.blend.separateTargets);
}

// Covers which group each face takes. In the last row mode 2 gives the front the shared compare 3,
// while the back keeps its own 5. In the row before it mode 1 sends the shared group to the back,
// and the front stays at 8. One non-default face is enough to expect stencil enabled.
TEST(TintrixPassState, StencilGroupsFollowTheCullMode)
{
    struct Case
    {
        const char* what;
        bool setShared;
        bool setBack;
        float cull;
        int32_t frontCompare;
        int32_t backCompare;
        bool enabled;
    };
    // Shared group compares 3, back group 5; 8 is the untouched default.
    const Case cases[] = {
        { "no groups", false, false, 2.0f, 8, 8, false },
        { "back only, cull back", false, true, 2.0f, 8, 5, true },
        { "shared, cull off", true, false, 0.0f, 3, 3, true },
        { "shared, cull front: back uses it, front default", true, false, 1.0f, 8, 3, true },
        { "shared and back, cull back", true, true, 2.0f, 3, 5, true },
    };
    for (const Case& c : cases)
    {
        PassState state;
        state.culling = { c.cull, -1 };
        if (c.setShared)
            state.stencilOp.comp = { 3.0f, -1 };
        if (c.setBack)
        {
            state.stencilOpBack.comp = { 5.0f, -1 };
            // 9 lies above the highest operation, 7, so the last check sees the clamp at work.
            state.stencilOpBack.pass = { 9.0f, -1 };
        }
        const Evaluated result = Evaluate(state, nullptr);
        EXPECT_EQ(c.frontCompare, result.stencil.front.func) << c.what;
        EXPECT_EQ(c.backCompare, result.stencil.back.func) << c.what;
        EXPECT_EQ(c.enabled ? 1 : 0, result.stencil.stencilEnable) << c.what;
        if (c.setBack && c.backCompare == 5)
        {
            EXPECT_EQ(7, result.stencil.back.passOp) << c.what << ": operations clamp to 7";
        }
    }
}

TEST(TintrixPassState, ValuesComeFromTheMaterialThenTheContextSheet)
{
    PassState state;
    state.zTest = FromProperty("_TestLookupZTest");
    ShaderPropertySheet material(kMemShader);
    ShaderPropertySheet context(kMemShader);
    // Only the context sheet has the property at first, so the lookup passes over the empty
    // material sheet and finds 6.
    context.SetFloat(PropertyId("_TestLookupZTest"), 6.0f, 0);
    EXPECT_EQ(6, Evaluate(state, &material, &context).depth.depthFunc);
    // Now both sheets hold the property and the material's 3 must win over the context's 6.
    material.SetFloat(PropertyId("_TestLookupZTest"), 3.0f, 0);
    EXPECT_EQ(3, Evaluate(state, &material, &context).depth.depthFunc);
    EXPECT_EQ(0, Evaluate(state, nullptr, nullptr).depth.depthFunc) << "a missing property reads 0";
}

TEST(TintrixPassState, StoredValuesBecomeConstantsOrPropertyReferences)
{
    SerializedShaderState stored;
    stored.zTest = { 4.0f, -1 };
    // A number stored beside a property id must be lost: the check below expects 0, not 2.
    stored.culling = { 2.0f, PropertyId("_TestStoredCull") };
    stored.rtBlend[0].srcBlend = { 5.0f, -1 };
    // Pass and compare get different numbers, so swapping the two during conversion would show.
    stored.stencilOp.pass = { 2.0f, -1 };
    stored.stencilOp.comp = { 3.0f, -1 };
    stored.stencilRef = { 0.0f, PropertyId("_TestStoredRef") };
    // IsDefault also needs the other three operations to be the constant 0, so this relies on the
    // defaults of the stored group.
    stored.stencilOpFront.comp = { 8.0f, -1 };   // "always", as stored for an unused group

    PassState state;
    state.SetValuesFromSerialized(stored);
    EXPECT_EQ(4.0f, state.zTest.value);
    EXPECT_EQ(-1, state.zTest.propertyId);
    EXPECT_EQ(0.0f, state.culling.value);
    EXPECT_EQ(PropertyId("_TestStoredCull"), state.culling.propertyId);
    EXPECT_EQ(5.0f, state.rtBlend[0].srcBlend.value);
    EXPECT_EQ(3.0f, state.stencilOp.comp.value);
    EXPECT_EQ(2.0f, state.stencilOp.pass.value);
    EXPECT_EQ(PropertyId("_TestStoredRef"), state.m_StencilRef.propertyId);
    EXPECT_FALSE(state.stencilOp.IsDefault());
    EXPECT_TRUE(state.stencilOpFront.IsDefault());
}

TEST(TintrixPassState, CollectedPropertiesTellDeclaredFromUndeclared)
{
    ShaderPropertySheet defaults(kMemShader);
    // Only the presence of the float in the default sheet matters for the check; its value is not
    // read.
    defaults.SetFloat(PropertyId("_TestDeclaredCull"), 2.0f, 0);
    GpuProgramParameters::NameSet shaderWide(kMemDynamicArray);

    PassState declared;
    declared.culling = FromProperty("_TestDeclaredCull");
    declared.rtBlend[4].srcBlend = FromProperty("_TestUnusedTarget");   // target 4 is not evaluated
    declared.m_StencilRef = FromProperty("_TestStencilRefOnly");       // evaluated at every application
    declared.CollectStateProperties(defaults, shaderWide);
    EXPECT_FALSE(declared.DependsOnUndeclared());
    ASSERT_EQ(1u, declared.GetStateProperties().size());
    EXPECT_EQ(PropertyId("_TestDeclaredCull"), declared.GetStateProperties()[0]);

    PassState undeclared;
    // A single undeclared id sets the flag, although the culling property next to it is declared.
    // It also shows that the back group is visited.
    undeclared.stencilOpBack.zFail = FromProperty("_TestGlobalOnly");
    undeclared.culling = FromProperty("_TestDeclaredCull");
    // Uses the same shader-wide list as the first pass. The culling id arrives a second time and
    // only the new id is added, hence two entries.
    undeclared.CollectStateProperties(defaults, shaderWide);
    EXPECT_TRUE(undeclared.DependsOnUndeclared());
    EXPECT_EQ(2u, undeclared.GetStateProperties().size());
    EXPECT_EQ(2u, shaderWide.size()) << "the shader-wide list holds each id once";
}

TEST(TintrixPassState, DeviceStatesAreBuiltOncePerKey)
{
    // AddDeviceStates returns false without a device, and the depth state read near the end
    // belongs to this one, so it has to live through the whole test.
    ScopedProgramTestDevice device(kGfxRendererNull);
    PassState state;
    state.zTest = FromProperty("_TestKeyedZTest");
    ShaderPropertySheet material(kMemShader);
    material.SetFloat(PropertyId("_TestKeyedZTest"), 3.0f, 0);

    EXPECT_EQ(nullptr, state.FindDeviceStates(0));
    // With no sheets the property reads as 0. This set is the first one, which makes it the
    // fallback checked at the end.
    EXPECT_TRUE(state.AddDeviceStates(0, nullptr, nullptr));
    EXPECT_TRUE(state.AddDeviceStates(77, &material, nullptr));
    EXPECT_FALSE(state.AddDeviceStates(77, &material, nullptr));
    // Two sets of four objects make 8 calls; the refused repeat of key 77 must add none.
    EXPECT_EQ(8u, device->stateCalls.size());

    ASSERT_EQ(2u, state.GetDeviceStates().size());
    EXPECT_EQ(3, state.FindDeviceStates(77)->depth->sourceState.depthFunc);
    EXPECT_EQ(0, state.FindDeviceStates(12345)->key) << "an unknown key uses the first set";
}
}
