/*
 * Builds cube textures for managed code. The constructors turn their arguments into a graphics
 * format and creation flags, and both paths end in Internal_Create, which calls the engine and
 * raises if it refuses. The class description then exposes them to the runtime.
 */
#include "managed/engine-api/textures/Cubemap.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/textures/GraphicsFormatUtility.h"

namespace
{
using VorelEngine::Cubemap;
using VorelEngine::Experimental::Rendering::FormatUsage;
using VorelEngine::Experimental::Rendering::GraphicsFormat;
using VorelEngine::Experimental::Rendering::GraphicsFormatUtility;
using VorelEngine::Experimental::Rendering::TextureCreationFlags;

// Starts null and is handed to OrvaneInternalCall together with the signature of the engine
// function it stands for.
bool (*s_CreateImpl)(Cubemap*, int32_t, GraphicsFormat, TextureCreationFlags, void*) = nullptr;
}

namespace VorelEngine
{
void Cubemap::ctor(int32_t width, GraphicsFormat format, TextureCreationFlags flags)
{
    // A rejected format skips creation without raising, so the constructor can return with no
    // engine texture behind the wrapper.
    if (ValidateFormat(format, FormatUsage(0)))
        Internal_Create(this, width, format, flags, nullptr);
}

void Cubemap::ctor(int32_t width, TextureFormat textureFormat, bool mipChain, void* nativeTexture)
{
    // Passing false picks the linear format. No ValidateFormat call is made on this path, so a
    // format the engine refuses surfaces as the exception from Internal_Create. A mip chain gives
    // flag value 1, none gives 0.
    Internal_Create(this, width, GraphicsFormatUtility::GetGraphicsFormat(textureFormat, false), TextureCreationFlags(mipChain ? 1 : 0), nativeTexture);
}

void Cubemap::Internal_Create(Cubemap* mono, int32_t width, GraphicsFormat format, TextureCreationFlags flags, void* nativeTexture)
{
    // The adjacent literals join into one signature string, which has to stay in step with the
    // parameter types.
    const bool created = OrvaneInternalCall(s_CreateImpl,
        "VorelEngine.Cubemap::Internal_CreateImpl(VorelEngine.Cubemap,System.Int32,VorelEngine.Experimental.Rendering.GraphicsFormat,"
        "VorelEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)")(mono, width, format, flags, nativeTexture);
    TextureCreation::RequireCreated(created, TextureCreation::kCreateFailed);
}
}

ORVANE_CLASS(Cubemap, "VorelEngine", "Cubemap", kCoreModule, VorelEngine::Texture)
{
    using VorelEngine::TextureFormat;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // The casts select one overload each, since the name ctor alone is ambiguous.
    ORVANE_METHOD(".ctor", static_cast<void (Cubemap::*)(int32_t, GraphicsFormat, TextureCreationFlags)>(&Cubemap::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (Cubemap::*)(int32_t, TextureFormat, bool, void*)>(&Cubemap::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (Cubemap::*)(int32_t, TextureFormat, bool)>(&Cubemap::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Create", &Cubemap::Internal_Create, kOrvaneStatic, kOrvaneNotVirtual);
}
