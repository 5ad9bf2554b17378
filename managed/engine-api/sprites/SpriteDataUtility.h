#pragma once
// Sprite measurements the UI package builds image meshes from.
#include "managed/engine-api/sprites/Sprite.h"

namespace VorelEngine
{
struct SpriteDataUtility : OrvaneObject
{
    // Each raises NullReferenceException for a null sprite.
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    static Vector4 GetPadding(Sprite* sprite);
    // The borders' widths and heights added: the least size that shows every border whole.
    static Vector2 GetMinSize(Sprite* sprite);
};
}
