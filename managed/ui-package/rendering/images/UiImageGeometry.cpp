// The geometry of UiImage: one generator per draw mode, the sweep cut of the radial fills, and the
// helpers they share. Positions and texture coordinates are assembled in the shared scratch arrays
// and written straight into the vertex helper, so nothing is allocated per rebuild.
#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/engine-api/textures/Texture2D.h"
#include "managed/ui-package/rendering/VertexHelper.h"
#include "managed/ui-package/rendering/images/UiImage.h"

namespace VorelEngine::UI
{
namespace
{
constexpr const char* kTooManyTilesLead = "Too many sprite tiles on image '";
constexpr const char* kTooManyTilesTrail = "'; the tiles were enlarged to stay within the mesh's vertex limit.";
// Quads that fit the vertex limit (four vertices each), and the tiles along both edges that fit it
// when only the border is drawn (two pieces per tile plus the four corners).
constexpr double kQuadLimit = static_cast<double>(UiImage::kVertexLimit / 4);
// 64999 / 4 rounds down to 16249 quads; taking off the four corner pieces leaves 16245 for the
// pieces along the edges.
constexpr double kEdgeTileLimit = static_cast<double>(UiImage::kVertexLimit / 4 - 4);
// Tile counts beyond any vertex limit are cut here, before they are turned into integers.
constexpr double kLargestTileCount = 1.0e9;

// Nullness is decided by Object's equality operator, not by comparing pointers, so the tests in
// this file follow whatever that operator counts as null.
bool IsNull(Object* object) { return Object::op_Equality(object, nullptr); }

// Turns borders and padding from sprite pixels into canvas units when divided by
// GetPixelsPerUnitRatio: a 20 pixel border at a ratio of 2 becomes 10 units.
Vector4 Scaled(Vector4 value, float divisor) { return Vector4 { value.x / divisor, value.y / divisor, value.z / divisor, value.w / divisor }; }

// Whole tiles needed to cover the extent, the last one possibly cut; 0 when there is nothing to cover.
int64_t TileCount(float extent, float tile)
{
    // The negated comparisons also turn NaN away, which a plain test for <= 0 would let through.
    if (!(extent > 0.0f) || !(tile > 0.0f))
        return 0;
    // An extent of 250 with tiles of 100 gives 3, the third showing half its width. The division
    // is done in double and capped before the cast, because converting a double too large for the
    // integer is undefined.
    const double count = std::ceil(static_cast<double>(extent) / static_cast<double>(tile));
    return static_cast<int64_t>(count < kLargestTileCount ? count : kLargestTileCount);
}

// Rounds down so that a limited count never goes back over the limit. Negative counts, which arise
// when LimitTiles takes off the two border rows, become 0.
int64_t WholeTiles(double count) { return count > 0.0 ? static_cast<int64_t>(std::floor(count)) : 0; }

// Keeps the fill's share of a span and of its texture coordinates, from the far end when asked.
void CutLinearFill(float& low, float& high, float& uvLow, float& uvHigh, float fill, bool fromHigh)
{
    // Positions and texture coordinates are cut by the same share, so the picture is revealed and
    // not squeezed. With a span of 0 to 200 and a fill of 0.25, the far end keeps 150 to 200 and
    // the near end 0 to 50.
    if (fromHigh)
    {
        low = high - (high - low) * fill;
        uvLow = uvHigh - (uvHigh - uvLow) * fill;
        return;
    }
    high = low + (high - low) * fill;
    uvHigh = uvLow + (uvHigh - uvLow) * fill;
}

// Rewrites all four corners, so nothing of an earlier cut survives in the shared array. The
// corners run round the box, which puts opposite ones two indices apart; SweepCutCorners depends
// on that.
void SetCorners(OrvaneArrayOf<Vector3>* points, float x0, float y0, float x1, float y1)
{
    Vector3* p = points->Elements();
    p[0] = Vector3 { x0, y0, 0.0f };
    p[1] = Vector3 { x0, y1, 0.0f };
    p[2] = Vector3 { x1, y1, 0.0f };
    p[3] = Vector3 { x1, y0, 0.0f };
}
}

// Picks the generator for the mode, after ruling out the inputs the generators can't take: they
// use the shown sprite's data and divide by its rounded size without testing either again, except
// that the tiled one tests for null.
void UiImage::ImageOnPopulateMesh(VertexHelper* vertices)
{
    // The generators write into static scratch arrays, so the class has to be initialized before
    // any of them runs.
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiImage>());
    Sprite* sprite = GetShownSprite();
    if (IsNull(sprite))
    {
        BaseOnPopulateMesh(vertices);
        return;
    }
    // A sprite without area would divide by its size: it draws nothing.
    const Rect spriteRect = sprite->get_rect();
    // The size is rounded here because ComputeDrawBox divides by the rounded size: a width of 0.4
    // would become a division by 0.
    if (!(Mathf::Round(spriteRect.m_Width) > 0.0f) || !(Mathf::Round(spriteRect.m_Height) > 0.0f))
    {
        vertices->ResetStreams();
        return;
    }
    switch (m_ImageMode)
    {
    case DrawStretched: FillStretched(vertices, m_KeepAspect); break;
    case DrawNineSlice: FillNineSlice(vertices); break;
    case DrawTiled: FillTiled(vertices); break;
    case DrawFilled: FillPartial(vertices, m_KeepAspect); break;
    // An unknown mode draws nothing rather than what another graphic left in the shared helper.
    default: vertices->ResetStreams(); break;
    }
}

