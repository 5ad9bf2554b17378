/*
 * Creates array textures through two routes that meet in Internal_Create. The graphics-format
 * route checks device support first, while the legacy route translates its format and goes
 * straight to the engine. Internal_Create makes the engine call and raises if it is refused.
 */
#include "managed/engine-api/textures/Texture2DArray.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/textures/GraphicsFormatUtility.h"

namespace
{
using VorelEngine::Texture2DArray;
using VorelEngine::Experimental::Rendering::FormatUsage;
using VorelEngine::Experimental::Rendering::GraphicsFormat;
using VorelEngine::Experimental::Rendering::GraphicsFormatUtility;
using VorelEngine::Experimental::Rendering::TextureCreationFlags;

bool (*s_CreateImpl)(Texture2DArray*, int32_t, int32_t, int32_t, GraphicsFormat, TextureCreationFlags) = nullptr;
}

namespace VorelEngine
{
// Has two ways to fail: an unsupported format is logged and the constructor returns normally,
// while a refusal by the engine raises. Callers cannot take a normal return as proof that a
// texture exists.
void Texture2DArray::ctor(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
{
    if (ValidateFormat(format, FormatUsage(0)))
        Internal_Create(this, width, height, depth, format, flags);
}

// Makes no ValidateFormat call, so a bad format shows up only as an engine refusal. The form
// without linear passes false, which asks for the sRGB format.
void Texture2DArray::ctor(int32_t width, int32_t height, int32_t depth, TextureFormat textureFormat, bool mipChain, bool linear)
{
    Internal_Create(this, width, height, depth, GraphicsFormatUtility::GetGraphicsFormat(textureFormat, !linear), TextureCreation::LegacyFlags(textureFormat, mipChain));
}

// Static, with the wrapper as its first argument, to match the managed signature it is registered
// under.
void Texture2DArray::Internal_Create(Texture2DArray* mono, int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
{
    const bool created = OrvaneInternalCall(s_CreateImpl,
        "VorelEngine.Texture2DArray::Internal_CreateImpl(VorelEngine.Texture2DArray,System.Int32,System.Int32,System.Int32,"
        "VorelEngine.Experimental.Rendering.GraphicsFormat,VorelEngine.Experimental.Rendering.TextureCreationFlags)")(mono, width, height, depth, format, flags);
    // Uses a message of its own instead of kCreateFailed, so the log tells array failures apart.
    TextureCreation::RequireCreated(created, "Failed to create 2D array texture because of invalid parameters.");
}
}

// All three constructors are registered under one name; the casts choose among them, and their
// parameter types must stay in step with the header.
ORVANE_CLASS(Texture2DArray, "VorelEngine", "Texture2DArray", kCoreModule, VorelEngine::Texture)
{
    using VorelEngine::TextureFormat;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD(".ctor", static_cast<void (Texture2DArray::*)(int32_t, int32_t, int32_t, GraphicsFormat, TextureCreationFlags)>(&Texture2DArray::ctor),
        kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (Texture2DArray::*)(int32_t, int32_t, int32_t, TextureFormat, bool, bool)>(&Texture2DArray::ctor),
        kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (Texture2DArray::*)(int32_t, int32_t, int32_t, TextureFormat, bool)>(&Texture2DArray::ctor),
        kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Create", &Texture2DArray::Internal_Create, kOrvaneStatic, kOrvaneNotVirtual);
}
