/*
 * Gives managed code its view of the texture base class, with most calls passed straight to engine
 * bindings found by signature. Size reads go through virtual slots, whose base versions ask the
 * engine for its data size, while the base size setters raise. The helpers here serve the derived
 * kinds' constructors: ValidateFormat runs before creation and LegacyFlags builds the creation
 * flags, then RequireCreated turns a refusal into an exception. The registration at the end ties
 * the functions to their managed names and slots.
 */
#include "managed/engine-api/textures/Texture.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/textures/GraphicsFormatUtility.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace
{
using VorelEngine::Texture;
using VorelEngine::Experimental::Rendering::FormatUsage;
using VorelEngine::Experimental::Rendering::GraphicsFormat;

// Each pointer belongs to one binding and must keep that binding's parameter list, since the call
// through it is made with exactly these types.
int32_t (*s_GetDataWidth)(Texture*) = nullptr;
int32_t (*s_GetDataHeight)(Texture*) = nullptr;
int32_t (*s_GetWrapMode)(Texture*) = nullptr;
void (*s_GetTexelSize)(Texture*, VorelEngine::Vector2*) = nullptr;

// Empty for a wrapper without engine texture, whose name the engine cannot give.
OrvaneString* NameForMessage(Texture* texture)
{
    // The wrapper itself must not be null, because its m_CachedPtr is read first.
    return texture->m_CachedPtr != nullptr ? texture->get_name() : OrvaneNewString("");
}
}

namespace VorelEngine
{
// Fills both the set_width and set_height slots, so it ignores its arguments and raises whichever
// size was being set.
void Texture::BaseSetSize(Texture*, int32_t)
{
    System::RaiseNew<System::NotImplementedException>(nullptr);
}

int32_t Texture::GetDataWidth() { return OrvaneInternalCall(s_GetDataWidth, "VorelEngine.Texture::GetDataWidth()")(this); }
int32_t Texture::GetDataHeight() { return OrvaneInternalCall(s_GetDataHeight, "VorelEngine.Texture::GetDataHeight()")(this); }

TextureWrapMode Texture::get_wrapMode()
{
    return static_cast<TextureWrapMode>(OrvaneInternalCall(s_GetWrapMode, "VorelEngine.Texture::get_wrapMode()")(this));
}

Vector2 Texture::get_texelSize()
{
    // The vector comes back through an out pointer, which is why the binding's signature has a
    // reference parameter and no result.
    Vector2 result {};
    OrvaneInternalCall(s_GetTexelSize, "VorelEngine.Texture::get_texelSize_Injected(VorelEngine.Vector2&)")(this, &result);
    return result;
}

// Reports failure by its result and the log, without raising, so a constructor has to test the
// answer and skip creation itself.
bool Texture::ValidateFormat(GraphicsFormat format, FormatUsage usage)
{
    if (SystemInfo::IsFormatSupported(format, usage))
        return true;
    // The placeholders are out of order: the name is argument 0 and the format argument 1, though
    // the format is printed first.
    OrvaneString* message = TextFormat::FormatValues("Texture creation failed. '{1}' is not supported for this usage on this platform. (texture: '{0}')",
        NameForMessage(this), format);
    Debug::LogErrorContext(message, this);
    return false;
}

// Only builds the exception; the caller has to raise it, as GetPixelBilinear does.
VorelException* Texture::CreateNonReadableException(Texture* texture)
{
    return VorelException::Create(TextFormat::FormatValues(
        "Texture '{0}' is not readable, the texture memory can not be accessed from scripts. Make the texture readable in its import settings.",
        NameForMessage(texture)));
}

void TextureCreation::RequireCreated(bool created, const char* message)
{
    if (!created)
        VorelException::Raise(message);
}

// Combines two independent bits: a crunch format with a mip chain gives 1 | 0x40 = 0x41, and a
// plain format without one gives 0.
Experimental::Rendering::TextureCreationFlags TextureCreation::LegacyFlags(TextureFormat format, bool mipChain)
{
    int32_t flags = mipChain ? Experimental::Rendering::TextureCreationFlags_MipChain : 0;
    if (Experimental::Rendering::GraphicsFormatUtility::IsCrunchFormat(format))
        flags |= Experimental::Rendering::TextureCreationFlags_Crunch;
    return static_cast<Experimental::Rendering::TextureCreationFlags>(flags);
}
}

namespace
{
void Texture_ctor(Texture*) {}
}

ORVANE_CLASS(VorelEngine::TextureFormat, "VorelEngine", "TextureFormat", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::TextureWrapMode, "VorelEngine", "TextureWrapMode", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::Experimental::Rendering::TextureCreationFlags, "VorelEngine.Experimental.Rendering", "TextureCreationFlags", kCoreModule, System::Enum) {}

// The slot numbers must agree with the enum in Texture, because get_width and its siblings
// dispatch by those numbers.
ORVANE_CLASS(Texture, "VorelEngine", "Texture", kCoreModule, VorelEngine::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract);
    ORVANE_METHOD(".ctor", &Texture_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_width", &Texture::BaseGetWidth, kOrvaneInstance, Texture::kSlotGetWidth);
    ORVANE_METHOD("set_width", &Texture::BaseSetSize, kOrvaneInstance, Texture::kSlotSetWidth);
    ORVANE_METHOD("get_height", &Texture::BaseGetHeight, kOrvaneInstance, Texture::kSlotGetHeight);
    ORVANE_METHOD("set_height", &Texture::BaseSetSize, kOrvaneInstance, Texture::kSlotSetHeight);
    ORVANE_METHOD("GetDataWidth", &Texture::GetDataWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDataHeight", &Texture::GetDataHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_wrapMode", &Texture::get_wrapMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_texelSize", &Texture::get_texelSize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ValidateFormat", &Texture::ValidateFormat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateNonReadableException", &Texture::CreateNonReadableException, kOrvaneStatic, kOrvaneNotVirtual);
}
