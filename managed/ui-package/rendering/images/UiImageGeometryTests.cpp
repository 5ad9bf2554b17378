/*
 * Checks the vertices, texture coordinates and index counts an image produces when filled, sliced,
 * tiled or given nothing to draw. A test puts a sprite on an image, picks a mode through the
 * setters and reads the result back. Most read it through Build, which fills a vertex helper
 * directly and so shows the image's own geometry. The tile limit and allocation tests go through
 * RunPass instead, because they depend on what a full canvas pass does. Expected numbers follow
 * from the image being centred on its origin and from textures of 16 x 16 pixels unless a test
 * says otherwise.
 */
#include "managed/ui-package/rendering/images/UiImage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/ui-package/rendering/effects/Outline.h"
#include "managed/ui-package/rendering/effects/PositionAsUV1.h"
#include "managed/ui-package/rendering/effects/Shadow.h"
#include "managed/ui-package/rendering/images/UiImageTestScene.h"

namespace
{
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using namespace VorelEngine::UI;

class UiImageGeometryTest : public UiGraphicTests::UiImageTestScene
{
protected:
    // A 20 x 10 image under a canvas showing a whole 16 x 16 texture: its rectangle is
    // (-10, -5)-(10, 5) and its texture coordinates run from 0 to 1.
    UiImage* MakeShowing(VorelEngine::Sprite* sprite, float width = 20.0f, float height = 10.0f)
    {
        // A new canvas is made on each call, so images made in a loop do not share one.
        UiImage* image = MakeImage(MakeCanvas("Canvas")->get_gameObject(), width, height);
        image->SetBaseSprite(sprite);
        return image;
    }
    VorelEngine::Sprite* WholeTexture(Vector4f border = Vector4f(0, 0, 0, 0))
    {
        return MakeSprite(MakeTexture(16, 16), Rectf(0, 0, 16, 16), border);
    }
    // The tolerance is absolute and applies to each axis on its own, which suits coordinates of
    // the sizes used here.
    static bool Near(Vector2 a, Vector2 b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f; }
    static Vector2 Flat(Vector3 p) { return Vector2 { p.x, p.y }; }
};

TEST_F(UiImageGeometryTest, LinearFillsKeepTheirShareFromTheChosenEnd)
{
    UiImage* image = MakeShowing(WholeTexture());
    image->SetImageMode(DrawFilled);
    image->SetFillShape(FillLinearX);
    // Not zero, yet small enough to count as empty: no vertices come out rather than a sliver.
    image->SetFillFraction(0.0009f);
    EXPECT_TRUE(Build(image).positions.empty());

    image->SetFillFraction(0.5f);
    // Start 1 fills from the right end. Half of the 20 units is 10, so x runs from 0 to 10, and
    // the u coordinate is cut in the same proportion, from 0.5 to 1.
    image->SetFillStart(1);
    const Geometry half = Build(image);
    ASSERT_EQ(half.positions.size(), 4u);
    // Vertex 0 is the lower left corner and vertex 2 the upper right, so these two fix the whole
    // rectangle.
    EXPECT_TRUE(Near(Flat(half.positions[0]), Vector2 { 0.0f, -5.0f }));
    EXPECT_TRUE(Near(Flat(half.positions[2]), Vector2 { 10.0f, 5.0f }));
    EXPECT_TRUE(Near(half.uvs[0], Vector2 { 0.5f, 0.0f })) << "the right half of the texture";
    EXPECT_TRUE(Near(half.uvs[2], Vector2 { 1.0f, 1.0f }));
    // Two triangles of three indices each.
    EXPECT_EQ(half.indices, 6);
}

TEST_F(UiImageGeometryTest, SweepsCutTheQuadByTheFilledAngle)
{
    UiImage* image = MakeShowing(WholeTexture());
    image->SetImageMode(DrawFilled);
    image->SetFillShape(FillSweep90);
    const Geometry full = Build(image);
    ASSERT_EQ(full.positions.size(), 4u);
    // The order goes round the box from the lower left, up, across and down, so vertex 3 is the
    // lower right corner.
    EXPECT_TRUE(Near(Flat(full.positions[3]), Vector2 { 10.0f, -5.0f }));

    image->SetFillFraction(0.5f);
    const Geometry triangle = Build(image);
    ASSERT_EQ(triangle.positions.size(), 4u);
    // Half of 90 degrees cuts along the diagonal from the lower left corner. The fourth vertex
    // moves from (10, -5) up onto (10, 5), which leaves the upper left triangle while the vertex
    // count stays at 4.
    const Vector2 expected[] = { { -10.0f, -5.0f }, { -10.0f, 5.0f }, { 10.0f, 5.0f }, { 10.0f, 5.0f } };
    const Vector2 expectedUvs[] = { { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 1.0f } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Near(Flat(triangle.positions[i]), expected[i])) << i;
        EXPECT_TRUE(Near(triangle.uvs[i], expectedUvs[i])) << i;
    }