// Returns left, bottom, right and top of the area the sprite's visible part covers. Padding is
// first turned into fractions of the sprite's size, then applied to the rectangle: a sprite 100
// pixels wide with 10 padded on the left and 20 on the right gives 0.1 and 0.8, so a rectangle
// from 0 to 200 is drawn from 20 to 160.
Vector4 UiImage::ComputeDrawBox(bool keepAspect)
{
    Sprite* sprite = GetShownSprite();
    Rect r = GetPixelSnappedRect();
    const Vector4 padding = IsNull(sprite) ? Vector4::get_zero() : sprite->GetPadding();
    const Vector2 size = IsNull(sprite) ? Vector2 { 0.0f, 0.0f } : sprite->get_rect().get_size();
    const float w = Mathf::Round(size.x);
    const float h = Mathf::Round(size.y);
    const Vector4 v { padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h };

    // Only the side that is too long for the sprite's aspect shrinks, and the freed space is
    // shared out by the pivot, which therefore stays where it was. A square sprite in a 200 by 100
    // rectangle becomes 100 wide, and a pivot of 0.5 moves its left edge by 50.
    if (keepAspect && size.x * size.x + size.y * size.y > 0.0f)
    {
        const float spriteAspect = size.x / size.y;
        const float rectAspect = r.m_Width / r.m_Height;
        const Vector2 pivot = GetOwnRect()->get_pivot();
        if (spriteAspect > rectAspect)
        {
            const float oldHeight = r.m_Height;
            r.m_Height = r.m_Width * (1.0f / spriteAspect);
            r.m_YMin += (oldHeight - r.m_Height) * pivot.y;
        }
        else
        {
            const float oldWidth = r.m_Width;
            r.m_Width = r.m_Height * spriteAspect;
            r.m_XMin += (oldWidth - r.m_Width) * pivot.x;
        }
    }
    return Vector4 { r.m_XMin + r.m_Width * v.x, r.m_YMin + r.m_Height * v.y, r.m_XMin + r.m_Width * v.z, r.m_YMin + r.m_Height * v.w };
}

