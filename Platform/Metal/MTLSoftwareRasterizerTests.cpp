/*
 * Checks the software rasteriser by drawing small shapes into 8 x 8 textures and reading the
 * pixels, depths and stencil values back from memory. One fixture hands a draw state straight to
 * the rasteriser. The other encodes passes on a device with software draws switched on, so that
 * capture at encoding and execution at commit are covered as well. Both register C++ stages by
 * name before looking them up or drawing with them, and unregister those names afterwards, because
 * the registry is reached through static functions and outlives a single test. A separate test
 * samples a two-texel texture without drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLSoftwareRasterizer.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/Metal/MTLVertexFormat.h"
#include "Platform/iOS/System/DeviceLogCapture.h"

namespace
{
// One vertex of the fixture: clip position and a colour passed through as four varyings.
struct Vertex
{
    // Two packed groups of 16 bytes. The attribute offsets 0 and 16, the stride of 32 and the
    // 16-byte copies in the vertex stages depend on this order and size.
    float position[4];
    float color[4];
};

// Takes the position as it should be after the perspective divide and multiplies it by w, so
// changing w moves the vertex in depth along the view but not on screen. At(1, 1, 0, c, 2) stores
// (2, 2, 0, 2), which still lands in the top right corner.
Vertex At(float x, float y, float z, const float (&color)[4], float w = 1.0f)
{
    return {{x * w, y * w, z * w, w}, {color[0], color[1], color[2], color[3]}};
}

const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
// In 8 bits 0.25 becomes 64 (63.75 rounded), and two additive layers become 128, so the number of
// times a pixel was covered can be read from its value.
const float kQuarter[4] = {0.25f, 0.25f, 0.25f, 0.25f};

// Draws into an 8 x 8 target through stages that pass the colour through.
class SoftwareRasterizerTest : public ::testing::Test
{
protected:
    // Registration has to come before the lookups, since the state keeps the functions that are
    // found at that moment. A test that registers a name again must look it up again too.
    void SetUp() override
    {
        MTLSoftwareStages::RegisterVertex("rasterTestVertex", 4, [](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
            std::memcpy(out.position, in.attributes[0], 16);
            std::memcpy(out.varyings, in.attributes[1], 16);
        });
        MTLSoftwareStages::RegisterFragment("rasterTestColor", [](const MTLSoftwareFragmentIn& in, MTLSoftwareFragmentOut& out) {
            std::memcpy(out.colors[0], in.varyings, 16);
            return true;
        });
        state.vertexFunction = MTLSoftwareStages::FindVertex("rasterTestVertex");
        state.fragmentFunction = MTLSoftwareStages::FindFragment("rasterTestColor");
        // Format, byte offset and buffer index: both attributes are read from buffer 0, the slot
        // that Draw fills.
        state.attributes[0] = {MTLVertexFormatFloat4, 0, 0};
        state.attributes[1] = {MTLVertexFormatFloat4, 16, 0};
        state.layouts[0].stride = sizeof(Vertex);
        SetColorTarget(MTLPixelFormatRGBA8Unorm);
    }

    // Takes the names out of the shared registry, so a stage replaced by one test, such as the one
    // that writes its own depth, is not found by the next.
    void TearDown() override
    {
        MTLSoftwareStages::Unregister("rasterTestVertex");
        MTLSoftwareStages::Unregister("rasterTestColor");
    }

    // Replaces the texture instead of clearing it, so what earlier draws left is dropped. The
    // tests count on a new texture reading as zero. Blend, cull, scissor and the other settings of
    // the state stay as they were.
    void SetColorTarget(uint32_t format)
    {
        state.colors[0].texture = std::make_shared<MTLTexture>(MTLTextureDescriptor::Texture2D(format, 8, 8));
    }

    // Depth starts at 1, the far end of the range, so that a less test passes for the first
    // surface in front of it. Stencil is left as created, which the tests read as 0.
    void SetDepthStencilTargets()
    {
        state.depth.texture = std::make_shared<MTLTexture>(MTLTextureDescriptor::Texture2D(MTLPixelFormatDepth32Float, 8, 8));
        state.stencil.texture = std::make_shared<MTLTexture>(MTLTextureDescriptor::Texture2D(MTLPixelFormatStencil8, 8, 8));
        const float one = 1.0f;
        // Addresses the pixels as one packed run of 64 floats, which holds because a row is 8 x 4
        // bytes with no padding.
        for (uint64_t pixel = 0; pixel < 64; ++pixel)
            std::memcpy(state.depth.texture->ImageBytes(0, 0, 0) + pixel * 4, &one, 4);
    }

    // Copies the vertices into a new buffer in slot 0 and draws them as one instance without
    // indices. The rasteriser is built for each draw because it looks up the target images and
    // bounds once, when made; a test may therefore swap targets or change the viewport between two
    // calls.
    void Draw(const std::vector<Vertex>& vertices, uint32_t primitiveType = 3)
    {
        auto buffer = std::make_shared<MTLBuffer>(nullptr, vertices.size() * sizeof(Vertex), 0);
        std::memcpy(buffer->Contents(), vertices.data(), vertices.size() * sizeof(Vertex));
        state.vertexResources.buffers[0] = buffer;
        MTLSoftwareDrawCall call;
        call.primitiveType = primitiveType;
        call.count = vertices.size();
        MTLSoftwareRasterizer(state).Draw(call);
    }

    // The full target as two triangles sharing the diagonal.
    void DrawFullQuad(const float (&color)[4], float z = 0.5f)
    {
        // Both triangles run clockwise on screen (top left, top right, bottom right, then top
        // left, bottom right, bottom left), so with the default winding they are front faces.
        Draw({At(-1, 1, z, color), At(1, 1, z, color), At(1, -1, z, color), At(-1, 1, z, color), At(1, -1, z, color), At(-1, -1, z, color)});
    }

    // Counts 4 bytes a pixel and 8 pixels a row, so it fits the RGBA8 target only. The test that
    // draws to a 16-byte float format reads its pixels itself.
    const uint8_t* Pixel(int x, int y) const { return state.colors[0].texture->ImageBytes(0, 0, 0) + (y * 8 + x) * 4; }
    uint8_t Red(int x, int y) const { return Pixel(x, y)[0]; }
    uint8_t Stencil(int x, int y) const { return state.stencil.texture->ImageBytes(0, 0, 0)[y * 8 + x]; }

    // The rectangle of pixels whose red channel is non-zero, as x0, y0, x1, y1 (exclusive), and
    // whether every pixel inside it is.
    std::vector<int> RedRectangle() const
    {
        // The bounds start inside out. With no red pixel they stay 8, 8, 0, 0, and the count of 0
        // differs from (0 - 8) * (0 - 8) = 64, so an empty target gives {8, 8, 0, 0, 0}, the value
        // the tests compare with when nothing should be drawn.
        int x0 = 8, y0 = 8, x1 = 0, y1 = 0, count = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (Red(x, y) != 0)
                {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                    ++count;
                }
        // Bounds alone would hide a hole or a missing triangle; comparing the count with the area
        // shows it.
        const bool solid = count == (x1 - x0) * (y1 - y0);
        return {x0, y0, x1, y1, solid ? 1 : 0};
    }

    // Settings last from one draw to the next within a test, so the loops over cases set anew what
    // the previous case changed.
    MTLSoftwareDrawState state;
};

// Window position (pixels, y down) to clip space for the 8 x 8 target.
float ClipX(float windowX) { return windowX / 4.0f - 1.0f; }
// Window y runs down and clip y up, hence the flip: 2.5 gives 0.375. Dividing by 4 is exact in
// floats for the half-pixel positions used here, so edges meant to pass through pixel centres
// really do.
float ClipY(float windowY) { return 1.0f - windowY / 4.0f; }

TEST_F(SoftwareRasterizerTest, AdjoiningTrianglesCoverEveryPixelOnceAndEdgesThroughCentresFollowTheTopLeftRule)
{
    // Additive blending shows a pixel covered twice (128) or not at all (0).
    state.blend[0] = {true, 0, 0, 1, 1, 1, 1, 15};
    // Each pixel must read 64. The centres on the shared diagonal are the telling ones: drawn by
    // both triangles they would read 128, by neither 0.
    DrawFullQuad(kQuarter);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Red(x, y), 64) << x << "," << y;

    // A rectangle whose edges run through pixel centres (1.5 to 4.5 across, 2.5 to 5.5 down)
    // owns its left and top centres, not its right and bottom ones, in either winding.
    for (bool reversed : {false, true})
    {
        SetColorTarget(MTLPixelFormatRGBA8Unorm);
        // Back to plain overwriting; this half of the test only looks at which pixels are
        // non-zero.
        state.blend[0] = MTLSoftwareBlend();
        const float l = ClipX(1.5f), r = ClipX(4.5f), t = ClipY(2.5f), b = ClipY(5.5f);
        std::vector<Vertex> quad = {At(l, t, 0, kRed), At(r, t, 0, kRed), At(r, b, 0, kRed), At(l, t, 0, kRed), At(r, b, 0, kRed), At(l, b, 0, kRed)};
        // Reversing the six vertices turns the winding of both triangles and swaps their order.
        // Nothing is culled, so the same pixels have to be covered.
        if (reversed)
            std::reverse(quad.begin(), quad.end());
        Draw(quad);
        // Across, the centres 1.5, 2.5 and 3.5 are owned and 4.5 is not, giving columns 1 to 3;
        // down, 2.5 is owned and 5.5 is not, giving rows 2 to 4. The ends in the rectangle are
        // exclusive.
        EXPECT_EQ(RedRectangle(), (std::vector<int>{1, 2, 4, 5, 1})) << reversed;
    }
}

// The second triangle of a strip, taken in plain vertex order (top right, bottom left, bottom
// right), runs the other way round from the first. Unless its facing is corrected, culling removes
// one of the two triangles and the square is no longer solid.
TEST_F(SoftwareRasterizerTest, TriangleStripsKeepTheirFacingAndCullingFollowsTheWinding)
{
    const float l = ClipX(0), r = ClipX(4), t = ClipY(0), b = ClipY(4);
    // Clockwise on screen (y down): top left, top right, bottom left, then bottom right.
    const std::vector<Vertex> strip = {At(l, t, 0, kRed), At(r, t, 0, kRed), At(l, b, 0, kRed), At(r, b, 0, kRed)};
    struct Case
    {
        uint32_t cullMode;
        uint32_t winding;
        bool drawn;
    };
    // Cull mode, front winding, expected result. The strip is clockwise, so it is a front face
    // with winding 0 and a back face with winding 1: {2, 1} culls back faces and loses it, {1, 1}
    // culls front faces and keeps it.
    const Case cases[] = {{0, 0, true}, {2, 0, true}, {1, 0, false}, {2, 1, false}, {1, 1, true}};
    for (const Case& c : cases)
    {
        SetColorTarget(MTLPixelFormatRGBA8Unorm);
        state.cullMode = c.cullMode;
        state.frontFacingWinding = c.winding;
        Draw(strip, 4);
        EXPECT_EQ(RedRectangle(), c.drawn ? (std::vector<int>{0, 0, 4, 4, 1}) : (std::vector<int>{8, 8, 0, 0, 0})) << c.cullMode << " " << c.winding;
    }
}

TEST_F(SoftwareRasterizerTest, VaryingsArePerspectiveCorrect)
{
    // A float target, because the comparison below allows 1e-4 while one step of an 8-bit channel
    // is already about 0.004.
    SetColorTarget(MTLPixelFormatRGBA32Float);
    const float zero[4] = {0, 0, 0, 1}, one[4] = {1, 0, 0, 1};
    // The right edge is twice as far away (w 2): halfway across the screen lies a third of the
    // way along the surface, not half.
    Draw({At(-1, 1, 0, zero), At(1, 1, 0, one, 2.0f), At(1, -1, 0, one, 2.0f), At(-1, 1, 0, zero), At(1, -1, 0, one, 2.0f), At(-1, -1, 0, zero)});
    // Reads row 3 at 16 bytes a pixel. Depth and colour do not vary down the screen, so one row is
    // enough.
    const auto value = [&](int x) {
        float red;
        std::memcpy(&red, state.colors[0].texture->ImageBytes(0, 0, 0) + (3 * 8 + x) * 16, 4);
        return red;
    };
    // Pixel centre x + 0.5 of 8: screen fraction s, surface fraction s / (2 - s).
    for (int x : {0, 3, 4, 7})
    {
        // For x = 3, s is 0.4375 and the expected red 0.4375 / 1.5625 = 0.28; interpolation that
        // ignored w would give 0.4375.
        const float s = (x + 0.5f) / 8.0f;
        EXPECT_NEAR(value(x), s / (2.0f - s), 1e-4f) << x;
    }
}

// A flat varying holds the triangle's last vertex's value everywhere; a fragment's own depth
// replaces the interpolated one in the depth test and write.
TEST_F(SoftwareRasterizerTest, FlatVaryingsTakeTheLastVertexAndFragmentDepthReplacesTheInterpolatedOne)
{
    // Registers the stage under the same name with a fourth argument, the mask of flat varyings:
    // bit 0 is varying 0, the red channel. The other three are interpolated as before.
    MTLSoftwareStages::RegisterVertex(
        "rasterTestVertex", 4,
        [](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
            std::memcpy(out.position, in.attributes[0], 16);
            std::memcpy(out.varyings, in.attributes[1], 16);
        },
        0x1u);
    MTLSoftwareStages::RegisterFragment("rasterTestColor", [](const MTLSoftwareFragmentIn& in, MTLSoftwareFragmentOut& out) {
        std::memcpy(out.colors[0], in.varyings, 16);
        out.writesDepth = true;
        out.depth = 0.25f;
        return true;
    });
    // The state still holds the functions found in SetUp, so the new ones have to be fetched.
    state.vertexFunction = MTLSoftwareStages::FindVertex("rasterTestVertex");
    state.fragmentFunction = MTLSoftwareStages::FindFragment("rasterTestColor");
    SetDepthStencilTargets();
    const float half = 0.5f;
    // Lowers the stored depth from 1 to 0.5. Against 1 the interpolated 0.9 would pass as well,
    // and the colour could not tell which of the two depths had been tested.
    for (uint64_t pixel = 0; pixel < 64; ++pixel)
        std::memcpy(state.depth.texture->ImageBytes(0, 0, 0) + pixel * 4, &half, 4);
    state.depthStencil.depthCompare = 1;  // less
    state.depthStencil.depthWrite = true;
    // Red (the flat channel) runs 0 to 1 across the corners, but the last corner's 1 fills the
    // triangle; its depth 0.9 would lose to the stored 0.5, the fragment's 0.25 wins and is stored.
    const float black[4] = {0, 0, 0, 1};
    Draw({At(-1, 1, 0.9f, black), At(1, 1, 0.9f, black), At(1, -1, 0.9f, kRed)});
    // The centre of pixel (6, 1) gives the last corner a weight of 1.5 / 8 = 0.19, so interpolated
    // red would be about 48 instead of 255.
    EXPECT_EQ(Red(6, 1), 255);
    EXPECT_EQ(Red(7, 5), 255);
    float stored = 0.0f;
    std::memcpy(&stored, state.depth.texture->ImageBytes(0, 0, 0) + (1 * 8 + 6) * 4, 4);
    EXPECT_EQ(stored, 0.25f);
}

// A depth bias moves a triangle's depth by units of the float depth's spacing at its largest
// depth plus a multiple of its steepest slope, limited by the clamp.
TEST_F(SoftwareRasterizerTest, DepthBiasAddsConstantUnitsAndTheSlopeWithinTheClamp)
{
    // The depth compare stays at always, so each case overwrites what the one before it stored and
    // the target needs no reset.
    SetDepthStencilTargets();
    state.depthStencil.depthWrite = true;
    // Depth runs from 0.25 at the left edge to 0.75 at the right: 1/16 a pixel; floats at
    // 0.75 lie 2^-24 apart.
    const float unit = std::ldexp(1.0f, -24);
    struct Case
    {
        float bias, slopeScale, clamp;
        double offset;
    };
    // The steepest slope is 1/16 a pixel, so a slope scale of 2 adds 2 / 16 = 0.125. With a clamp
    // of 0.1 the sum is cut to 0.1; a negative clamp limits from below, so -0.125 becomes -0.05.
    // The last case adds both parts unclamped: 0.5 / 16 = 0.03125 less four units.
    const Case cases[] = {{0, 0, 0, 0}, {-4, 0, 0, -4.0 * unit}, {0, 2, 0, 0.125}, {4, 2, 0.1f, 0.1f}, {0, -2, -0.05f, -0.05f}, {-4, 0.5f, 0, 0.03125 - 4.0 * unit}};
    for (const Case& c : cases)
    {
        state.depthBias = c.bias;
        state.depthSlopeScale = c.slopeScale;
        state.depthBiasClamp = c.clamp;
        Draw({At(-1, 1, 0.25f, kRed), At(1, 1, 0.75f, kRed), At(1, -1, 0.75f, kRed), At(-1, 1, 0.25f, kRed), At(1, -1, 0.75f, kRed), At(-1, -1, 0.25f, kRed)});
        // In row 2, pixel 0 lies in the lower triangle and pixel 5 in the upper one, so both are
        // checked. The unit comes from the triangle's largest depth, 0.75, even at pixel 0, whose
        // own depth is only 0.28125.
        for (int x : {0, 5})
        {
            float stored = 0.0f;
            std::memcpy(&stored, state.depth.texture->ImageBytes(0, 0, 0) + (2 * 8 + x) * 4, 4);
            // The expected depth is summed in double and rounded to float once, and the comparison
            // is exact, so an error of one float step shows.
            EXPECT_EQ(stored, float(0.25 + 0.5 * (x + 0.5) / 8.0 + c.offset)) << c.bias << " " << c.slopeScale << " " << c.clamp << " at " << x;
        }
    }
}

TEST_F(SoftwareRasterizerTest, DepthTestKeepsTheNearestSurfaceInEitherOrderWithinTheViewportDepthRange)
{
    SetDepthStencilTargets();
    state.depthStencil.depthCompare = 1;  // less
    state.depthStencil.depthWrite = true;
    DrawFullQuad(kRed, 0.25f);
    DrawFullQuad(kGreen, 0.75f);
    EXPECT_EQ(Pixel(3, 3)[0], 255);
    EXPECT_EQ(Pixel(3, 3)[1], 0);
    // A nearer surface drawn later replaces the red one, after a farther one drawn later has
    // failed to.
    DrawFullQuad(kGreen, 0.1f);
    EXPECT_EQ(Pixel(3, 3)[1], 255);
    float stored;
    std::memcpy(&stored, state.depth.texture->ImageBytes(0, 0, 0) + (3 * 8 + 3) * 4, 4);
    EXPECT_FLOAT_EQ(stored, 0.1f);

    // A depth range of 0.5 to 1 maps clip depth 0.5 to 0.75.
    state.viewport[4] = 0.5;
    state.viewport[5] = 1.0;
    // Always, since the 0.1 stored above would reject the 0.75 expected here under a less test.
    state.depthStencil.depthCompare = 7;
    DrawFullQuad(kRed, 0.5f);
    std::memcpy(&stored, state.depth.texture->ImageBytes(0, 0, 0) + (3 * 8 + 3) * 4, 4);
    EXPECT_FLOAT_EQ(stored, 0.75f);

    // Geometry in front of the near plane is clipped away, or with depth clamped drawn at it.
    SetColorTarget(MTLPixelFormatRGBA8Unorm);
    DrawFullQuad(kRed, -0.5f);
    EXPECT_EQ(RedRectangle(), (std::vector<int>{8, 8, 0, 0, 0}));
    state.depthClamp = true;
    DrawFullQuad(kRed, -0.5f);
    EXPECT_EQ(RedRectangle(), (std::vector<int>{0, 0, 8, 8, 1}));
    // The clamp is to the viewport's depth range, still 0.5 to 1 here, so the stored value is 0.5
    // and not 0.
    std::memcpy(&stored, state.depth.texture->ImageBytes(0, 0, 0) + (3 * 8 + 3) * 4, 4);
    EXPECT_FLOAT_EQ(stored, 0.5f);
}

TEST_F(SoftwareRasterizerTest, StencilMarksAreaThatALaterDrawIsLimitedTo)
{
    SetDepthStencilTargets();
    state.stencilReference = 1;
    state.depthStencil.front.depthStencilPass = 2;  // replace
    // Both faces get the same operations, so the marking does not depend on which way the quad
    // faces.
    state.depthStencil.back = state.depthStencil.front;
    state.fragmentFunction = nullptr;               // stencil only: colours untouched
    // Columns 2 to 4 and rows 1 to 4, the area the second draw must fill: {2, 1, 5, 5}.
    state.scissor[0] = 2, state.scissor[1] = 1, state.scissor[2] = 3, state.scissor[3] = 4;
    DrawFullQuad(kGreen);
    EXPECT_EQ(Stencil(2, 1), 1);
    EXPECT_EQ(Stencil(1, 1), 0);
    EXPECT_EQ(RedRectangle(), (std::vector<int>{8, 8, 0, 0, 0}));

    state.fragmentFunction = MTLSoftwareStages::FindFragment("rasterTestColor");
    // A scissor width of 0 means the whole target, so the area limit below comes from the stencil
    // alone.
    std::memset(state.scissor, 0, sizeof(state.scissor));
    MTLSoftwareStencilFace equal;
    equal.compare = 2;
    equal.stencilFail = 3;  // increment where the test fails
    state.depthStencil.front = state.depthStencil.back = equal;
    DrawFullQuad(kRed);
    EXPECT_EQ(RedRectangle(), (std::vector<int>{2, 1, 5, 5, 1}));
    // This pixel held 0 and failed against reference 1, so it was not drawn but counted up to 1.
    // The marked pixels passed and keep their 1, which leaves the whole stencil at 1.
    EXPECT_EQ(Stencil(0, 0), 1);
    EXPECT_EQ(Stencil(2, 1), 1);

    // Back faces test against their own reference: every pixel holds 1 now, so a reversed quad
    // with back reference 2 fails (incrementing to 2), then passes.
    SetColorTarget(MTLPixelFormatRGBA8Unorm);
    // The front reference stays 1. If back faces used it, the next draw would pass at once instead
    // of failing.
    state.backStencilReference = 2;
    const float l = ClipX(0), r = ClipX(8), t = ClipY(0), b = ClipY(8);
    // Counter-clockwise on screen, so back faces. The two triangles cover each pixel once, which
    // matters here: a second hit in the same draw would find the 2 just written and pass.
    Draw({At(l, t, 0, kRed), At(l, b, 0, kRed), At(r, b, 0, kRed), At(l, t, 0, kRed), At(r, b, 0, kRed), At(r, t, 0, kRed)});
    EXPECT_EQ(RedRectangle(), (std::vector<int>{8, 8, 0, 0, 0})) << "no pixel holds 2 yet";
    EXPECT_EQ(Stencil(0, 0), 2);
    Draw({At(l, t, 0, kRed), At(l, b, 0, kRed), At(r, b, 0, kRed), At(l, t, 0, kRed), At(r, b, 0, kRed), At(r, t, 0, kRed)});
    EXPECT_EQ(RedRectangle(), (std::vector<int>{0, 0, 8, 8, 1}));
}

TEST_F(SoftwareRasterizerTest, BlendingAndWriteMaskCombineWithTheTarget)
{
    struct Case
    {
        MTLSoftwareBlend blend;
        uint8_t expected[4];
    };
    const float halfRed[4] = {1, 0, 0, 0.5f};
    // Over a target cleared to (0, 0, 1, 1): source-alpha blending, then a red-only write.
    const Case cases[] = {
        {{true, 0, 0, 4, 5, 1, 5}, {128, 0, 128, 255}},
        {{false, 0, 0, 1, 0, 1, 0, 8}, {255, 0, 255, 255}},
        {{true, 4, 0, 1, 1, 1, 1, 15}, {255, 0, 255, 255}},  // max of source and target
    };
    for (const Case& c : cases)
    {
        SetColorTarget(MTLPixelFormatRGBA8Unorm);
        // Each case starts from opaque blue, because the blend reads the target and the masked
        // write leaves three channels of it standing.
        for (uint64_t pixel = 0; pixel < 64; ++pixel)
        {
            const uint8_t blue[4] = {0, 0, 255, 255};
            std::memcpy(state.colors[0].texture->ImageBytes(0, 0, 0) + pixel * 4, blue, 4);
        }
        state.blend[0] = c.blend;
        DrawFullQuad(halfRed);
        // The tolerance of 1 allows for a half (127.5) being rounded either way.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(Pixel(5, 6)[channel], c.expected[channel], 1) << channel;
    }
}

TEST_F(SoftwareRasterizerTest, ViewportAndScissorBoundWhatIsDrawn)
{
    struct Case
    {
        double viewport[4];
        uint64_t scissor[4];
        std::vector<int> rectangle;
    };
    // In turn: the viewport alone places the quad; the scissor alone cuts it; the two overlap in
    // the single pixel (2, 2); and a scissor reaching to 16 is cut off at the target's edge, 8.
    const Case cases[] = {
        {{4, 0, 4, 4}, {0, 0, 0, 0}, {4, 0, 8, 4, 1}},
        {{0, 0, 0, 0}, {1, 2, 3, 5}, {1, 2, 4, 7, 1}},
        {{2, 2, 4, 4}, {0, 0, 3, 3}, {2, 2, 3, 3, 1}},
        {{0, 0, 0, 0}, {6, 6, 10, 10}, {6, 6, 8, 8, 1}},
    };
    for (const Case& c : cases)
    {
        SetColorTarget(MTLPixelFormatRGBA8Unorm);
        // Copies x, y, width and height only and leaves the depth range in entries 4 and 5 at 0 to
        // 1. A width of 0 stands for the whole target, for viewport and scissor alike.
        std::copy(c.viewport, c.viewport + 4, state.viewport);
        std::copy(c.scissor, c.scissor + 4, state.scissor);
        DrawFullQuad(kRed);
        EXPECT_EQ(RedRectangle(), c.rectangle) << c.viewport[0] << " " << c.scissor[0];
    }
}

// A clip coordinate of 1e8 lies about 4e8 pixels out, or 1e11 steps of 1/256 pixel. Products of
// two such positions, near 1e22, do not fit 64-bit integers, so edge tests on the raw corners
// would overflow.
TEST_F(SoftwareRasterizerTest, TrianglesReachingFarOutsideTheViewStillCoverExactlyWhatTheyShould)
{
    // Corners a hundred million viewports away: the visible part is the whole target, or the
    // half of it on one side of the diagonal.
    Draw({At(-1, 1, 0, kRed), At(1e8f, 1, 0, kRed), At(-1, -1e8f, 0, kRed)});
    EXPECT_EQ(RedRectangle(), (std::vector<int>{0, 0, 8, 8, 1}));
    SetColorTarget(MTLPixelFormatRGBA8Unorm);
    // The long edge runs through the target's top left and bottom right corners, and the third
    // corner lies below and to the left of it.
    Draw({At(-1e8f, 1e8f, 0, kRed), At(1e8f, -1e8f, 0, kRed), At(-1e8f, -1e8f, 0, kRed)});
    // Off the diagonal (whose centres lie on the edge): drawn exactly below it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            if (x != y)
            {
                EXPECT_EQ(Red(x, y) != 0, y > x) << x << "," << y;
            }
        }
}

TEST_F(SoftwareRasterizerTest, IndexedDrawsFetchVerticesThroughIndicesAndBaseVertex)
{
    auto vertices = std::make_shared<MTLBuffer>(nullptr, 5 * sizeof(Vertex), 0);
    // Vertex 0 is a green decoy. With the base vertex of 1 added, indices 0 to 3 reach the red
    // corners behind it.
    const Vertex quad[5] = {At(0, 0, 0, kGreen), At(-1, 1, 0, kRed), At(1, 1, 0, kRed), At(1, -1, 0, kRed), At(-1, -1, 0, kRed)};
    std::memcpy(vertices->Contents(), quad, sizeof(quad));
    state.vertexResources.buffers[0] = vertices;
    auto indices = std::make_shared<MTLBuffer>(nullptr, 16, 0);
    // The 9s at both ends are not part of the draw. The offset of 2 is in bytes and skips the
    // first 16-bit index, and the count of 6 stops before the last. Either 9 would name vertex 10
    // of a buffer that holds 5.
    const uint16_t corners[8] = {9, 0, 1, 2, 0, 2, 3, 9};
    std::memcpy(indices->Contents(), corners, sizeof(corners));
    MTLSoftwareDrawCall call;
    call.count = 6;
    call.indexBuffer = indices;
    call.indexOffset = 2;
    call.baseVertex = 1;
    MTLSoftwareRasterizer(state).Draw(call);
    EXPECT_EQ(RedRectangle(), (std::vector<int>{0, 0, 8, 8, 1}));
    EXPECT_EQ(Pixel(4, 4)[1], 0);
}

TEST(SoftwareStageResources, SamplingFiltersAndAddressesAsTheSamplerSays)
{
    MTLSoftwareStageResources resources;
    resources.textures[2] = std::make_shared<MTLTexture>(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 1));
    const uint8_t texels[8] = {0, 0, 0, 255, 255, 0, 0, 255};
    resources.textures[2]->ReplaceRegion(0, 0, 2, 1, texels, 8);
    MTLSamplerDescriptor linear;
    linear.minFilter = linear.magFilter = MTLSamplerMinMagFilterLinear;
    MTLSamplerDescriptor repeat;
    repeat.sAddressMode = MTLSamplerAddressModeRepeat;
    struct Case
    {
        const MTLSamplerDescriptor* sampler;
        float u;
        float red;
    };
    const MTLSamplerDescriptor nearest;
    // The texel centres lie at 0.25 (black) and 0.75 (red), so linear filtering gives half red
    // midway, at 0.5. At 0 it stays black because the edge texel is repeated; wrapping round would
    // mix in the red. Repeating turns 1.75 into 0.75 and -0.75 into 0.25.
    const Case cases[] = {{&nearest, 0.25f, 0.0f}, {&nearest, 0.75f, 1.0f}, {&linear, 0.5f, 0.5f}, {&linear, 0.0f, 0.0f}, {&linear, 1.0f, 1.0f},
        {&repeat, 1.75f, 1.0f}, {&nearest, 1.75f, 1.0f}, {&repeat, -0.75f, 0.0f}};
    for (const Case& c : cases)
    {
        float rgba[4];
        resources.Sample(2, *c.sampler, c.u, 0.5f, rgba);
        EXPECT_NEAR(rgba[0], c.red, 1e-6f) << c.u;
        EXPECT_FLOAT_EQ(rgba[3], 1.0f);
    }
    // Filled with ones so that the zero alpha has to come from the call: sampling a slot with no
    // texture writes the result, it does not leave it alone.
    float rgba[4] = {1, 1, 1, 1};
    resources.Sample(3, nearest, 0.5f, 0.5f, rgba);
    EXPECT_EQ(rgba[3], 0.0f);
}

// Gives the library its function names; the pixels come from the C++ stages registered under those
// names, not from these bodies. Only encodedVertex has a vertex stage. The function for the log
// test has a name no other test draws with, so a notice given elsewhere cannot affect its count.
const char* kEncodedProgram = R"(
struct Inputs { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; };
vertex float4 encodedVertex(Inputs in [[stage_in]]) { return in.position; }
vertex float4 unregisteredVertex(Inputs in [[stage_in]]) { return in.position; }
vertex float4 toldOnceVertex(Inputs in [[stage_in]]) { return in.position; }
fragment half4 encodedFragment(texture2d<half> tint [[texture(0)]]) { return 1; }
)";

// A pass on a device of its own: an 8 x 8 colour target cleared to blue, with float depth.
class EncodedSoftwareDrawTest : public ::testing::Test
{
protected:
    // Switches software draws on, registers the stages and makes the pass's textures. The tint is
    // white, so multiplying by it keeps the colour. An unbound texture would sample with alpha 0,
    // so a pixel of opaque red also shows that the encoder's texture binding reached the fragment
    // stage.
    void SetUp() override
    {
        MTLDeviceConfiguration configuration;
        configuration.softwareDraws = true;
        device.Configure(configuration);
        MTLSoftwareStages::RegisterVertex("encodedVertex", 4, [](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
            std::memcpy(out.position, in.attributes[0], 16);
            std::memcpy(out.varyings, in.attributes[1], 16);
        });
        // The colour times the tint texture's centre.
        MTLSoftwareStages::RegisterFragment("encodedFragment", [](const MTLSoftwareFragmentIn& in, MTLSoftwareFragmentOut& out) {
            float tint[4];
            in.resources->Sample(0, 0, 0.5f, 0.5f, tint);
            for (int c = 0; c < 4; ++c)
                out.colors[0][c] = in.varyings[c] * tint[c];
            return true;
        });
        library = device.NewLibraryWithSource(kEncodedProgram, MTLCompileOptions(), nullptr);
        MTLTextureDescriptor target = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 8, 8);
        target.usage = MTLTextureUsageRenderTarget;
        color = device.NewTexture(target);
        // The same descriptor serves for the depth texture: size and usage stay, only the format
        // changes.
        target.pixelFormat = MTLPixelFormatDepth32Float;
        depth = device.NewTexture(target);
        tint = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 1, 1));
        const uint8_t white[4] = {255, 255, 255, 255};
        tint->ReplaceRegion(0, 0, 1, 1, white, 4);
    }

    void TearDown() override
    {
        MTLSoftwareStages::Unregister("encodedVertex");
        MTLSoftwareStages::Unregister("encodedFragment");
        // Applies to each test of this fixture: a validation error raised by the device fails the
        // test even when the pixels are right.
        EXPECT_TRUE(device.ValidationErrors().empty());
    }

    // The vertex layout matches Vertex, and the colour and depth formats match the textures that
    // BeginPass attaches.
    std::shared_ptr<MTLRenderPipelineState> Pipeline(const char* vertexFunction)
    {
        MTLRenderPipelineDescriptor descriptor;
        descriptor.vertexFunction = library->NewFunctionWithName(vertexFunction);
        descriptor.fragmentFunction = library->NewFunctionWithName("encodedFragment");
        descriptor.vertexDescriptor.attributes[0] = {MTLVertexFormatFloat4, 0, 0};
        descriptor.vertexDescriptor.attributes[1] = {MTLVertexFormatFloat4, 16, 0};
        descriptor.vertexDescriptor.layouts[0].stride = sizeof(Vertex);
        descriptor.colorAttachments[0].pixelFormat = MTLPixelFormatRGBA8Unorm;
        descriptor.depthAttachmentPixelFormat = MTLPixelFormatDepth32Float;
        return device.NewRenderPipelineState(descriptor, nullptr);
    }

    std::shared_ptr<MTLBuffer> Vertices(const std::vector<Vertex>& vertices)
    {
        std::shared_ptr<MTLBuffer> buffer = device.NewBuffer(vertices.size() * sizeof(Vertex), 0);
        std::memcpy(buffer->Contents(), vertices.data(), vertices.size() * sizeof(Vertex));
        return buffer;
    }

    // Opens a pass that clears to blue and far depth. Only red and blue of the clear colour are
    // set; green, alpha and the clear depth keep their defaults, and the tests expect (0, 0, 255,
    // 255). The tint is bound here because bindings belong to one encoder and do not carry over to
    // the next pass.
    std::shared_ptr<MTLRenderCommandEncoder> BeginPass(MTLCommandBuffer& commandBuffer)
    {
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = color;
        pass.colorAttachments[0].loadAction = MTLLoadActionClear;
        pass.colorAttachments[0].storeAction = MTLStoreActionStore;
        pass.colorAttachments[0].clearColor[0] = 0.0;
        pass.colorAttachments[0].clearColor[2] = 1.0;
        pass.depthAttachment.texture = depth;
        pass.depthAttachment.loadAction = MTLLoadActionClear;
        pass.depthAttachment.storeAction = MTLStoreActionStore;
        std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer.RenderCommandEncoder(pass);
        encoder->SetFragmentTexture(tint, 0);
        return encoder;
    }

    // A less depth test that writes, and a full-target quad at depth z.
    void SetLessDepthTest(MTLRenderCommandEncoder& encoder)
    {
        MTLDepthStencilDescriptor less;
        less.depthCompareFunction = MTLCompareFunctionLess;
        less.depthWriteEnabled = true;
        encoder.SetDepthStencilState(device.NewDepthStencilState(less));
    }
    // The corners are in strip order (top left, top right, bottom left, bottom right), so the
    // buffer has to be drawn as a triangle strip of 4.
    std::shared_ptr<MTLBuffer> Quad(float z, const float (&rgba)[4])
    {
        return Vertices({At(-1, 1, z, rgba), At(1, 1, z, rgba), At(-1, -1, z, rgba), At(1, -1, z, rgba)});
    }

    const uint8_t* Pixel(int x, int y) const { return color->ImageBytes(0, 0, 0) + (y * 8 + x) * 4; }

    // Declared first, so it is destroyed after the library and textures made from it.
    MTLDevice device;
    std::shared_ptr<MTLLibrary> library;
    std::shared_ptr<MTLTexture> color, depth, tint;
};

TEST_F(EncodedSoftwareDrawTest, DrawsWithRegisteredStagesAreRasterisedWhenThePassRunsOthersOnlyRecorded)
{
    struct Case
    {
        const char* vertexFunction;
        bool softwareDraws;
        bool drawn;
    };
    // Function, software draws switched on, pixels expected. Both must hold, a registered stage
    // and the switch, for red to appear; otherwise the pass still runs and leaves its clear
    // colour.
    const Case cases[] = {{"encodedVertex", true, true}, {"unregisteredVertex", true, false}, {"encodedVertex", false, false}};
    for (const Case& c : cases)
    {
        MTLDeviceConfiguration configuration;
        configuration.softwareDraws = c.softwareDraws;
        device.Configure(configuration);
        std::shared_ptr<MTLCommandBuffer> commandBuffer = device.NewCommandQueue()->CommandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = BeginPass(*commandBuffer);
        encoder->SetRenderPipelineState(Pipeline(c.vertexFunction));
        // The left half of the target.
        encoder->SetVertexBuffer(Vertices({At(-1, 1, 0.5f, kRed), At(0, 1, 0.5f, kRed), At(0, -1, 0.5f, kRed), At(-1, -1, 0.5f, kRed)}), 0, 0);
        encoder->DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4, 1);
        // The call is recorded in each of the cases, including the two that draw nothing.
        ASSERT_EQ(encoder->Calls().back().method, "drawPrimitives:vertexStart:vertexCount:instanceCount:");
        encoder->EndEncoding();
        commandBuffer->Commit();
        commandBuffer->WaitUntilCompleted();
        // Not drawn yet when encoded: the clear comes first at commit.
        const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
        EXPECT_EQ(std::memcmp(Pixel(1, 1), c.drawn ? red : blue, 4), 0) << c.vertexFunction << " " << c.softwareDraws;
        EXPECT_EQ(std::memcmp(Pixel(6, 6), blue, 4), 0);
    }
}

// A function without a stage is told once by name, however often it is drawn.
TEST_F(EncodedSoftwareDrawTest, AFunctionWithoutAStageIsToldOnceByName)
{
    MTLDeviceConfiguration configuration;
    configuration.softwareDraws = true;
    device.Configure(configuration);
    DeviceLogCapture log;
    // Two frames with two draws each, and a new pipeline and command buffer in each frame, so a
    // notice kept once per pipeline or per encoder would still appear twice.
    for (int frame = 0; frame < 2; ++frame)
    {
        std::shared_ptr<MTLCommandBuffer> commandBuffer = device.NewCommandQueue()->CommandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = BeginPass(*commandBuffer);
        encoder->SetRenderPipelineState(Pipeline("toldOnceVertex"));
        encoder->SetVertexBuffer(Vertices({At(-1, 1, 0.5f, kRed), At(0, 1, 0.5f, kRed), At(0, -1, 0.5f, kRed)}), 0, 0);
        encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, 3, 1);
        encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, 3, 1);
        encoder->EndEncoding();
        commandBuffer->Commit();
    }
    const std::string text = log.Text();
    const std::string told = "the software GPU has no stage for the function 'toldOnceVertex'";
    ASSERT_NE(text.find(told), std::string::npos) << text;
    // Searches again from one character past the first match; finding nothing proves there was a
    // single notice.
    EXPECT_EQ(text.find(told, text.find(told) + 1), std::string::npos) << text;
}

// A command buffer presenting a drawable the host will not show runs its passes' load and store
// actions but not its software draws; one presenting a drawable that is seen draws.
TEST_F(EncodedSoftwareDrawTest, BuffersPresentingAnUnseenDrawableLeaveTheirDrawsOut)
{
    MTLDeviceConfiguration configuration;
    configuration.softwareDraws = true;
    device.Configure(configuration);
    CAMetalLayer layer;
    for (const bool unseen : { true, false })
    {
        // Marks the texture itself, the one the drawable below wraps.
        color->SetUnseen(unseen);
        std::shared_ptr<MTLCommandBuffer> commandBuffer = device.NewCommandQueue()->CommandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = BeginPass(*commandBuffer);
        encoder->SetRenderPipelineState(Pipeline("encodedVertex"));
        encoder->SetVertexBuffer(Vertices({At(-1, 1, 0.5f, kRed), At(1, 1, 0.5f, kRed), At(-1, -1, 0.5f, kRed), At(1, -1, 0.5f, kRed)}), 0, 0);
        encoder->DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4, 1);
        encoder->EndEncoding();
        // The drawable is named only after the draw has been encoded, so whether to leave the draw
        // out cannot be settled before commit.
        commandBuffer->PresentDrawable(std::make_shared<CAMetalDrawable>(&layer, color));
        commandBuffer->Commit();
        commandBuffer->WaitUntilCompleted();
        const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
        EXPECT_EQ(std::memcmp(Pixel(3, 3), unseen ? blue : red, 4), 0) << unseen;
    }
    // The unseen drawable counts as presented too; only its drawing is left out.
    EXPECT_EQ(layer.DrawablesPresented(), 2u);
}

// The encoder's depth bias reaches the draws after it: a coplanar quad drawn nearer by a unit
// passes a less test against the first.
TEST_F(EncodedSoftwareDrawTest, TheEncodersDepthBiasMovesTheDrawsAfterIt)
{
    // With no bias the green quad has the stored depth, 0.5, and equal is not less. With -1 it
    // moves to 0.5 - 2^-24, the spacing of floats at 0.5, which is just enough to pass.
    for (const float bias : {0.0f, -1.0f})
    {
        std::shared_ptr<MTLCommandBuffer> commandBuffer = device.NewCommandQueue()->CommandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = BeginPass(*commandBuffer);
        encoder->SetRenderPipelineState(Pipeline("encodedVertex"));
        SetLessDepthTest(*encoder);
        encoder->SetVertexBuffer(Quad(0.5f, kRed), 0, 0);
        encoder->DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4, 1);
        // Set between the draws, so it must not reach the red quad already encoded. Were both
        // quads moved, their depths would be equal again and green would lose.
        encoder->SetDepthBias(bias, 0.0f, 0.0f);
        encoder->SetVertexBuffer(Quad(0.5f, kGreen), 0, 0);
        encoder->DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4, 1);
        encoder->EndEncoding();
        commandBuffer->Commit();
        commandBuffer->WaitUntilCompleted();
        EXPECT_EQ(Pixel(3, 3)[1], bias != 0.0f ? 255 : 0) << bias;
    }
}

// Three draws share one encoder and change its state in between. They run only at commit, so each
// needs the scissor and buffer captured when it was encoded; read at commit, the last settings
// would apply to all three.
TEST_F(EncodedSoftwareDrawTest, DrawsReadTheDepthStencilStateScissorAndBuffersSetBeforeThem)
{
    std::shared_ptr<MTLCommandBuffer> commandBuffer = device.NewCommandQueue()->CommandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> encoder = BeginPass(*commandBuffer);
    encoder->SetRenderPipelineState(Pipeline("encodedVertex"));
    SetLessDepthTest(*encoder);
    encoder->SetVertexBuffer(Quad(0.25f, kRed), 0, 0);
    encoder->DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4, 1);
    // Limits the two green quads to the right half, columns 4 to 7. The red quad was encoded
    // before it and fills the whole target.
    encoder->SetScissorRect(4, 0, 4, 8);
    encoder->SetVertexBuffer(Quad(0.75f, kGreen), 0, 0);
    encoder->DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4, 1);
    // Nearer than the red quad's 0.25, so it wins in the right half, where the 0.75 quad before it
    // lost.
    encoder->SetVertexBuffer(Quad(0.1f, kGreen), 0, 0);
    encoder->DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4, 1);
    encoder->EndEncoding();
    commandBuffer->Commit();
    commandBuffer->WaitUntilCompleted();
    EXPECT_EQ(Pixel(1, 1)[0], 255);   // the far green quad lost, the near one was scissored away
    EXPECT_EQ(Pixel(5, 1)[1], 255);
    EXPECT_EQ(Pixel(5, 1)[0], 0);
}
}
