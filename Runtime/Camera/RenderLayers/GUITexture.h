#pragma once

#include <cstdint>

#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"

class Material;
class MeshVertexFormat;
class Texture;

// One GUI vertex: position (z 0), colour, texture coordinate.
struct GUIVertex
{
    float x, y, z;
    PackedColorRGBA color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "the GUI vertex format");

// The shared format of 24-byte vertices of position, colour and texture coordinate, as GUI
// rectangles, halos and flares write them.
MeshVertexFormat& GetGUIVertexFormat();

// The geometry of one GUI texture rectangle: 4 vertices and 6 indices without borders, 16 and 54
// split into nine slices with them. GUI y grows downwards: the rectangle's top takes the
// texture's top.
struct GUITextureGeometry
{
    GUIVertex vertices[16];
    uint16_t indices[54];
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
};

// Builds the geometry of the pixel-snapped screen rectangle, texture coordinates
// [uMin, uMax] x [vMin, vMax] and borders in pixels (left, right, top, bottom) of texels of
// texelSize. Overlapping borders still give nine slices, their inner edges crossed.
void BuildGUITextureGeometry(const Rectf& rect, float uMin, float uMax, float vMin, float vMax, const Vector2f& texelSize, const int32_t borders[4],
    PackedColorRGBA color, GUITextureGeometry& geometry);

// Draws one tinted texture rectangle with the GUI material (material null: the default GUI
// texture material), pass -1 drawing every pass. borders: left, right, top, bottom in pixels;
// borderWidths and cornerRadii feed the rounded-rectangle shaders. A null texture or a pass
// beyond the material's is an error and draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, const int32_t borders[4], PackedColorRGBA color,
    const Vector4f& borderWidths, const Vector4f& cornerRadii, Material* material, int32_t pass);
// The immediate-mode GUI's form: the whole texture, no border widths or corner radii.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
    const ColorRGBAf& color, Material* material, int32_t pass = -1);

// The values the shaders get for a snapped rectangle of width x height: radii clamped to half
// the smaller side; border widths clamped inside the sides less the radii, or the rectangle's
// size (width, height, width, height) when all are 0.
Vector4f ClampGUICornerRadii(const Vector4f& radii, float width, float height);
Vector4f ClampGUIBorderWidths(const Vector4f& widths, const Vector4f& clampedRadii, float width, float height);

// The default GUI texture material ("Hidden/Internal-GUITexture") and the rounded-rectangle one
// ("Hidden/Internal-GUIRoundedRect"), made together on first use; null while the shaders are
// missing.
Material* GetDefaultGUITextureMaterial();
Material* GetGUIRoundedRectMaterial();
