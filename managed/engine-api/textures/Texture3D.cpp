/*
 * Creates volume textures, either from a graphics format checked against the device or from a
 * legacy format that is translated without that check. Both constructors end in Internal_Create,
 * which calls the engine and raises VorelException if no texture was made.
 */
#include "managed/engine-api/textures/Texture3D.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/textures/GraphicsFormatUtility.h"

namespace
{
using VorelEngine::Texture3D;
using VorelEngine::Experimental::Rendering::FormatUsage;
using VorelEngine::Experimental::Rendering::GraphicsFormat;
using VorelEngine::Experimental::Rendering::GraphicsFormatUtility;
using VorelEngine::Experimental::Rendering::TextureCreationFlags;

bool (*s_CreateImpl)(Texture3D*, int32_t, int32_t, int32_t, GraphicsFormat, TextureCreationFlags) = nullptr;
}

namespace VorelEngine
{
// When validation fails the error is already logged, so the constructor just returns and
// Internal_Create never runs.
void Texture3D::ctor(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
{
    if (ValidateFormat(format, FormatUsage(0)))
        Internal_Create(this, width, height, depth, format, flags);
}

// There is no linear parameter: the false passed to the lookup asks for the non-sRGB format every
// time. Texture2D and Texture2DArray let their callers choose.
void Texture3D::ctor(int32_t width, int32_t height, int32_t depth, TextureFormat textureFormat, bool mipChain)
{
    Internal_Create(this, width, height, depth, GraphicsFormatUtility::GetGraphicsFormat(textureFormat, false), TextureCreation::LegacyFlags(textureFormat, mipChain));
}

void Texture3D::Internal_Create(Texture3D* mono, int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
{
    // The result is kept and tested afterwards, because the binding reports a refusal as false.
    const bool created = OrvaneInternalCall(s_CreateImpl,
        "VorelEngine.Texture3D::Internal_CreateImpl(VorelEngine.Texture3D,System.Int32,System.Int32,System.Int32,"
        "VorelEngine.Experimental.Rendering.GraphicsFormat,VorelEngine.Experimental.Rendering.TextureCreationFlags)")(mono, width, height, depth, format, flags);
    TextureCreation::RequireCreated(created, TextureCreation::kCreateFailed);
}
}

// Both constructors take five arguments, so the casts tell them apart by the last two types: a
// graphics format with flags, or a legacy format with a bool.
ORVANE_CLASS(Texture3D, "VorelEngine", "Texture3D", kCoreModule, VorelEngine::Texture)
{
    using VorelEngine::TextureFormat;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD(".ctor", static_cast<void (Texture3D::*)(int32_t, int32_t, int32_t, GraphicsFormat, TextureCreationFlags)>(&Texture3D::ctor),
        kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (Texture3D::*)(int32_t, int32_t, int32_t, TextureFormat, bool)>(&Texture3D::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Create", &Texture3D::Internal_Create, kOrvaneStatic, kOrvaneNotVirtual);
}
