#pragma once

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLSoftwareStages.h"
#include "Platform/Metal/Stages/MTLGameStages.h"

// C++ stages for the Metal device's own programs, so tests with software draws see their pixels:
// the blit ("vprog", "fshader") and the clear quad ("mtlClearVertexShader",
// "mtlClearFragmentShader").
inline void RegisterMetalBuiltinShaderStages()
{
    mtlstage::RegisterDeviceProgramStages();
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
