/*
 * Reads a sprite's measurements and textures from the engine and registers the sprite types with
 * the managed runtime. Results that are structs travel through an out pointer filled by Query,
 * while integers, floats and object pointers are returned by the internal call itself. No value is
 * kept on the managed side: the statics hold call slots, so a getter asks the engine again
 * whenever it is used. get_textureRect is the one getter that decides, from the packing state,
 * whether to ask at all.
 */
#include "managed/engine-api/sprites/Sprite.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/textures/Texture2D.h"

namespace
{
using VorelEngine::Rect;
using VorelEngine::Sprite;
using VorelEngine::Vector4;

// One slot per engine call, empty at the start. The pointer type is what the compiler uses to make
// the call, so a change to an engine function's parameters has to be repeated here.
void (*s_GetRect)(Sprite*, Rect*) = nullptr;
void (*s_GetTextureRect)(Sprite*, Rect*) = nullptr;
void (*s_GetBorder)(Sprite*, Vector4*) = nullptr;
void (*s_GetInnerUVs)(Sprite*, Vector4*) = nullptr;
void (*s_GetOuterUVs)(Sprite*, Vector4*) = nullptr;
void (*s_GetPadding)(Sprite*, Vector4*) = nullptr;
int32_t (*s_GetPacked)(Sprite*) = nullptr;
int32_t (*s_GetPackingMode)(Sprite*) = nullptr;
OrvaneObject* (*s_GetTexture)(Sprite*) = nullptr;
OrvaneObject* (*s_GetAlphaTexture)(Sprite*) = nullptr;
float (*s_GetPixelsPerUnit)(Sprite*) = nullptr;

// Value is deduced from the slot, so a Rect slot yields a Rect. The slot is taken by reference so
// that a pointer stored during the lookup lands in the file's static and not in a local copy.
template<class Value>
Value Query(Sprite* sprite, void (*&slot)(Sprite*, Value*), const char* signature)
{
    // Zeroed first, so a field the engine does not write reads as 0.
    Value result {};
    OrvaneInternalCall(slot, signature)(sprite, &result);
    return result;
}
}

namespace VorelEngine
{
// The signatures ending in _Injected take the struct by reference, which is why these slots have a
// pointer parameter and no return value.
Rect Sprite::get_rect() { return Query(this, s_GetRect, "VorelEngine.Sprite::get_rect_Injected(VorelEngine.Rect&)"); }
Rect Sprite::GetTextureRect() { return Query(this, s_GetTextureRect, "VorelEngine.Sprite::GetTextureRect_Injected(VorelEngine.Rect&)"); }
Vector4 Sprite::get_border() { return Query(this, s_GetBorder, "VorelEngine.Sprite::get_border_Injected(VorelEngine.Vector4&)"); }
Vector4 Sprite::GetInnerUVs() { return Query(this, s_GetInnerUVs, "VorelEngine.Sprite::GetInnerUVs_Injected(VorelEngine.Vector4&)"); }
Vector4 Sprite::GetOuterUVs() { return Query(this, s_GetOuterUVs, "VorelEngine.Sprite::GetOuterUVs_Injected(VorelEngine.Vector4&)"); }
Vector4 Sprite::GetPadding() { return Query(this, s_GetPadding, "VorelEngine.Sprite::GetPadding_Injected(VorelEngine.Vector4&)"); }
int32_t Sprite::GetPacked() { return OrvaneInternalCall(s_GetPacked, "VorelEngine.Sprite::GetPacked()")(this); }
int32_t Sprite::GetPackingMode() { return OrvaneInternalCall(s_GetPackingMode, "VorelEngine.Sprite::GetPackingMode()")(this); }

Rect Sprite::get_textureRect()
{
    // Packed 1 with mode 0 gives the empty rectangle; packed 1 with mode 1 goes to the engine. For
    // an unpacked sprite the && stops at the first test, so the mode is not queried.
    if (get_packed() && get_packingMode() != SpritePackingMode_Rectangle)
        return Rect {};
    return GetTextureRect();
}

// The slot returns a plain OrvaneObject*, so the result has to be narrowed to the texture type
// before it is handed out.
Texture2D* Sprite::get_texture() { return CastResult<Texture2D>(OrvaneInternalCall(s_GetTexture, "VorelEngine.Sprite::get_texture()")(this)); }

Texture2D* Sprite::get_associatedAlphaSplitTexture()
{
    return CastResult<Texture2D>(OrvaneInternalCall(s_GetAlphaTexture, "VorelEngine.Sprite::get_associatedAlphaSplitTexture()")(this));
}

float Sprite::get_pixelsPerUnit() { return OrvaneInternalCall(s_GetPixelsPerUnit, "VorelEngine.Sprite::get_pixelsPerUnit()")(this); }
}

// The empty body registers the type without fields or named values.
ORVANE_CLASS(VorelEngine::SpritePackingMode, "VorelEngine", "SpritePackingMode", kCoreModule, System::Enum) {}

// Sprite resolves here through the using declaration in the unnamed namespace above.
ORVANE_CLASS(Sprite, "VorelEngine", "Sprite", kCoreModule, VorelEngine::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD(".ctor", &Sprite::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_rect", &Sprite::get_rect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetTextureRect", &Sprite::GetTextureRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_border", &Sprite::get_border, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetInnerUVs", &Sprite::GetInnerUVs, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetOuterUVs", &Sprite::GetOuterUVs, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPadding", &Sprite::GetPadding, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPacked", &Sprite::GetPacked, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPackingMode", &Sprite::GetPackingMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_packed", &Sprite::get_packed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_packingMode", &Sprite::get_packingMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_textureRect", &Sprite::get_textureRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_texture", &Sprite::get_texture, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_associatedAlphaSplitTexture", &Sprite::get_associatedAlphaSplitTexture, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_pixelsPerUnit", &Sprite::get_pixelsPerUnit, kOrvaneInstance, kOrvaneNotVirtual);
}

// Data alone, with no methods; the fields are listed in the order the struct declares them.
ORVANE_CLASS(VorelEngine::Experimental::U2D::SpriteBone, "VorelEngine.Experimental.U2D", "SpriteBone", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Name, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Position, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Rotation, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Length, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ParentId, kOrvaneFieldPrivate);
}