// Takes borders in canvas units as left, bottom, right, top, so index axis and axis + 2 are the
// two ends of one axis. The snapping scale goes first, because the overlap test compares the
// result with the snapped size.
Vector4 UiImage::FitBorders(Vector4 border, Rect rect)
{
    const Rect own = GetOwnRect()->get_rect();
    const Vector2 ownSize = own.get_size();
    const Vector2 size = rect.get_size();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        // Borders follow the pixel snapping of the rectangle, so no gaps open between the parts.
        if (ownSize.get_Item(axis) != 0.0f)
        {
            // Ratio of the snapped size to the unsnapped one; an axis of size 0 is skipped to
            // avoid dividing by it.
            const float scale = size.get_Item(axis) / ownSize.get_Item(axis);
            border.set_Item(axis, border.get_Item(axis) * scale);
            border.set_Item(axis + 2, border.get_Item(axis + 2) * scale);
        }
        // Borders wider than the rectangle shrink in proportion.
        const float total = border.get_Item(axis) + border.get_Item(axis + 2);
        // Borders of 60 and 60 in a width of 100 are scaled by 100 / 120 to 50 each. They then
        // meet exactly, and the middle part has no width instead of a negative one.
        if (total != 0.0f && total > size.get_Item(axis))
        {
            const float scale = size.get_Item(axis) / total;
            border.set_Item(axis, border.get_Item(axis) * scale);
            border.set_Item(axis + 2, border.get_Item(axis + 2) * scale);
        }
    }
    return border;
}

// Appends to what the helper already holds, so several quads can build one mesh.
void UiImage::EmitQuad(VertexHelper* vertices, Vector2 minCorner, Vector2 maxCorner, Color32 colour, Vector2 uvMin, Vector2 uvMax)
{
    // Read before the vertices are added: the triangles index from here, and a later read would
    // point past this quad.
    const int32_t start = vertices->get_VertexCount();
    vertices->AppendVertex(Vector3 { minCorner.x, minCorner.y, 0.0f }, colour, Vector2 { uvMin.x, uvMin.y });
    vertices->AppendVertex(Vector3 { minCorner.x, maxCorner.y, 0.0f }, colour, Vector2 { uvMin.x, uvMax.y });
    vertices->AppendVertex(Vector3 { maxCorner.x, maxCorner.y, 0.0f }, colour, Vector2 { uvMax.x, uvMax.y });
    vertices->AppendVertex(Vector3 { maxCorner.x, minCorner.y, 0.0f }, colour, Vector2 { uvMax.x, uvMin.y });
    vertices->AppendTriangle(start, start + 1, start + 2);
    vertices->AppendTriangle(start + 2, start + 3, start);
}

// Takes corners that may have been moved by a sweep cut, so the shape can be any four-cornered
// figure or, when two corners coincide, a triangle. The z of the texture coordinates is dropped.
void UiImage::EmitQuad(VertexHelper* vertices, OrvaneArrayOf<Vector3>* corners, Color32 colour, OrvaneArrayOf<Vector3>* uvs)
{
    const int32_t start = vertices->get_VertexCount();
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 uv = uvs->Elements()[i];
        vertices->AppendVertex(corners->Elements()[i], colour, Vector2 { uv.x, uv.y });
    }
    vertices->AppendTriangle(start, start + 1, start + 2);
    vertices->AppendTriangle(start + 2, start + 3, start);
}

// Draws the padded box with the sprite's outer texture coordinates. The triangle indices are
// absolute, which holds only because the helper is emptied just before the four vertices are
// added.
void UiImage::FillStretched(VertexHelper* vertices, bool keepAspect)
{
    const Vector4 v = ComputeDrawBox(keepAspect);
    const Vector4 u = GetShownSprite()->GetOuterUVs();
    const Color32 colour = Color32::FromColor(GetTint());
    vertices->ResetStreams();
    vertices->AppendVertex(Vector3 { v.x, v.y, 0.0f }, colour, Vector2 { u.x, u.y });
    vertices->AppendVertex(Vector3 { v.x, v.w, 0.0f }, colour, Vector2 { u.x, u.w });
    vertices->AppendVertex(Vector3 { v.z, v.w, 0.0f }, colour, Vector2 { u.z, u.w });
    vertices->AppendVertex(Vector3 { v.z, v.y, 0.0f }, colour, Vector2 { u.z, u.y });
    vertices->AppendTriangle(0, 1, 2);
    vertices->AppendTriangle(2, 3, 0);
}

