/*
 * Creates two-dimensional textures in the engine and reads filtered pixels back from them.
 * Construction translates the legacy format and flags, calls the engine once and raises if it
 * refuses. Sampling first asks the engine whether the pixels are readable, and only then fetches a
 * colour.
 */
#include "managed/engine-api/textures/Texture2D.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/textures/GraphicsFormatUtility.h"

namespace
{
using VorelEngine::Texture2D;
using VorelEngine::Experimental::Rendering::GraphicsFormat;
using VorelEngine::Experimental::Rendering::GraphicsFormatUtility;
using VorelEngine::Experimental::Rendering::TextureCreationFlags;

bool (*s_CreateImpl)(Texture2D*, int32_t, int32_t, GraphicsFormat, TextureCreationFlags, void*) = nullptr;
OrvaneObject* (*s_GetWhiteTexture)() = nullptr;
bool (*s_IsReadable)(Texture2D*) = nullptr;
void (*s_GetPixelBilinear)(Texture2D*, int32_t, float, float, VorelEngine::Color*) = nullptr;
}

namespace VorelEngine
{
// The format lookup takes an sRGB switch, the opposite of linear, hence the negation. The
// two-argument form passes linear as false and so asks for sRGB.
void Texture2D::ctor(int32_t width, int32_t height, TextureFormat textureFormat, bool mipChain, bool linear, void* nativeTexture)
{
    const GraphicsFormat format = GraphicsFormatUtility::GetGraphicsFormat(textureFormat, !linear);
    // The engine call runs while the arguments are evaluated, so RequireCreated sees its outcome.
    // A false result raises VorelException with the shared message.
    TextureCreation::RequireCreated(
        Internal_CreateImpl(this, width, height, format, TextureCreation::LegacyFlags(textureFormat, mipChain), nativeTexture), TextureCreation::kCreateFailed);
}

bool Texture2D::Internal_CreateImpl(Texture2D* mono, int32_t width, int32_t height, GraphicsFormat format, TextureCreationFlags flags, void* nativeTexture)
{
    // The signature text names the parameter types in order, with the native pointer as
    // System.IntPtr. It has to change together with the function pointer's type.
    return OrvaneInternalCall(s_CreateImpl,
        "VorelEngine.Texture2D::Internal_CreateImpl(VorelEngine.Texture2D,System.Int32,System.Int32,VorelEngine.Experimental.Rendering.GraphicsFormat,"
        "VorelEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)")(mono, width, height, format, flags, nativeTexture);
}

Texture2D* Texture2D::get_whiteTexture()
{
    return CastResult<Texture2D>(OrvaneInternalCall(s_GetWhiteTexture, "VorelEngine.Texture2D::get_whiteTexture()")());
}

bool Texture2D::IsReadable() { return OrvaneInternalCall(s_IsReadable, "VorelEngine.Texture2D::IsReadable()")(this); }

// The readable check must come before the fetch, since GetPixelBilinearImpl makes no check of its
// own. Image 0 is the one sampled.
Color Texture2D::GetPixelBilinear(float u, float v)
{
    if (!IsReadable())
        OrvaneRaise(CreateNonReadableException(this));
    return GetPixelBilinearImpl(0, u, v);
}

Color Texture2D::GetPixelBilinearImpl(int32_t image, float u, float v)
{
    // Starts zeroed and is filled by the binding through the pointer passed last.
    Color result {};
    OrvaneInternalCall(s_GetPixelBilinear,
        "VorelEngine.Texture2D::GetPixelBilinearImpl_Injected(System.Int32,System.Single,System.Single,VorelEngine.Color&)")(this, image, u, v, &result);
    return result;
}
}

ORVANE_CLASS(Texture2D, "VorelEngine", "Texture2D", kCoreModule, VorelEngine::Texture)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // The constructors share one name, so each cast selects the overload to register by its
    // parameter list.
    ORVANE_METHOD(".ctor", static_cast<void (Texture2D::*)(int32_t, int32_t)>(&Texture2D::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (Texture2D::*)(int32_t, int32_t, VorelEngine::TextureFormat, bool, bool, void*)>(&Texture2D::ctor),
        kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_CreateImpl", &Texture2D::Internal_CreateImpl, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_whiteTexture", &Texture2D::get_whiteTexture, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsReadable", &Texture2D::IsReadable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPixelBilinear", &Texture2D::GetPixelBilinear, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPixelBilinearImpl", &Texture2D::GetPixelBilinearImpl, kOrvaneInstance, kOrvaneNotVirtual);
}
