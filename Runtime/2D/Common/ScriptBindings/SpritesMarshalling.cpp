/*
 * Answers the managed Sprite's read-only questions from the native object. Each sprite call
 * resolves its native sprite through Self and then reads a field, its render data or a computed
 * vector; textures go back as managed wrappers. RegisterSpriteBindings ties these functions to
 * their managed names, and the sorting-layer lookup, which needs no sprite, is registered with
 * them.
 */
#include "Runtime/2D/Common/ScriptBindings/SpritesMarshalling.h"

#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"

namespace
{
// Every call raises the managed null-reference error for a null or destroyed sprite first.
const Sprite& Self(ScriptingObjectPtr self)
{
    // The reference is used within the calling function only; nothing here holds on to the sprite
    // after the call.
    return *GetNativeSelfOrThrow<Sprite>(self);
}

// Structs go out through result, which stays unwritten when Self raises its error.
void Sprite_get_rect(ScriptingObjectPtr self, Rectf* result)
{
    *result = Self(self).m_Rect;
}

void Sprite_get_border(ScriptingObjectPtr self, Vector4f* result)
{
    *result = Self(self).m_Border;
}

// The managed name and the native field differ: this is m_PixelsToUnits passed on as it is, with
// no inversion.
float Sprite_get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return Self(self).m_PixelsToUnits;
}

// Taken from the render data, unlike get_rect, which answers the sprite's own m_Rect.
void Sprite_GetTextureRect(ScriptingObjectPtr self, Rectf* result)
{
    *result = Self(self).GetRenderData().textureRect;
}

ScriptingObjectPtr Sprite_get_texture(ScriptingObjectPtr self)
{
    Texture2D* texture = Self(self).GetRenderData().texture;
    // A sprite without a texture answers a managed null; the wrapper call is made for an existing
    // texture only.
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

ScriptingObjectPtr Sprite_get_associatedAlphaSplitTexture(ScriptingObjectPtr self)
{
    // The same steps as get_texture on the separate alpha texture, with null when the sprite has
    // none.
    Texture2D* texture = Self(self).GetRenderData().alphaTexture;
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

int32_t Sprite_GetPacked(ScriptingObjectPtr self)
{
    // The masked bit is reduced to exactly 1 or 0, whatever its place in settingsRaw.
    return (Self(self).GetRenderData().settingsRaw & SpriteRenderData::kSettingPacked) != 0 ? 1 : 0;
}

int32_t Sprite_GetPackingMode(ScriptingObjectPtr self)
{
    // 1 when the rectangle bit is set, 0 for the other packing mode; it shares settingsRaw with
    // the packed flag.
    return (Self(self).GetRenderData().settingsRaw & SpriteRenderData::kSettingPackingModeRect) != 0 ? 1 : 0;
}

void Sprite_GetPadding(ScriptingObjectPtr self, Vector4f* result)
{
    *result = Self(self).GetPadding();
}

void Sprite_GetOuterUVs(ScriptingObjectPtr self, Vector4f* result)
{
    *result = Self(self).GetOuterUVs();
}

void Sprite_GetInnerUVs(ScriptingObjectPtr self, Vector4f* result)
{
    *result = Self(self).GetInnerUVs();
}

// 0, the default layer's value, before the tag manager is loaded.
int32_t SortingLayer_GetLayerValueFromID(int32_t id)
{
    const TagManager* tags = GetTagManagerPtr();
    // The id is signed on the managed side and unsigned in the tag manager; the cast keeps its
    // bits, so -1 is looked up as 4294967295.
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0;
}
}

// The casts to a plain pointer drop the signatures, so the compiler cannot notice a mismatch: a
// changed parameter or return type must be matched by hand in the managed declaration. Names
// ending in "_Injected" belong to the functions that write through a result pointer; the others
// return their value.
void RegisterSpriteBindings()
{
    RegisterInternalCall("VorelEngine.Sprite::get_rect_Injected", reinterpret_cast<const void*>(&Sprite_get_rect));
    RegisterInternalCall("VorelEngine.Sprite::get_border_Injected", reinterpret_cast<const void*>(&Sprite_get_border));
    RegisterInternalCall("VorelEngine.Sprite::get_pixelsPerUnit", reinterpret_cast<const void*>(&Sprite_get_pixelsPerUnit));
    RegisterInternalCall("VorelEngine.Sprite::GetTextureRect_Injected", reinterpret_cast<const void*>(&Sprite_GetTextureRect));
    RegisterInternalCall("VorelEngine.Sprite::get_texture", reinterpret_cast<const void*>(&Sprite_get_texture));
    RegisterInternalCall("VorelEngine.Sprite::get_associatedAlphaSplitTexture", reinterpret_cast<const void*>(&Sprite_get_associatedAlphaSplitTexture));
    RegisterInternalCall("VorelEngine.Sprite::GetPacked", reinterpret_cast<const void*>(&Sprite_GetPacked));
    RegisterInternalCall("VorelEngine.Sprite::GetPackingMode", reinterpret_cast<const void*>(&Sprite_GetPackingMode));
    RegisterInternalCall("VorelEngine.Sprite::GetPadding_Injected", reinterpret_cast<const void*>(&Sprite_GetPadding));
    RegisterInternalCall("VorelEngine.Sprite::GetOuterUVs_Injected", reinterpret_cast<const void*>(&Sprite_GetOuterUVs));
    RegisterInternalCall("VorelEngine.Sprite::GetInnerUVs_Injected", reinterpret_cast<const void*>(&Sprite_GetInnerUVs));
    RegisterInternalCall("VorelEngine.SortingLayer::GetLayerValueFromID", reinterpret_cast<const void*>(&SortingLayer_GetLayerValueFromID));
}
