/*
 * Offers sprite measurements as static functions that check their argument and then use the
 * sprite's own getters. GetMinSize is the one that computes something, from the border.
 */
#include "managed/engine-api/sprites/SpriteDataUtility.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// Returns its argument so the check can stand in front of the member call. Without it the getters
// would run with a null this.
VorelEngine::Sprite* Require(VorelEngine::Sprite* sprite)
{
    if (sprite == nullptr)
        OrvaneRaiseNullReference();
    return sprite;
}
}

namespace VorelEngine
{
Vector4 SpriteDataUtility::GetInnerUV(Sprite* sprite) { return Require(sprite)->GetInnerUVs(); }
Vector4 SpriteDataUtility::GetOuterUV(Sprite* sprite) { return Require(sprite)->GetOuterUVs(); }
Vector4 SpriteDataUtility::GetPadding(Sprite* sprite) { return Require(sprite)->GetPadding(); }

Vector2 SpriteDataUtility::GetMinSize(Sprite* sprite)
{
    // The border is (left, bottom, right, top), so x pairs with z and y with w: (1, 2, 3, 4) gives
    // a least size of 4 by 6.
    const Vector4 border = Require(sprite)->get_border();
    return Vector2 { border.x + border.z, border.y + border.w };
}
}

using VorelEngine::SpriteDataUtility;

ORVANE_CLASS(SpriteDataUtility, "VorelEngine", "SpriteDataUtility", kCoreModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_METHOD("GetInnerUV", &SpriteDataUtility::GetInnerUV, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetOuterUV", &SpriteDataUtility::GetOuterUV, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPadding", &SpriteDataUtility::GetPadding, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMinSize", &SpriteDataUtility::GetMinSize, kOrvaneStatic, kOrvaneNotVirtual);
}
