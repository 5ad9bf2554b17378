#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2f.h"

class Texture2D;

// What drawing a sprite needs: its texture and the part of it the sprite covers.
struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    Rectf textureRect { 0.0f, 0.0f, 1.0f, 1.0f };  // in texture coordinates (0 to 1)
};

// A rectangle of a texture drawn as a 2D image.
class Sprite : public NamedObject
{
    DECLARE_OBJECT_CLASS(Sprite, NamedObject)
public:
    explicit Sprite(MemLabelId label) : NamedObject(label) {}

    const Rectf& GetRect() const { return m_Rect; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    // Local bounds in world units, unflipped: the rectangle centred on the origin, moved by the
    // offset; z spans -0.1 to 0.1.
    AABB GetBounds() const;
    const SpriteRenderData& GetRenderData() const { return m_RenderData; }

    Rectf m_Rect { 0.0f, 0.0f, 0.0f, 0.0f };  // in texture pixels
    Vector2f m_Offset { 0.0f, 0.0f };         // in texture pixels
    float m_PixelsToUnits = 100.0f;           // texture pixels per world unit
    SpriteRenderData m_RenderData;
};

void RegisterSpriteType();