void UiImage::FillNineSlice(VertexHelper* vertices)
{
    if (!HasSliceBorder())
    {
        // Without a border there is nothing to slice. Aspect keeping is passed as false, since it
        // does not apply to this mode.
        FillStretched(vertices, false);
        return;
    }
    Sprite* sprite = GetShownSprite();
    const float ratio = GetPixelsPerUnitRatio();
    const Rect r = GetPixelSnappedRect();
    // Borders are converted to canvas units before fitting, because FitBorders compares them with
    // the rectangle's size.
    const Vector4 a = FitBorders(Scaled(sprite->get_border(), ratio), r);
    const Vector4 p = Scaled(sprite->GetPadding(), ratio);
    const Vector4 outer = sprite->GetOuterUVs();
    const Vector4 inner = sprite->GetInnerUVs();

    Vector2* e = s_SliceEdges->Elements();
    Vector2* t = s_SliceUvs->Elements();
    e[0] = Vector2 { p.x + r.m_XMin, p.y + r.m_YMin };
    e[1] = Vector2 { a.x + r.m_XMin, a.y + r.m_YMin };
    e[2] = Vector2 { r.m_Width - a.z + r.m_XMin, r.m_Height - a.w + r.m_YMin };
    e[3] = Vector2 { r.m_Width - p.z + r.m_XMin, r.m_Height - p.w + r.m_YMin };
    t[0] = Vector2 { outer.x, outer.y };
    t[1] = Vector2 { inner.x, inner.y };
    t[2] = Vector2 { inner.z, inner.w };
    t[3] = Vector2 { outer.z, outer.w };

    const Color32 colour = Color32::FromColor(GetTint());
    vertices->ResetStreams();
    for (int32_t x = 0; x < 3; ++x)
    {
        for (int32_t y = 0; y < 3; ++y)
        {
            // Column 1, row 1 is the centre; leaving it out gives 8 quads instead of 9.
            if (!m_DrawCentre && x == 1 && y == 1)
                continue;
            EmitQuad(vertices, Vector2 { e[x].x, e[y].y }, Vector2 { e[x + 1].x, e[y + 1].y }, colour, Vector2 { t[x].x, t[y].y },
                Vector2 { t[x + 1].x, t[y + 1].y });
        }
    }
}

// Replaces the counts with ones that fit, then derives the tile size from them. Which budget
// applies depends on what is drawn: the whole grid with a centre, only the edge pieces without
// one.
void UiImage::LimitTiles(int64_t& across, int64_t& down, float width, float height, float& tileWidth, float& tileHeight, bool border)
{
    // Written on each call, so an image that stays over the limit logs again at each rebuild that
    // reaches this point.
    Debug::LogErrorContext(System::String_Concat3(OrvaneNewString(kTooManyTilesLead), get_name(), OrvaneNewString(kTooManyTilesTrail)), this);
    if (m_DrawCentre)
    {
        // Border rows and columns count as part of the grid, hence the added 2. Without a border
        // neither count can be 0 here, since the caller would then have needed no vertices.
        const double aspect = border ? static_cast<double>(across + 2) / static_cast<double>(down + 2)
                                     : static_cast<double>(across) / static_cast<double>(down);
        // The product of the two results is kQuadLimit for any aspect. A grid of 300 by 300
        // without a border gives 127.47 each way, so 127 by 127 tiles: 16129 quads, or 64516
        // vertices.
        double wide = std::sqrt(kQuadLimit / aspect);
        double high = wide * aspect;
        if (border)
        {
            // The budget covered the whole grid, so the two border rows and columns come off to
            // leave the centre's tiles.
            wide -= 2.0;
            high -= 2.0;
        }
        across = WholeTiles(wide);
        down = WholeTiles(high);
    }
    else if (across == 0 || down == 0)
    {
        // Tiles along one edge only.
        const int64_t edge = WholeTiles(kEdgeTileLimit / 2.0);
        // Each tile on this edge costs two quads, one per opposite side: 8122 tiles take 16244,
        // and the corners bring that to 16248. The empty axis keeps its 0.
        across = across < edge ? across : edge;
        down = down < edge ? down : edge;
    }
    else
    {
        const double aspect = static_cast<double>(across) / static_cast<double>(down);
        // The two results add up to half of kEdgeTileLimit, as a tile of either axis appears on
        // two sides. Equal counts come out at 4061 each, which is 16248 quads with the corners.
        const double wide = kEdgeTileLimit / (2.0 * (1.0 + aspect));
        across = WholeTiles(wide);
        down = WholeTiles(wide * aspect);
    }
    // The tiles grow so that the reduced counts still span the area: an extent of 3000 that wanted
    // 300 tiles of 10 gets 127 of about 23.6.
    tileWidth = width / static_cast<float>(across);
    tileHeight = height / static_cast<float>(down);
}

