/*
 * Answers scripts' questions about the device by forwarding each one to an engine function and
 * returning the result as it comes. Enum arguments and results cross the boundary as 32-bit
 * integers. The using declarations near the top also serve the registrations at global scope
 * below.
 */
#include "managed/engine-api/services/application/SystemInfo.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::Experimental::Rendering::FormatUsage;
using VorelEngine::Experimental::Rendering::GraphicsFormat;

VorelEngine::OperatingSystemFamily (*s_GetOperatingSystemFamily)() = nullptr;
OrvaneString* (*s_GetDeviceUniqueIdentifier)() = nullptr;
bool (*s_IsFormatSupported)(GraphicsFormat, FormatUsage) = nullptr;
}

namespace VorelEngine
{
OperatingSystemFamily SystemInfo::GetOperatingSystemFamily()
{
    return OrvaneInternalCall(s_GetOperatingSystemFamily, "VorelEngine.SystemInfo::GetOperatingSystemFamily()")();
}

OrvaneString* SystemInfo::get_deviceUniqueIdentifier()
{
    // The engine function is called GetDeviceUniqueIdentifier, while scripts reach it through the
    // property getter's name. A null result is passed on, so callers must allow for it.
    return OrvaneInternalCall(s_GetDeviceUniqueIdentifier, "VorelEngine.SystemInfo::GetDeviceUniqueIdentifier()")();
}

bool SystemInfo::IsFormatSupported(GraphicsFormat format, FormatUsage usage)
{
    // The signature spells both enum types with their full namespaces, in the same order as the
    // arguments: format first, then usage.
    return OrvaneInternalCall(s_IsFormatSupported,
        "VorelEngine.SystemInfo::IsFormatSupported(VorelEngine.Experimental.Rendering.GraphicsFormat,VorelEngine.Experimental.Rendering.FormatUsage)")(
        format, usage);
}
}

ORVANE_CLASS(GraphicsFormat, "VorelEngine.Experimental.Rendering", "GraphicsFormat", kCoreModule, System::Enum) {}
ORVANE_CLASS(FormatUsage, "VorelEngine.Experimental.Rendering", "FormatUsage", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::OperatingSystemFamily, "VorelEngine", "OperatingSystemFamily", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::SystemInfo, "VorelEngine", "SystemInfo", kCoreModule, System::Object)
{
    // Both spellings are registered: the method itself and the property getter, which the header
    // forwards to it, so they give the same answer.
    ORVANE_METHOD("GetOperatingSystemFamily", &VorelEngine::SystemInfo::GetOperatingSystemFamily, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_operatingSystemFamily", &VorelEngine::SystemInfo::get_operatingSystemFamily, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_deviceUniqueIdentifier", &VorelEngine::SystemInfo::get_deviceUniqueIdentifier, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsFormatSupported", &VorelEngine::SystemInfo::IsFormatSupported, kOrvaneStatic, kOrvaneNotVirtual);
}
