#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Metal/MTLSoftwareStages.h"

class MTLBuffer;
class MTLTexture;
struct MTLRenderEncoderState;
struct MTLRenderPassDescriptor;

// The numbers below are the values of the platform's enumerations (compare functions, stencil
// operations, blend factors and operations, colour write masks, cull modes, windings, step
// functions, primitive and index types), so a pipeline or depth-stencil description carries
// over unchanged.

// Where vertex attribute n comes from; format 0 leaves the attribute unset.
struct MTLSoftwareVertexAttribute
{
    uint32_t format = 0;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};

struct MTLSoftwareVertexLayout
{
    uint32_t stride = 0;
    uint32_t stepFunction = 1;  // 0 constant, 1 per vertex, 2 per instance
    uint32_t stepRate = 1;
};

// Blending of one colour target. Factors: 0 zero, 1 one, 2 source colour, 3 one minus source
// colour, 4 source alpha, 5 one minus source alpha, 6 destination colour, 7 one minus destination
// colour, 8 destination alpha, 9 one minus destination alpha, 10 source alpha saturated, 11 blend
// colour, 12 one minus blend colour, 13 blend alpha, 14 one minus blend alpha. Operations: 0 add,
// 1 subtract, 2 reverse subtract, 3 min, 4 max. Write mask: 8 red, 4 green, 2 blue, 1 alpha.
struct MTLSoftwareBlend
{
    bool enabled = false;
    uint32_t rgbOperation = 0;
    uint32_t alphaOperation = 0;
    uint32_t sourceRGB = 1;
    uint32_t destinationRGB = 0;
    uint32_t sourceAlpha = 1;
    uint32_t destinationAlpha = 0;
    uint32_t writeMask = 15;
};

// Compare functions: 0 never, 1 less, 2 equal, 3 less-equal, 4 greater, 5 not equal, 6
// greater-equal, 7 always (the new value on the left). Stencil operations: 0 keep, 1 zero, 2
// replace, 3 increment-clamp, 4 decrement-clamp, 5 invert, 6 increment-wrap, 7 decrement-wrap.
struct MTLSoftwareStencilFace
{
    uint32_t compare = 7;
    uint32_t stencilFail = 0;
    uint32_t depthFail = 0;
    uint32_t depthStencilPass = 0;
    uint32_t readMask = 0xFF;
    uint32_t writeMask = 0xFF;
};

struct MTLSoftwareDepthStencil
{
    uint32_t depthCompare = 7;
    bool depthWrite = false;
    MTLSoftwareStencilFace front;
    MTLSoftwareStencilFace back;
};

// An image a draw renders into: one level and slice (or depth plane) of a texture.
struct MTLSoftwareTarget
{
    std::shared_ptr<MTLTexture> texture;
    uint64_t level = 0;
    uint64_t slice = 0;
    uint64_t depthPlane = 0;
};

// Everything a draw reads, captured when it is encoded.
struct MTLSoftwareDrawState
{
    std::shared_ptr<const MTLSoftwareVertexFunction> vertexFunction;
    std::shared_ptr<const MTLSoftwareFragmentStage> fragmentFunction;  // null: no colour output
    MTLSoftwareVertexAttribute attributes[kMTLSoftwareMaxAttributes];
    MTLSoftwareVertexLayout layouts[kMTLSoftwareMaxBuffers];
    MTLSoftwareBlend blend[kMTLSoftwareMaxColorTargets];
    float blendColor[4] = {0, 0, 0, 0};
    MTLSoftwareDepthStencil depthStencil;
    uint32_t stencilReference = 0;      // of front faces
    uint32_t backStencilReference = 0;

    // Window rectangle and depth range; a width of 0 means the whole target.
    double viewport[6] = {0, 0, 0, 0, 0, 1};
    // x, y, width, height; a width of 0 means the whole target.
    uint64_t scissor[4] = {0, 0, 0, 0};
    uint32_t cullMode = 0;            // 0 none, 1 front, 2 back
    uint32_t frontFacingWinding = 0;  // 0 clockwise, 1 counter-clockwise (in window coordinates, y down)
    bool depthClamp = false;          // depth clamped to the depth range instead of clipped
    // Added to each triangle's interpolated depth: depthBias units of the float depth's resolution
    // at the triangle's largest depth plus depthSlopeScale times its steepest depth slope in
    // window pixels, the sum limited to depthBiasClamp when that is not 0.
    float depthBias = 0.0f;
    float depthSlopeScale = 0.0f;
    float depthBiasClamp = 0.0f;