// Works in coordinates measured from the rectangle's lower-left corner. It takes one of two ways:
// a single quad whose coordinates run past the texture, or separate quads per tile with border
// pieces around them.
void UiImage::FillTiled(VertexHelper* vertices)
{
    Sprite* sprite = GetShownSprite();
    const bool hasSprite = !IsNull(sprite);
    const Vector4 outer = hasSprite ? sprite->GetOuterUVs() : Vector4::get_zero();
    const Vector4 inner = hasSprite ? sprite->GetInnerUVs() : Vector4::get_zero();
    Vector4 border = hasSprite ? sprite->get_border() : Vector4::get_zero();
    const Vector2 size = hasSprite ? sprite->get_rect().get_size() : Vector2 { 100.0f, 100.0f };
    const bool hasBorder = Vector4::Dot(border, border) > 0.0f;

    const Rect r = GetPixelSnappedRect();
    const float ratio = GetPixelsPerUnitRatio();
    // Must come before the border is fitted below, since it needs the border in sprite pixels. A
    // 64 pixel sprite with borders of 8 at a ratio of 1 has tiles 48 wide.
    float tileWidth = (size.x - border.x - border.z) / ratio;
    float tileHeight = (size.y - border.y - border.w) / ratio;
    border = FitBorders(Scaled(border, ratio), r);

    const Vector2 uvMin { inner.x, inner.y };
    const Vector2 uvMax { inner.z, inner.w };
    const float xMin = border.x;
    const float xMax = r.m_Width - border.z;
    const float yMin = border.y;
    const float yMax = r.m_Height - border.w;
    const float width = xMax - xMin;
    const float height = yMax - yMin;
    const Vector2 origin { r.m_XMin, r.m_YMin };
    const Color32 colour = Color32::FromColor(GetTint());
    auto emit = [&](float x1, float y1, float x2, float y2, Vector2 uv1, Vector2 uv2) {
        EmitQuad(vertices, Vector2 { x1 + origin.x, y1 + origin.y }, Vector2 { x2 + origin.x, y2 + origin.y }, colour, uv1, uv2);
    };

    vertices->ResetStreams();
    // Borders that use up the sprite leave no centre to repeat; one tile then takes the whole
    // extent, which also keeps the divisions below from using a tile size of 0.
    if (tileWidth <= 0.0f)
        tileWidth = width;
    if (tileHeight <= 0.0f)
        tileHeight = height;

    // One quad relying on the texture's repeat, where the sprite allows it.
    Texture2D* texture = hasSprite ? sprite->get_texture() : nullptr;
    // Repeating acts on the whole texture, so a sprite with a border, or one packed with others,
    // needs real tiles.
    if (!hasSprite || (!hasBorder && !sprite->get_packed() && !IsNull(texture) && texture->get_wrapMode() == 0))
    {
        if (m_DrawCentre)
        {
            // With coordinates 0 to 1, a width of 250 and tiles of 100, the quad runs from 0 to
            // 2.5.
            const Vector2 repeats { width / tileWidth, height / tileHeight };
            emit(xMin, yMin, xMax, yMax, Vector2::Scale(uvMin, repeats), Vector2::Scale(uvMax, repeats));
        }
        // This path has no border to draw, so with the centre off the mesh stays empty.
        return;
    }

    int64_t across = 0;
    int64_t down = 0;
    if (m_DrawCentre)
    {
        across = TileCount(width, tileWidth);
        down = TileCount(height, tileHeight);
        // Centre tiles, two pieces per row and column, and four corners together make (across + 2)
        // * (down + 2) quads. Even with both counts at their cap this is about 4e18, which int64_t
        // holds.
        const int64_t needed = hasBorder ? (across + 2) * (down + 2) * 4 : across * down * 4;
        if (needed > kVertexLimit)
            LimitTiles(across, down, width, height, tileWidth, tileHeight, hasBorder);
    }
    else if (hasBorder)
    {
        across = TileCount(width, tileWidth);
        down = TileCount(height, tileHeight);
        if ((down + across + 2) * 2 * 4 > kVertexLimit)
            LimitTiles(across, down, width, height, tileWidth, tileHeight, hasBorder);
    }

    // The row and column of a tile, the last one cut at the edge with its texture coordinates.
    auto span = [](int64_t index, float start, float end, float tile, float uvLow, float uvHigh, float& low, float& high, float& uv) {
        // Both ends come from the index and not from a running sum, so errors don't build up and
        // neighbouring tiles share the same edge.
        low = start + static_cast<float>(index) * tile;
        high = start + static_cast<float>(index + 1) * tile;
        if (high > end)
        {
            // Written only for a cut tile, so the caller must preset it to the full value. An area
            // ending at 250 with tiles of 100 cuts tile 2 from 200..300 to 200..250 and keeps half
            // the texture span.
            uv = uvLow + (uvHigh - uvLow) * (end - low) / (high - low);
            high = end;
        }
    };

    if (m_DrawCentre)
    {
        Vector2 clipped = uvMax;
        for (int64_t j = 0; j < down; ++j)
        {
            float y1, y2;
            span(j, yMin, yMax, tileHeight, uvMin.y, uvMax.y, y1, y2, clipped.y);
            // The previous row's last column may have left this cut; without the reset, the whole
            // next row would show only part of the texture.
            clipped.x = uvMax.x;
            for (int64_t i = 0; i < across; ++i)
            {
                float x1, x2;
                span(i, xMin, xMax, tileWidth, uvMin.x, uvMax.x, x1, x2, clipped.x);
                emit(x1, y1, x2, y2, uvMin, clipped);
            }
        }
    }
    if (!hasBorder)
        return;

    Vector2 clipped = uvMax;
    // Left and right strips repeat along y with the rows of the centre, while across x they show
    // the border's own slice of the texture.
    for (int64_t j = 0; j < down; ++j)
    {
        float y1, y2;
        span(j, yMin, yMax, tileHeight, uvMin.y, uvMax.y, y1, y2, clipped.y);
        emit(0.0f, y1, xMin, y2, Vector2 { outer.x, uvMin.y }, Vector2 { uvMin.x, clipped.y });
        emit(xMax, y1, r.m_Width, y2, Vector2 { uvMax.x, uvMin.y }, Vector2 { outer.z, clipped.y });
    }
    clipped = uvMax;
    // Bottom and top strips, repeated along x with the centre's columns.
    for (int64_t i = 0; i < across; ++i)
    {
        float x1, x2;
        span(i, xMin, xMax, tileWidth, uvMin.x, uvMax.x, x1, x2, clipped.x);
        emit(x1, 0.0f, x2, yMin, Vector2 { uvMin.x, outer.y }, Vector2 { clipped.x, uvMin.y });
        emit(x1, yMax, x2, r.m_Height, Vector2 { uvMin.x, uvMax.y }, Vector2 { clipped.x, outer.w });
    }
    // Corners appear once and are never repeated; they are drawn even when an axis has no tiles.
    emit(0.0f, 0.0f, xMin, yMin, Vector2 { outer.x, outer.y }, Vector2 { uvMin.x, uvMin.y });
    emit(xMax, 0.0f, r.m_Width, yMin, Vector2 { uvMax.x, outer.y }, Vector2 { outer.z, uvMin.y });
    emit(0.0f, yMax, xMin, r.m_Height, Vector2 { outer.x, uvMax.y }, Vector2 { uvMin.x, outer.w });
    emit(xMax, yMax, r.m_Width, r.m_Height, Vector2 { uvMax.x, uvMax.y }, Vector2 { outer.z, outer.w });
}

