#pragma once
// A sprite asset: its rectangles, borders, UV rectangles and texture, each read from the engine.
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Texture2D;

// How a packed sprite sits in its atlas: 0 tightly, 1 keeping its rectangle.
enum SpritePackingMode : int32_t
{
    SpritePackingMode_Tight = 0,
    SpritePackingMode_Rectangle = 1,
};

struct Sprite : Object
{
    // Creates no engine sprite.
    void ctor() {}

    // Each raises NullReferenceException for a null or destroyed sprite.
    Rect get_rect();
    Rect GetTextureRect();
    // (left, bottom, right, top) in pixels.
    Vector4 get_border();
    // UV rectangles and padding as (min x, min y, max x, max y).
    Vector4 GetInnerUVs();
    Vector4 GetOuterUVs();
    Vector4 GetPadding();
    int32_t GetPacked();
    int32_t GetPackingMode();
    bool get_packed() { return GetPacked() == 1; }
    SpritePackingMode get_packingMode() { return static_cast<SpritePackingMode>(GetPackingMode()); }
    // A tightly packed sprite has no rectangle in its atlas: all zero, without asking the engine.
    Rect get_textureRect();
    Texture2D* get_texture();
    Texture2D* get_associatedAlphaSplitTexture();
    float get_pixelsPerUnit();
};
}

namespace VorelEngine::Experimental::U2D
{
// One bone of a sprite's skeleton, as the sprite stores it.
struct SpriteBone
{
    OrvaneString* m_Name;
    Vector3 m_Position;
    Quaternion m_Rotation;
    float m_Length;
    int32_t m_ParentId;  // index of the parent bone
};
}