    // A quarter of the full circle is one quarter of the box, whichever the origin.
    image->SetFillShape(FillSweep360);
    // 0.25 of 360 degrees is 90, so one 10 x 5 quadrant of the 20 x 10 box remains.
    image->SetFillFraction(0.25f);
    for (int32_t start = 0; start < 4; ++start)
    {
        image->SetFillStart(start);
        const Geometry quarter = Build(image);
        ASSERT_EQ(quarter.positions.size(), 4u) << start;
        // The limits start far outside the image, so the first vertex replaces them. Only the size
        // of the quarter is compared, not which quarter it is.
        float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
        for (const Vector3& p : quarter.positions)
        {
            xMin = std::fmin(xMin, p.x);
            xMax = std::fmax(xMax, p.x);
            yMin = std::fmin(yMin, p.y);
            yMax = std::fmax(yMax, p.y);
        }
        EXPECT_NEAR(xMax - xMin, 10.0f, 1e-4f) << start;
        EXPECT_NEAR(yMax - yMin, 5.0f, 1e-4f) << start;
    }
}

TEST_F(UiImageGeometryTest, NineSliceDrawsItsCentreOnRequestAndShrinksBordersThatDoNotFit)
{
    UiImage* image = MakeShowing(WholeTexture(Vector4f(4, 4, 4, 4)), 40.0f, 40.0f);
    image->SetImageMode(DrawNineSlice);
    const Geometry nine = Build(image);
    // Nine parts of four vertices each. Turning the centre off below drops one part and leaves 32.
    EXPECT_EQ(nine.positions.size(), 36u);
    // Vertex 4 opens the second part. Its v is the lower border over the texture height, 4 / 16 =
    // 0.25.
    EXPECT_TRUE(Near(nine.uvs[4], Vector2 { 0.0f, 0.25f })) << "second part: left column, middle row";
    image->SetDrawCentre(false);
    EXPECT_EQ(Build(image).positions.size(), 32u);

    // 6 units wide for 8 units of border: both shrink to 3 and the centre column has no width.
    image->GetOwnRect()->set_sizeDelta(Vector2 { 6.0f, 40.0f });
    // The centre must be drawn again, since the vertex numbers below count it as the fifth part.
    image->SetDrawCentre(true);
    const Geometry narrow = Build(image);
    ASSERT_EQ(narrow.positions.size(), 36u);
    const float left = narrow.positions[0].x;
    // Each border gets 4 * 6 / 8 = 3 units. Only the width is short, as 40 units of height still
    // hold both borders.
    EXPECT_NEAR(narrow.positions[2].x - left, 3.0f, 1e-4f);
    // Parts run up each column in turn, so the middle one is the fifth and starts at vertex 4 * 4
    // = 16. Its opposite corner is 18.
    const Vector3 centre0 = narrow.positions[16];
    const Vector3 centre2 = narrow.positions[18];
    EXPECT_NEAR(centre2.x - centre0.x, 0.0f, 1e-4f);

    // The mode is still nine-slice here; only the sprite changes.
    image->SetBaseSprite(WholeTexture());
    EXPECT_EQ(Build(image).positions.size(), 4u) << "no border: drawn stretched";
}

TEST_F(UiImageGeometryTest, ARepeatingSpriteTilesAsOneQuad)
{
    ::Texture2D* texture = MakeTexture(16, 16);
    // Repeat wrapping lets texture coordinates beyond 1 do the tiling, so a borderless sprite over
    // the whole texture needs no quad per tile.
    texture->SetWrapMode(0);
    UiImage* image = MakeShowing(MakeSprite(texture, Rectf(0, 0, 16, 16)), 64.0f, 32.0f);
    image->SetImageMode(DrawTiled);
    const Geometry tiled = Build(image);
    ASSERT_EQ(tiled.positions.size(), 4u);
    // 64 / 16 gives 4 tiles across and 32 / 16 gives 2 up.
    EXPECT_TRUE(Near(tiled.uvs[2], Vector2 { 4.0f, 2.0f })) << "the uvs times the tile count";
    // Without a border the centre is the whole image, so nothing remains once it is off.
    image->SetDrawCentre(false);
    EXPECT_TRUE(Build(image).positions.empty());
}

