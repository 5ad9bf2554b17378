/*
 * Computes a sprite's local bounds from its pixel rectangle and registers the class.
 */
#include "Runtime/Graphics/SpriteFrame.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Sprite::s_TypeRecord {};

AABB Sprite::GetBounds() const
{
    const float width = m_Rect.width / m_PixelsToUnits;
    const float height = m_Rect.height / m_PixelsToUnits;
    // The offset is subtracted: 100 pixels wide at 100 per unit with offset 10 spans -0.6 to 0.4,
    // so the centre is -0.1.
    const Vector2f offset = m_Offset * (1.0f / m_PixelsToUnits);
    const float minX = -width * 0.5f - offset.x;
    const float maxX = width * 0.5f - offset.x;
    const float minY = -height * 0.5f - offset.y;
    const float maxY = height * 0.5f - offset.y;
    return AABB(Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f), Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f));
}

void RegisterSpriteType()
{
    RegisterObjectClass<Sprite>({ "Sprite", "", "Core", 213, kConcreteClass });
}