// Linear fills shorten the box before it becomes a quad; sweeps start from the full box, or from
// parts of it, and let SweepCut move the corners.
void UiImage::FillPartial(VertexHelper* vertices, bool keepAspect)
{
    vertices->ResetStreams();
    const float fill = m_FillFraction;
    if (fill < 0.001f)
        return;
    Vector4 v = ComputeDrawBox(keepAspect);
    const Vector4 outer = GetShownSprite()->GetOuterUVs();
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

    if (m_FillShape == FillLinearX)
        CutLinearFill(v.x, v.z, tx0, tx1, fill, m_FillStart == 1);
    else if (m_FillShape == FillLinearY)
        CutLinearFill(v.y, v.w, ty0, ty1, fill, m_FillStart == 1);

    SetCorners(s_QuadCorners, v.x, v.y, v.z, v.w);
    SetCorners(s_QuadUvs, tx0, ty0, tx1, ty1);
    const Color32 colour = Color32::FromColor(GetTint());
    // A full sweep needs no cutting, and a linear fill has already been cut.
    if (fill >= 1.0f || m_FillShape == FillLinearX || m_FillShape == FillLinearY)
    {
        EmitQuad(vertices, s_QuadCorners, colour, s_QuadUvs);
        return;
    }
    if (m_FillShape == FillSweep90)
    {
        if (SweepCut(s_QuadCorners, s_QuadUvs, fill, m_SweepClockwise, m_FillStart))
            EmitQuad(vertices, s_QuadCorners, colour, s_QuadUvs);
        return;
    }

    // A part of the box, by fractions of its width and height, with the matching texture part.
    auto setPart = [&](float fx0, float fx1, float fy0, float fy1) {
        // Both arrays are rebuilt for each part, because SweepCut changed them in place for the
        // one before.
        SetCorners(s_QuadCorners, Mathf::Lerp(v.x, v.z, fx0), Mathf::Lerp(v.y, v.w, fy0), Mathf::Lerp(v.x, v.z, fx1), Mathf::Lerp(v.y, v.w, fy1));
        SetCorners(s_QuadUvs, Mathf::Lerp(tx0, tx1, fx0), Mathf::Lerp(ty0, ty1, fy0), Mathf::Lerp(tx0, tx1, fx1), Mathf::Lerp(ty0, ty1, fy1));
    };
    if (m_FillShape == FillSweep180)
    {
        // Two quarter sweeps over the two halves, each with its share of the fill.
        const int32_t even = m_FillStart > 1 ? 1 : 0;
        // Both halves turn about the same point, the middle of one side of the box: bottom, left,
        // top or right for starts 0 to 3. The corner passed to SweepCut is that point as seen from
        // the half.
        for (int32_t side = 0; side < 2; ++side)
        {
            const bool first = side == even;
            if (m_FillStart == 0 || m_FillStart == 2)
                setPart(first ? 0.0f : 0.5f, first ? 0.5f : 1.0f, 0.0f, 1.0f);
            else
                setPart(0.0f, 1.0f, first ? 0.5f : 0.0f, first ? 1.0f : 0.5f);
            // The sweep direction decides which half fills first. Clockwise at 0.75, side 0 gets
            // 1.5, clamped to a full quarter, and side 1 gets 0.5.
            const float share = m_SweepClockwise ? fill * 2.0f - static_cast<float>(side) : fill * 2.0f - static_cast<float>(1 - side);
            if (SweepCut(s_QuadCorners, s_QuadUvs, Mathf::Clamp01(share), m_SweepClockwise, (side + m_FillStart + 3) % 4))
                EmitQuad(vertices, s_QuadCorners, colour, s_QuadUvs);
        }
        return;
    }
    if (m_FillShape == FillSweep360)
    {
        // Four quarter sweeps over the quarters of the box.
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            // Quarters follow the corner order: lower left, upper left, upper right, lower right.
            const bool left = corner < 2;
            const bool bottom = corner == 0 || corner == 3;
            setPart(left ? 0.0f : 0.5f, left ? 0.5f : 1.0f, bottom ? 0.0f : 0.5f, bottom ? 0.5f : 1.0f);
            const int32_t turn = (corner + m_FillStart) % 4;
            // turn is the quarter's place in the clockwise order. At 0.6, clockwise from start 0,
            // the shares are 2.4, 1.4, 0.4 and -0.6: two full quarters, one partial, one empty.
            const float share = m_SweepClockwise ? fill * 4.0f - static_cast<float>(turn) : fill * 4.0f - static_cast<float>(3 - turn);
            // The corner opposite to the quarter's own position is the centre of the box, about
            // which all four turn.
            if (SweepCut(s_QuadCorners, s_QuadUvs, Mathf::Clamp01(share), m_SweepClockwise, (corner + 2) % 4))
                EmitQuad(vertices, s_QuadCorners, colour, s_QuadUvs);
        }
    }
}