TEST_F(UiImageGeometryTest, TooManyTilesAreEnlargedAndTheImageStillDraws)
{
    // One-pixel tiles inside a one-pixel border, over 1000 x 1000 units.
    UiImage* image = MakeShowing(MakeSprite(MakeTexture(4, 4), Rectf(0, 0, 3, 3), Vector4f(1, 1, 1, 1)), 1000.0f, 1000.0f);
    // The 3 x 3 sprite less its border leaves a 1 x 1 centre tile. Filling 998 x 998 units with it
    // would take 996004 quads, close to four million vertices.
    image->SetImageMode(DrawTiled);
    RunPass();
    // Recording starts after the first pass, so the counts below belong to one rebuild alone. The
    // image has to be marked stale, or the second pass would have no reason to build it again.
    LogRecorder log;
    image->MarkGeometryStale();
    RunPass();
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u);
    EXPECT_EQ(log.WithPrefix("Too many sprite tiles on image 'Image'").size(), 1u);
    // The mesh is read from the native renderer, which proves that the geometry was delivered and
    // not only built.
    const auto* mesh = static_cast<::UI::CanvasRenderer*>(image->GetUiRenderer()->m_CachedPtr)->GetMeshData();
    ASSERT_NE(mesh, nullptr);
    // The lower bound shows that tiles grow just enough to come under the limit, instead of
    // collapsing to a few large ones.
    EXPECT_GT(mesh->vertexData.vertexCount, 60000u);
    EXPECT_LE(mesh->vertexData.vertexCount, static_cast<uint32_t>(UiImage::kVertexLimit));

    image->SetDrawCentre(false);
    // The border ring alone would need about 400000 one-unit tiles at this size, so the limit has
    // to hold without a centre too.
    image->GetOwnRect()->set_sizeDelta(Vector2 { 100000.0f, 100000.0f });
    EXPECT_LE(Build(image).positions.size(), static_cast<size_t>(UiImage::kVertexLimit)) << "border tiles only";
}

TEST_F(UiImageGeometryTest, ASpriteWithoutAreaOrAnUnknownModeDrawsNothing)
{
    for (ImageDrawMode mode : { DrawStretched, DrawNineSlice, DrawTiled, DrawFilled })
    {
        // A rectangle 0 wide and 16 high has no area to divide by or sample from, and its borders
        // are wider than the sprite itself.
        UiImage* image = MakeShowing(MakeSprite(MakeTexture(16, 16), Rectf(0, 0, 0, 16), Vector4f(1, 1, 1, 1)));
        image->SetImageMode(mode);
        image->SetFillShape(FillSweep360);
        image->SetFillFraction(0.6f);
        EXPECT_TRUE(Build(image).positions.empty()) << mode;
    }
    UiImage* unknown = MakeShowing(WholeTexture());
    // Drawing four vertices first shows that the empty result below comes from the mode alone.
    ASSERT_EQ(Build(unknown).positions.size(), 4u);
    unknown->SetImageMode(static_cast<ImageDrawMode>(7));
    EXPECT_TRUE(Build(unknown).positions.empty()) << "an unknown mode draws nothing";
}

TEST_F(UiImageGeometryTest, RepeatedChangesAndRebuildsWithEffectsAllocateNothing)
{
    UiImage* image = MakeShowing(WholeTexture(Vector4f(2, 2, 2, 2)), 60.0f, 40.0f);
    // The three effects sit on the image's own object, so their work on the mesh is part of what
    // the passes measure.
    Add<Shadow>(image->get_gameObject());
    Add<Outline>(image->get_gameObject());
    Add<PositionAsUV1>(image->get_gameObject());
    const ImageDrawMode modes[] = { DrawStretched, DrawNineSlice, DrawTiled, DrawFilled };
    // One cycle runs a pass for each of the 16 pairs of mode and shape.
    auto cycle = [&](float fill) {
        for (ImageDrawMode mode : modes)
        {
            image->SetImageMode(mode);
            for (ImageFillShape shape : { FillLinearX, FillSweep90, FillSweep180, FillSweep360 })
            {
                image->SetFillShape(shape);
                image->SetFillFraction(fill);
                RunPass();
            }
        }
    };
    cycle(0.3f);  // fills the pools and grows the lists to their largest geometry
    const uint64_t before = OrvaneThreadAllocationCount();
    // 0.7 and then 0.3 differ from the fraction before them, so the setters have a real change to
    // store in both cycles.
    cycle(0.7f);
    cycle(0.3f);
    // The counter covers this thread, so a single allocation in either cycle makes the two values
    // differ.
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
}
}
