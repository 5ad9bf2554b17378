/*
 * Converts between texture formats by asking the engine. Each conversion is a thin wrapper that
 * forwards its arguments through an internal call and returns the answer unchanged, so no format
 * table is kept here. The class description registers the wrappers, along with the helpers defined
 * inline in the header.
 */
#include "managed/engine-api/textures/GraphicsFormatUtility.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::RenderTextureFormat;
using VorelEngine::TextureFormat;
using VorelEngine::Experimental::Rendering::GraphicsFormat;
using VorelEngine::Experimental::Rendering::GraphicsFormatUtility;

// One pointer per engine function, null at start; its type must match the signature string used
// with it below.
GraphicsFormat (*s_GetGraphicsFormat)(TextureFormat, bool) = nullptr;
bool (*s_IsSRGBFormat)(GraphicsFormat) = nullptr;
RenderTextureFormat (*s_GetRenderTextureFormat)(GraphicsFormat) = nullptr;
}

// GetGraphicsFormat in the header forwards here, so both names give the same result for the same
// arguments.
GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(TextureFormat format, bool isSRGB)
{
    return OrvaneInternalCall(s_GetGraphicsFormat,
        "VorelEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(VorelEngine.TextureFormat,System.Boolean)")(
        format, isSRGB);
}

bool GraphicsFormatUtility::IsSRGBFormat(GraphicsFormat format)
{
    return OrvaneInternalCall(s_IsSRGBFormat,
        "VorelEngine.Experimental.Rendering.GraphicsFormatUtility::IsSRGBFormat(VorelEngine.Experimental.Rendering.GraphicsFormat)")(format);
}

// The result carries no sRGB information of its own, which is why the RenderTexture constructor
// asks IsSRGBFormat separately.
RenderTextureFormat GraphicsFormatUtility::GetRenderTextureFormat(GraphicsFormat format)
{
    return OrvaneInternalCall(s_GetRenderTextureFormat,
        "VorelEngine.Experimental.Rendering.GraphicsFormatUtility::GetRenderTextureFormat(VorelEngine.Experimental.Rendering.GraphicsFormat)")(format);
}

// Registers the enum as a type only; the empty body describes no named values.
ORVANE_CLASS(RenderTextureFormat, "VorelEngine", "RenderTextureFormat", kCoreModule, System::Enum) {}

ORVANE_CLASS(GraphicsFormatUtility, "VorelEngine.Experimental.Rendering", "GraphicsFormatUtility", kCoreModule, System::Object)
{
    // Abstract and sealed together are how a C# static class appears in metadata: it can be
    // neither instantiated nor derived from.
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_METHOD("GetGraphicsFormat", &GraphicsFormatUtility::GetGraphicsFormat, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetGraphicsFormat_Native_TextureFormat", &GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsSRGBFormat", &GraphicsFormatUtility::IsSRGBFormat, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetRenderTextureFormat", &GraphicsFormatUtility::GetRenderTextureFormat, kOrvaneStatic, kOrvaneNotVirtual);
    // Answered in the header with a constant false, without an engine call.
    ORVANE_METHOD("IsCrunchFormat", &GraphicsFormatUtility::IsCrunchFormat, kOrvaneStatic, kOrvaneNotVirtual);
}
