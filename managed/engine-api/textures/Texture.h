#pragma once
// The base of every texture wrapper. The engine texture lives behind the wrapper; construction of
// the creatable kinds validates and translates formats here, before the engine object exists.
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/services/application/SystemInfo.h"

namespace VorelEngine
{
// Legacy texture format numbers, as stored in texture assets.
enum TextureFormat : int32_t
{
    TextureFormat_RGBA32 = 4,
};
enum TextureWrapMode : int32_t {};
}

namespace VorelEngine::Experimental::Rendering
{
// 1: build a mip chain; 0x40: crunch-compressed data.
enum TextureCreationFlags : int32_t
{
    TextureCreationFlags_None = 0,
    TextureCreationFlags_MipChain = 1,
    TextureCreationFlags_Crunch = 0x40,
};
}

namespace VorelEngine
{
struct Texture : Object
{
    enum : int32_t
    {
        kSlotGetWidth = OrvaneObject::kVirtualSlotCount,
        kSlotSetWidth,
        kSlotGetHeight,
        kSlotSetHeight,
        kVirtualSlotCount
    };

    // The engine's data size; render textures answer their own.
    int32_t get_width() { return OrvaneCallVirtual<int32_t>(this, kSlotGetWidth); }
    int32_t get_height() { return OrvaneCallVirtual<int32_t>(this, kSlotGetHeight); }
    // NotImplementedException except for render textures.
    void set_width(int32_t value) { OrvaneCallVirtual<void>(this, kSlotSetWidth, value); }
    void set_height(int32_t value) { OrvaneCallVirtual<void>(this, kSlotSetHeight, value); }
    static int32_t BaseGetWidth(Texture* self) { return self->GetDataWidth(); }
    static int32_t BaseGetHeight(Texture* self) { return self->GetDataHeight(); }
    [[noreturn]] static void BaseSetSize(Texture* self, int32_t value);

    int32_t GetDataWidth();
    int32_t GetDataHeight();
    TextureWrapMode get_wrapMode();
    Vector2 get_texelSize();

    // True when the device supports the format for the usage; otherwise logs an error naming the
    // texture and the format, with the texture as context, and answers false.
    bool ValidateFormat(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage);
    static VorelException* CreateNonReadableException(Texture* texture);
};

namespace TextureCreation
{
// Raises VorelException with the message when the engine refused to create the texture.
void RequireCreated(bool created, const char* message);
// The flags of the legacy constructors: a mip chain when asked, crunch never here.
Experimental::Rendering::TextureCreationFlags LegacyFlags(TextureFormat format, bool mipChain);
constexpr const char* kCreateFailed = "Failed to create texture because of invalid parameters.";
}
}
