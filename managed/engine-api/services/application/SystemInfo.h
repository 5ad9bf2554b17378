#pragma once
// Facts about the device: operating system family, identifier and graphics format support.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Experimental::Rendering
{
enum GraphicsFormat : int32_t {};
enum FormatUsage : int32_t {};
}

namespace VorelEngine
{
enum OperatingSystemFamily : int32_t
{
    OperatingSystemFamily_Other = 0,
};

struct SystemInfo : OrvaneObject
{
    static OperatingSystemFamily GetOperatingSystemFamily();
    static OperatingSystemFamily get_operatingSystemFamily() { return GetOperatingSystemFamily(); }
    // Null when the platform gives none.
    static OrvaneString* get_deviceUniqueIdentifier();
    static bool IsFormatSupported(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage);
};
}
