#pragma once
// The records a text layout hands back, laid out bit for bit as the engine writes them: the
// vertex of UI geometry, a character's cursor position and width, and a line.
#include <cstddef>
#include <cstdint>

#include "managed/engine-api/color/Color32.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/math/Vector4.h"

constexpr const char* kTextRenderingModule = "VorelEngine.TextRenderingModule.dll";

namespace VorelEngine
{
struct UIVertex
{
    Vector3 position;
    Vector3 normal;
    Vector4 tangent;
    Color32 color;
    Vector2 uv0, uv1, uv2, uv3;

    static Color32 s_DefaultColor;
    static Vector4 s_DefaultTangent;
    // White, normal (0, 0, -1), tangent (1, 0, 0, -1), everything else zero.
    static UIVertex simpleVert;
    static void cctor();
};
static_assert(sizeof(UIVertex) == 76);
static_assert(offsetof(UIVertex, tangent) == 24 && offsetof(UIVertex, color) == 40 && offsetof(UIVertex, uv0) == 44 && offsetof(UIVertex, uv3) == 68);

struct UICharInfo
{
    Vector2 cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12 && offsetof(UICharInfo, charWidth) == 8);

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
    float leading;
};
static_assert(sizeof(UILineInfo) == 16 && offsetof(UILineInfo, topY) == 8 && offsetof(UILineInfo, leading) == 12);
}
