/*
 * Holds the GUI clip matrix pair and the screen size in file statics and snaps points by a round
 * trip through them: GUI point to clip space, to a whole pixel, and back through the inverse. The
 * setters must therefore run before anything is snapped. The viewport setter uses none of that
 * state.
 */
#include "Runtime/Camera/RenderLayers/GUIDrawing.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
Matrix4x4f s_GUIClipMatrix = Matrix4x4f::identity;
Matrix4x4f s_GUIInverseClipMatrix = Matrix4x4f::identity;
Vector2f s_GUIScreenSize(0.0f, 0.0f);
}

void SetGUIClipMatrices(const Matrix4x4f& guiToClip, const Matrix4x4f& clipToGUI)
{
    // The inverse is stored as given, not derived or checked, so both must describe the same
    // projection or snapped points come back displaced.
    s_GUIClipMatrix = guiToClip;
    s_GUIInverseClipMatrix = clipToGUI;
}

const Matrix4x4f& GetGUIClipMatrix()
{
    return s_GUIClipMatrix;
}

const Matrix4x4f& GetGUIInverseClipMatrix()
{
    return s_GUIInverseClipMatrix;
}

void SetGUIScreenSize(const Vector2f& size)
{
    s_GUIScreenSize = size;
}

Vector2f GetGUIScreenSize()
{
    return s_GUIScreenSize;
}

Vector2f GUIPointToPixelSnapped(const Vector2f& point, Vector2f& pixel)
{
    const float width = s_GUIScreenSize.x;
    const float height = s_GUIScreenSize.y;
    if (width <= 0.0f || height <= 0.0f)
    {
        pixel = point;
        return point;
    }
    const Matrix4x4f& m = s_GUIClipMatrix;
    const float clipX = m.Get(0, 0) * point.x + m.Get(0, 1) * point.y + m.Get(0, 3);
    const float clipY = m.Get(1, 0) * point.x + m.Get(1, 1) * point.y + m.Get(1, 3);
    const float clipZ = m.Get(2, 0) * point.x + m.Get(2, 1) * point.y + m.Get(2, 3);
    // Adding 0.5 before floor rounds to nearest. With a y-down 800 x 600 projection, y 20.6 has
    // clip y 0.9313, which gives 579.4 and so pixel 579.
    pixel.x = std::floor(width * (clipX + 1.0f) * 0.5f + 0.5f);
    pixel.y = std::floor(height * (clipY + 1.0f) * 0.5f + 0.5f);

    const float nx = pixel.x / width * 2.0f - 1.0f;
    const float ny = pixel.y / height * 2.0f - 1.0f;
    const Matrix4x4f& p = s_GUIInverseClipMatrix;
    // The point's own clip z goes back in, so an inverse that mixes z into x or y still lands
    // right. Nothing divides by w, so both matrices must be affine.
    return Vector2f(p.Get(0, 0) * nx + p.Get(0, 1) * ny + p.Get(0, 2) * clipZ + p.Get(0, 3),
        p.Get(1, 0) * nx + p.Get(1, 1) * ny + p.Get(1, 2) * clipZ + p.Get(1, 3));
}

Rectf GUIRectToPixelSnapped(const Rectf& rect, Rectf& pixel)
{
    Vector2f minPixel, maxPixel;
    const Vector2f minPoint = GUIPointToPixelSnapped(Vector2f(rect.x, rect.y), minPixel);
    const Vector2f maxPoint = GUIPointToPixelSnapped(Vector2f(rect.x + rect.width, rect.y + rect.height), maxPixel);
    // Sizes are differences of snapped corners and can be negative: a y-down projection gives the
    // pixel rectangle a negative height.
    pixel = Rectf(minPixel.x, minPixel.y, maxPixel.x - minPixel.x, maxPixel.y - minPixel.y);
    return Rectf(minPoint.x, minPoint.y, maxPoint.x - minPoint.x, maxPoint.y - minPoint.y);
}

void SetGUIViewport(const Rectf& pixels)
{
    if (!IsGfxDevice())
        return;
    const int32_t x = static_cast<int32_t>(std::floor(pixels.x + 0.5f));
    const int32_t y = static_cast<int32_t>(std::floor(pixels.y + 0.5f));
    // Edges are rounded, not sizes, so viewports sharing an edge meet exactly: x 0.4 with width
    // 10.2 spans 0 to 11.
    const int32_t right = static_cast<int32_t>(std::floor(pixels.x + pixels.width + 0.5f));
    const int32_t bottom = static_cast<int32_t>(std::floor(pixels.y + pixels.height + 0.5f));
    GetGfxDevice().SetViewport(RectInt(x, y, right - x, bottom - y));
}
