// The stages of the Metal device's own programs: the blit ("vprog", "fshader") and the clear quad
// ("mtlClearVertexShader", "mtlClearFragmentShader").
#include "Platform/Metal/Stages/MTLGameStages.h"

#include "Platform/Metal/Stages/MTLStageMaths.h"

namespace mtlstage
{
namespace
{
struct BlitVaryings
{
    float4 position;
    float2 uv;
};

struct ClearGlobals
{
    float4x4 objectToWorld;
    float4x4 viewProjection;
};

struct ClearVaryings
{
    float4 position;
    float4 color;
};
}

void RegisterDeviceProgramStages()
{
    // The blit quad's attribute 0 holds (x, y, u, v).
    RegisterVertex<BlitVaryings>("vprog", [](const MTLSoftwareVertexIn& in, BlitVaryings& out) {
        const float4 corner = Attribute(in, 0);
        out.position = { corner.x, corner.y, 0.0f, 1.0f };
        out.uv = corner.zw();
    });
    RegisterFragment<BlitVaryings>("fshader", [](const MTLSoftwareFragmentIn& in, const BlitVaryings& varyings, MTLSoftwareFragmentOut& out) {
        MTLSamplerDescriptor linearClamp;
        linearClamp.minFilter = linearClamp.magFilter = MTLSamplerMinMagFilterLinear;
        in.resources->Sample(0, linearClamp, varyings.uv.x, varyings.uv.y, out.colors[0]);
        return true;
    });
    // Buffer 0 ("VGlobals") holds object-to-world then view-projection; attribute 0 is the
    // position, attribute 3 the colour.
    RegisterVertex<ClearVaryings>("mtlClearVertexShader", [](const MTLSoftwareVertexIn& in, ClearVaryings& out) {
        ClearGlobals globals;
        if (!ReadConstants(*in.resources, 0, globals))
            return;
        out.position = globals.viewProjection * (globals.objectToWorld * Attribute(in, 0));
        out.color = Attribute(in, 3);
    });
    RegisterFragment<ClearVaryings>("mtlClearFragmentShader", [](const MTLSoftwareFragmentIn&, const ClearVaryings& varyings, MTLSoftwareFragmentOut& out) {
        SetColor(out, 0, varyings.color);
        return true;
    });
}
}