// Changes both arrays in place. The fill measures angle, not area, and the ray is placed by
// fractions of the box, so at one half it meets the opposite corner whatever the box's
// proportions.
bool UiImage::SweepCut(OrvaneArrayOf<Vector3>* corners, OrvaneArrayOf<Vector3>* uvs, float fill, bool clockwise, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    // The ray's angle is measured from the horizontal edge at the corner. Inverted means that the
    // part beside the vertical edge is kept, which swaps with direction and from one corner to the
    // next.
    const bool invert = (corner & 1) == 1 ? !clockwise : clockwise;
    if (!invert && fill > 0.999f)
        return true;
    float share = Mathf::Clamp01(fill);
    // Counting from the vertical edge leaves the complement as the angle. At corner 0, clockwise,
    // a fill of 0.25 gives 0.75, or 67.5 degrees, and keeps the wedge beside the left edge.
    if (invert)
        share = 1.0f - share;
    const float angle = share * 1.5707964f;
    const float cosine = Mathf::Cos(angle);
    const float sine = Mathf::Sin(angle);
    SweepCutCorners(corners, cosine, sine, invert, corner);
    // The same cut by the same fractions keeps the texture in place under the moved corners.
    SweepCutCorners(uvs, cosine, sine, invert, corner);
    return true;
}