    MTLSoftwareTarget colors[kMTLSoftwareMaxColorTargets];
    MTLSoftwareTarget depth;
    MTLSoftwareTarget stencil;

    MTLSoftwareStageResources vertexResources;
    MTLSoftwareStageResources fragmentResources;
};

// One draw call. Primitive types: 0 point, 1 line, 2 line strip, 3 triangle, 4 triangle strip;
// only triangles and strips are rasterised. Without an index buffer vertices run from
// vertexStart; with one, count indices (type 0 16-bit, 1 32-bit) from indexOffset, each plus
// baseVertex.
struct MTLSoftwareDrawCall
{
    uint32_t primitiveType = 3;
    uint64_t vertexStart = 0;
    uint64_t count = 0;
    uint64_t instanceCount = 1;
    uint64_t baseInstance = 0;
    std::shared_ptr<MTLBuffer> indexBuffer;
    uint32_t indexType = 0;
    uint64_t indexOffset = 0;
    int64_t baseVertex = 0;
};

// A draw as an encoder captured it, run when its pass runs.
struct MTLSoftwareQueuedDraw
{
    MTLSoftwareDrawState state;
    MTLSoftwareDrawCall call;
};

// Draws triangles as the GPU does: vertices through the vertex stage, clipped to the depth range
// of the clip volume (unless depth is clamped), mapped through the viewport; pixels whose centre lies inside (edges by the
// top-left rule, on 1/256-pixel positions) and inside the scissor and target are shaded with
// perspective-correct varyings and depth-biased, then stencil- and depth-tested, blended and written under the
// write mask. Every sample of a covered pixel takes its value. Runs on the GPU's side, at commit.
class MTLSoftwareRasterizer
{
public:
    explicit MTLSoftwareRasterizer(const MTLSoftwareDrawState& state);

    // What the draw reads from the encoder's state, its pass and its pipeline (made from a
    // descriptor); null when a function of the pipeline has no registered stage.
    static std::shared_ptr<const MTLSoftwareQueuedDraw> Capture(const MTLRenderEncoderState& encoder, const MTLRenderPassDescriptor& pass,
        const MTLSoftwareDrawCall& call);

    void Draw(const MTLSoftwareDrawCall& call);

private:
    struct ClipVertex;
    struct WindowVertex;

    bool FetchIndex(const MTLSoftwareDrawCall& call, uint64_t position, uint32_t* vertexId) const;
    void RunVertex(uint32_t vertexId, uint32_t instanceId, ClipVertex& out) const;
    void DrawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
    void RasterizeClipped(const ClipVertex* vertices);
    double DepthBiasOf(const WindowVertex* window) const;
    void ShadePixel(int64_t x, int64_t y, const WindowVertex* window, const double* weights, bool frontFacing);
    bool DepthStencilTest(int64_t x, int64_t y, double depth, bool frontFacing);
    void WriteColors(int64_t x, int64_t y, const MTLSoftwareFragmentOut& out);

    // Where a target's pixels lie, looked up once per draw: the colours, then depth, then stencil.
    struct TargetImage
    {
        uint8_t* pixels = nullptr;  // null: no target
        uint64_t rowBytes = 0;
        uint64_t pixelBytes = 0;   // of one sample
        uint64_t samples = 1;
        uint32_t format = 0;
        uint8_t* At(int64_t x, int64_t y) const { return pixels + uint64_t(y) * rowBytes + uint64_t(x) * pixelBytes * samples; }
    };
    enum { kDepthImage = kMTLSoftwareMaxColorTargets, kStencilImage, kImageCount };

    const MTLSoftwareDrawState& m_State;
    TargetImage m_Images[kImageCount];
    uint32_t m_VaryingCount;
    int64_t m_Bounds[4];  // pixels drawn: x0, y0, x1, y1 (exclusive)
    double m_Viewport[6];
    double m_DepthBias = 0.0;  // of the triangle being rasterised
};
