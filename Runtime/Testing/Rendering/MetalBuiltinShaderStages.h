#pragma once

#include <cstring>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLSoftwareStages.h"

// C++ stages for the Metal device's own programs, so tests with software draws see their pixels:
// the blit ("vprog", "fshader") and the clear quad ("mtlClearVertexShader",
// "mtlClearFragmentShader").
inline void RegisterMetalBuiltinShaderStages()
{
    // The blit quad's attribute 0 holds (x, y, u, v).
    MTLSoftwareStages::RegisterVertex("vprog", 2, [](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
        const float* corner = in.attributes[0];
        const float position[4] = {corner[0], corner[1], 0.0f, 1.0f};
        std::memcpy(out.position, position, sizeof(position));
        out.varyings[0] = corner[2];
        out.varyings[1] = corner[3];
    });
    MTLSoftwareStages::RegisterFragment("fshader", [](const MTLSoftwareFragmentIn& in, MTLSoftwareFragmentOut& out) {
        MTLSamplerDescriptor linearClamp;
        linearClamp.minFilter = linearClamp.magFilter = MTLSamplerMinMagFilterLinear;
        in.resources->Sample(0, linearClamp, in.varyings[0], in.varyings[1], out.colors[0]);
        return true;
    });
    // Buffer 0 ("VGlobals") holds object-to-world then view-projection, four float4 columns each;
    // attribute 0 is the position, attribute 3 the colour.
    MTLSoftwareStages::RegisterVertex("mtlClearVertexShader", 4, [](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
        const uint8_t* globals = in.resources->Buffer(0);
        if (globals == nullptr)
            return;
        float matrices[32];
        std::memcpy(matrices, globals, sizeof(matrices));
        const auto transform = [](const float* columns, const float* vector, float* result) {
            for (int row = 0; row < 4; ++row)
                result[row] = columns[row] * vector[0] + columns[4 + row] * vector[1] + columns[8 + row] * vector[2] + columns[12 + row] * vector[3];
        };
        float world[4];
        transform(matrices, in.attributes[0], world);
        transform(matrices + 16, world, out.position);
        std::memcpy(out.varyings, in.attributes[3], 4 * sizeof(float));
    });
    MTLSoftwareStages::RegisterFragment("mtlClearFragmentShader", [](const MTLSoftwareFragmentIn& in, MTLSoftwareFragmentOut& out) {
        std::memcpy(out.colors[0], in.varyings, 4 * sizeof(float));
        return true;
    });
}

// The device rasterises draws from now on (its other settings back to the defaults), with the
// built-in programs' stages registered.
inline void EnableMetalSoftwareDraws(MTLDevice& device)
{
    MTLDeviceConfiguration configuration;
    configuration.softwareDraws = true;
    device.Configure(configuration);
    RegisterMetalBuiltinShaderStages();
}