// Moves corners to where the ray leaves the box. Dividing by the larger of cosine and sine makes
// that one 1 and the other the fraction along the side that is hit. i0 is the pivot and i2 its
// opposite.
void UiImage::SweepCutCorners(OrvaneArrayOf<Vector3>* points, float cosine, float sine, bool invert, int32_t corner)
{
    Vector3* p = points->Elements();
    const int32_t i0 = corner & 3;
    const int32_t i1 = (corner + 1) & 3;
    const int32_t i2 = (corner + 2) & 3;
    const int32_t i3 = (corner + 3) & 3;
    float c = cosine;
    float s = sine;
    // At odd corners the next index lies along the horizontal edge, at even ones along the
    // vertical edge, so the roles of i1 and i3 are exchanged.
    if ((corner & 1) == 1)
    {
        if (s > c)
        {
            c /= s;
            s = 1.0f;
            if (invert)
            {
                p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, c);
                p[i2].x = p[i1].x;
            }
        }
        else if (c > s)
        {
            s /= c;
            c = 1.0f;
            if (!invert)
            {
                p[i2].y = Mathf::Lerp(p[i0].y, p[i2].y, s);
                p[i3].y = p[i2].y;
            }
        }
        else
        {
            c = 1.0f;
            s = 1.0f;
        }
        if (!invert)
            p[i3].x = Mathf::Lerp(p[i0].x, p[i2].x, c);
        else
            p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, s);
        return;
    }
    if (c > s)
    {
        s /= c;
        c = 1.0f;
        if (!invert)
        {
            // The ray leaves through the far vertical side, so the kept part is a triangle: i1 and
            // i2 move to the same height here, and the last step brings i1 to the same point.
            p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, s);
            p[i2].y = p[i1].y;
        }
    }
    else if (s > c)
    {
        c /= s;
        s = 1.0f;
        if (invert)
        {
            p[i2].x = Mathf::Lerp(p[i0].x, p[i2].x, c);
            p[i3].x = p[i2].x;
        }
    }
    else
    {
        // Exactly on the diagonal: the ray ends in the opposite corner, so the moved corner falls
        // on i2.
        c = 1.0f;
        s = 1.0f;
    }
    // Places the one corner that marks the end of the ray; in the cases that collapse to a
    // triangle it lands on i2.
    if (invert)
        p[i3].y = Mathf::Lerp(p[i0].y, p[i2].y, s);
    else
        p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, c);
}
}
