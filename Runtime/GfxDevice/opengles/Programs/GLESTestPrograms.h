#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// The engine's combined program text for the OpenGL ES device's draw tests: positions straight
// through, the colour from the "_Color" property.
inline const char kGLESFlatColorProgram[] =
    "#ifdef VERTEX\n#version 300 es\n"
    "in vec4 in_POSITION0;\n"
    "void main() { gl_Position = in_POSITION0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\n"
    "precision highp float;\n"
    "uniform vec4 _Color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n";

// Program source bytes of a text, without its terminator.
inline dynamic_array<uint8_t> GLESProgramBytes(const char* text)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_initialized(std::strlen(text));
    std::memcpy(bytes.data(), text, bytes.size());
    return bytes;
}

// Makes the program current on the device with "_Color" set from a property sheet.
inline void UseGLESProgramWithColor(GfxDevice& device, GlslGpuProgramGLES& program, const float rgba[4])
{
    ShaderPropertySheet sheet;
    FastPropertyName color;
    color.Init("_Color");
    sheet.SetVector(color.index, rgba, 0);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    program.GetParameters()->PrepareValues(sheet, values);
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(&program, program.GetParameters(), values.data());
}
