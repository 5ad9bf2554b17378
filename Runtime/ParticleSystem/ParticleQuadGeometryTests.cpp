/*
 * Checks the vertices the quad generators write by running one family over hand-placed particles
 * and comparing corners, texture coordinates, colours and normals with worked-out values. The
 * fixture's settings, context, sheet, particle arrays and scratch are the inputs: a test changes
 * the few it is about, and Generate passes them on and returns the buffer as vertices. Corner c of
 * quad q is element 4q + c of that buffer. Changes to the fixture last until the test ends, so
 * later steps in a test build on earlier ones. The last two tests call the render mode dispatcher
 * and the pivot decision directly.
 */
#include "Runtime/ParticleSystem/ParticleQuadGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/ParticleGeometryTestFixture.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
// The fixed vertex as the generators write it.
struct QuadVertex
{
    // The fields lie at byte offsets 0, 12, 24 and 28, which with the 8 bytes of uv makes 36.
    float position[3];
    float normal[3];
    uint32_t color;
    float uv[2];
};
// Generate reinterprets this array as the raw bytes the generators fill, so padding or a resized
// field would shift every vertex after the first.
static_assert(sizeof(QuadVertex) == 36, "fixed particle vertex");

class ParticleQuadTest : public ParticleGeometryTest
{
protected:
    // Positions are stored as one array per component, so one particle's position is spread over
    // three arrays at the same index.
    void SetPosition(size_t particle, const Vector3f& position)
    {
        m_Particles.position[0][particle] = position.x;
        m_Particles.position[1][particle] = position.y;
        m_Particles.position[2][particle] = position.z;
    }
    // Runs the family of the render mode into a buffer of one spare quad beyond what is expected.
    std::vector<QuadVertex> Generate(bool withPivot = false)
    {
        // Rounds the count up to whole groups of four: 1 gives 4, 5 gives 8 and 0 stays 0.
        const size_t quads = (m_Particles.Count() + 3) / 4 * 4;
        // The spare quad at the end belongs to the buffer, so a small overrun lands in memory a
        // test can inspect.
        std::vector<QuadVertex> vertices(quads * 4 + 4);
        // The fill makes untouched vertices recognisable; the padding test looks for this pattern
        // just past the last quad.
        std::memset(vertices.data(), 0xCD, vertices.size() * sizeof(QuadVertex));
        uint8_t* cursor = reinterpret_cast<uint8_t*>(vertices.data());
        // Modes other than billboard and stretch end up in the plane family, so a test must set
        // one of the plane modes to get a meaningful result there.
        if (m_Settings.renderMode == kParticleRenderBillboard)
            GenerateBillboardQuads(cursor, m_Context, m_Settings, m_Sheet, m_Particles, m_Scratch, withPivot);
        else if (m_Settings.renderMode == kParticleRenderStretch)
            GenerateStretchedQuads(cursor, m_Context, m_Settings, m_Sheet, m_Particles, m_Scratch, withPivot);
        else
            GeneratePlaneQuads(cursor, m_Context, m_Settings, m_Sheet, m_Particles, m_Scratch, withPivot);
        // Every call also checks the cursor: one particle must advance it by 4 quads x 4 vertices
        // x 36 bytes = 576 bytes, not by the 144 of a single quad.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(vertices.data() + quads * 4), cursor);
        return vertices;
    }

};

// The three components are compared separately, so a failure shows which axis is off, and the text
// names the case.
void ExpectAt(const QuadVertex& vertex, const Vector3f& expected, const char* what, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, vertex.position[0], tolerance) << what;
    EXPECT_NEAR(expected.y, vertex.position[1], tolerance) << what;
    EXPECT_NEAR(expected.z, vertex.position[2], tolerance) << what;
}

Vector3f PositionOf(const QuadVertex& vertex) { return Vector3f(vertex.position[0], vertex.position[1], vertex.position[2]); }

// Offsets of a quad of size 1 from its centre, in the generators' corner order: left-top,
// right-top, right-bottom, left-bottom.
const Vector3f kUnitCorners[4] = { Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(-0.5f, -0.5f, 0) };
}

TEST_F(ParticleQuadTest, BillboardAlignmentsWithoutADirectionUseTheFrameAxes)
{
    // World axes; facing a particle at the camera and velocity at rest fall back to +z.
    struct Case { int32_t alignment; Vector3f center; };
    // The facing case sits at the origin so that it has no direction to the camera, and the
    // velocity case relies on the particle being at rest; the other two do not depend on a
    // direction.
    const Case cases[] = {
        { kParticleSpaceWorld, Vector3f(1, 2, 3) },
        { kParticleSpaceView, Vector3f(1, 2, 3) },
        { kParticleSpaceFacing, Vector3f(0, 0, 0) },
        { kParticleSpaceVelocity, Vector3f(1, 2, 3) },
    };
    for (const Case& c : cases)
    {
        m_Settings.renderAlignment = c.alignment;
        SetPosition(0, c.center);
        const std::vector<QuadVertex> vertices = Generate();
        // V is 1 along the top edge and 0 along the bottom, so the left-top corner reads (0, 1).
        const float uvs[4][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
        for (int corner = 0; corner < 4; ++corner)
        {
            ExpectAt(vertices[corner], c.center + kUnitCorners[corner], "corner");
            // The expected coordinates are exactly 0 or 1, so they are compared without a
            // tolerance.
            EXPECT_EQ(uvs[corner][0], vertices[corner].uv[0]) << c.alignment;
            EXPECT_EQ(uvs[corner][1], vertices[corner].uv[1]) << c.alignment;
            EXPECT_EQ(m_Colors[0], vertices[corner].color);
        }
    }
}

TEST_F(ParticleQuadTest, FacingAndVelocityQuadsTurnTowardsTheCameraAndAlongTheMotion)
{
    m_Settings.renderAlignment = kParticleSpaceFacing;
    SetPosition(0, Vector3f(5, 0, 0));
    // The quad lies in the plane x = 5. Its left-top corner is half a unit up and half a unit
    // along +z, so the quad's right axis is -z here.
    ExpectAt(Generate()[0], Vector3f(5, 0.5f, 0.5f), "facing a particle on the camera's right");

    m_Settings.renderAlignment = kParticleSpaceVelocity;
    // The speed of 3 must not change the size: the corner is still half a unit from the centre on
    // each axis. The particle keeps its position (5, 0, 0), and the quad now lies flat in the
    // plane y = 0.
    m_Particles.velocity[1][0] = 3.0f;
    ExpectAt(Generate()[0], Vector3f(5.5f, 0, 0.5f), "moving up");
}

TEST_F(ParticleQuadTest, VelocityQuadsOfALocalSystemTurnWithTheEmitter)
{
    // The emitter turned a quarter about z and moved: storage x is world y.
    m_Context.simToWorld.SetRotationTranslation(Vector3f(10, 0, 0), Quaternionf(0, 0, 0.70710677f, 0.70710677f));
    m_Settings.renderAlignment = kParticleSpaceVelocity;
    SetPosition(0, Vector3f(1, 0, 0));
    // Stored velocity (2, 0, 0) becomes (0, 2, 0) in the world, so the corners must have the same
    // offsets as for the upward motion in the test before. An untransformed velocity would turn
    // the quad into the plane x = 10.
    m_Particles.velocity[0][0] = 2.0f;
    const std::vector<QuadVertex> vertices = Generate();
    ExpectAt(vertices[0], Vector3f(10.5f, 1, 0.5f), "left-top");
    ExpectAt(vertices[2], Vector3f(9.5f, 1, -0.5f), "right-bottom");
}

TEST_F(ParticleQuadTest, SystemScaleStretchesTheFrameAxesComponentwise)
{
    m_Settings.renderAlignment = kParticleSpaceWorld;
    // Three different factors show which one reaches which side: the width keeps the first factor,
    // 1, while the second, 2, appears in neither expectation.
    m_Context.systemScale = Vector3f(1, 2, 3);
    const std::vector<QuadVertex> vertices = Generate();
    EXPECT_NEAR(1.0f, vertices[1].position[0] - vertices[0].position[0], 1e-5f);
    EXPECT_NEAR(3.0f, vertices[0].position[1] - vertices[3].position[1], 1e-5f);  // y takes the third factor
}

TEST_F(ParticleQuadTest, RotationTurnsTheQuadAndThreeDRotationAboutZAloneIsTheRoll)
{
    m_Settings.renderAlignment = kParticleSpaceWorld;
    // A positive roll runs clockwise with x to the right and y up: a quarter turn takes (-0.5,
    // 0.5) to (0.5, 0.5).
    m_Particles.rotation[2][0] = 1.5707964f;
    const std::vector<QuadVertex> quarter = Generate();
    ExpectAt(quarter[0], Vector3f(0.5f, 0.5f, 0), "quarter turn moves left-top to right-top");

    // A full turn must bring each corner back to its start, here within 1e-3 instead of the
    // default 1e-4.
    m_Particles.rotation[2][0] = 6.2831855f;
    const std::vector<QuadVertex> whole = Generate();
    for (int corner = 0; corner < 4; ++corner)
        ExpectAt(whole[corner], kUnitCorners[corner], "whole turn", 1e-3f);

    m_Particles.rotation[2][0] = 0.7f;
    const std::vector<QuadVertex> roll = Generate();
    // With 3D rotation on, the x and y angles count too, so they are zeroed explicitly and the
    // roll is written again before comparing with the vertices kept from the plain roll.
    m_Particles.EnableRotation3D();
    m_Particles.rotation[0][0] = m_Particles.rotation[1][0] = 0.0f;
    m_Particles.rotation[2][0] = 0.7f;
    const std::vector<QuadVertex> turned = Generate();
    for (int corner = 0; corner < 4; ++corner)
        ExpectAt(turned[corner], PositionOf(roll[corner]), "3D");

    // A half turn about x flips the quad upside down.
    m_Particles.rotation[0][0] = 3.1415927f;
    // With the roll cleared only the turn about x is left. It negates y, so (-0.5, 0.5) becomes
    // (-0.5, -0.5), which is corner 3.
    m_Particles.rotation[2][0] = 0.0f;
    const std::vector<QuadVertex> flipped = Generate();
    ExpectAt(flipped[0], kUnitCorners[3], "about x", 1e-3f);
}

TEST_F(ParticleQuadTest, PlaneModesPutUnrotatedCornersOnTheDiagonals)
{
    for (uint16_t mode : { kParticleRenderHorizontalBillboard, kParticleRenderVerticalBillboard })
    {
        m_Settings.renderMode = mode;
        // The up axis is the one thing that differs between the two modes here: z for a quad lying
        // flat, y for an upright one.
        m_Context.planeUp = mode == kParticleRenderHorizontalBillboard ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
        SetPosition(0, Vector3f(1, 2, 3));
        const std::vector<QuadVertex> vertices = Generate();
        for (int corner = 0; corner < 4; ++corner)
        {
            const Vector3f offset = PositionOf(vertices[corner]) - Vector3f(1, 2, 3);
            // Corners are half a unit from the centre, where a billboard's are about 0.707 away.
            // Equal shares along both axes make each share about 0.354, so a side is about 0.707
            // long.
            EXPECT_NEAR(0.5f, Magnitude(offset), 1e-4f) << mode;
            // Absolute values are compared, so this fixes the diagonals but not which corner lies
            // on which of them.
            EXPECT_NEAR(std::fabs(Dot(offset, m_Context.planeRight)), std::fabs(Dot(offset, m_Context.planeUp)), 1e-4f) << mode;
        }
        // Mirroring corner 0 through the centre must give corner 2, which rules out corners that
        // are at the right distance but out of order.
        ExpectAt(vertices[2], Vector3f(1, 2, 3) * 2.0f - PositionOf(vertices[0]), "opposite");
    }
}

TEST_F(ParticleQuadTest, DeadAndBoundedParticlesCollapseOrGrow)
{
    struct Case { float age; float minOffset; float expectedWidth; };
    // The particle has size 1, so a width of 2 or 0 can only come from the age or the bound in the
    // row.
    const Case cases[] = {
        { 100.0f, 0.0f, 0.0f },   // dead: four vertices at one point
        { 50.0f, 2.0f, 2.0f },    // a minimum bound larger than the particle enlarges it
        { 50.0f, -1.0f, 0.0f },   // behind the camera the minimum bound turns negative
    };
    m_Settings.renderAlignment = kParticleSpaceWorld;
    for (const Case& c : cases)
    {
        m_Particles.agePercent[0] = c.age;
        m_Context.minSizeOffset = c.minOffset;
        const std::vector<QuadVertex> vertices = Generate();
        EXPECT_NEAR(c.expectedWidth, vertices[1].position[0] - vertices[0].position[0], 1e-5f) << c.age << " " << c.minOffset;
        EXPECT_NEAR(c.expectedWidth, vertices[0].position[1] - vertices[3].position[1], 1e-5f) << c.age << " " << c.minOffset;
    }
    // The minimum left by the last row is cleared and the age reset, so that the maximum alone
    // acts: it cuts the width from 1 to 0.4.
    m_Context.minSizeOffset = 0.0f;
    m_Context.maxSizeOffset = 0.4f;  // and a maximum bound shrinks it
    m_Particles.agePercent[0] = 0.0f;
    EXPECT_NEAR(0.4f, Generate()[1].position[0] - Generate()[0].position[0], 1e-5f);
}

TEST_F(ParticleQuadTest, PivotShiftsAlongTheQuadAxesOnlyInThePivotMembers)
{
    m_Settings.renderAlignment = kParticleSpaceWorld;
    const std::vector<QuadVertex> plain = Generate(false);
    const std::vector<QuadVertex> zeroPivot = Generate(true);
    // A byte comparison, so the pivot members must give identical bits for a zero pivot, not just
    // close values. The spare quad is compared too and matches because both runs fill it alike.
    EXPECT_EQ(0, std::memcmp(plain.data(), zeroPivot.data(), plain.size() * sizeof(QuadVertex)));

    // The quad has size 1, so a pivot of 0.5 moves each corner by half a unit along x.
    m_Settings.pivot = Vector3f(0.5f, 0, 0);
    const std::vector<QuadVertex> shifted = Generate(true);
    for (int corner = 0; corner < 4; ++corner)
        ExpectAt(shifted[corner], kUnitCorners[corner] + Vector3f(0.5f, 0, 0), "pivot");
    // The pivot is still set; leaving out the pivot members must put the quad back on its centre.
    const std::vector<QuadVertex> ignored = Generate(false);
    ExpectAt(ignored[0], kUnitCorners[0], "no pivot member");
}

TEST_F(ParticleQuadTest, FlipsMirrorTheTextureCorners)
{
    struct Case { float flipU, flipV; float corner0[2]; };
    // Unflipped, corner 0 reads (0, 1). A flip in U replaces u by 1 - u and one in V does the same
    // for v, so both together give (1, 0).
    const Case cases[] = { { 1.0f, 0.0f, { 1, 1 } }, { 0.0f, 1.0f, { 0, 0 } }, { 1.0f, 1.0f, { 1, 0 } }, { 0.0f, 0.0f, { 0, 1 } } };
    m_Context.sheetFlags = kParticleSheetFlipOn;
    for (const Case& c : cases)
    {
        m_Sheet.flipU = c.flipU;
        m_Sheet.flipV = c.flipV;
        const std::vector<QuadVertex> vertices = Generate();
        EXPECT_EQ(c.corner0[0], vertices[0].uv[0]) << c.flipU << c.flipV;
        EXPECT_EQ(c.corner0[1], vertices[0].uv[1]) << c.flipU << c.flipV;
    }
}

TEST_F(ParticleQuadTest, GridSheetPicksTheTileOfTheFrameAndSpritesTheirRectangles)
{
    // Sheet frames are stored as a fraction of the sheet: 5.5 / 8 times 8 frames is 5.5, which
    // selects frame 5. Aiming at the middle of the frame keeps rounding from picking a neighbour.
    std::vector<float> frames(4, 5.5f / 8.0f);
    m_Scratch.sheetFrames = frames.data();
    // The flag word also carries the grid, 4 tiles across in its low bits and 2 down at the shift;
    // the shift binds tighter than the or.
    m_Context.sheetFlags = kParticleSheetOn | kParticleSheetFeedsUV | 4u | 2u << kParticleSheetTilesYShift;
    m_Context.sheetFrameCount = 8.0f;
    m_Context.tileWidth = 0.25f;
    m_Context.tileHeight = 0.5f;
    const std::vector<QuadVertex> grid = Generate();
    // Frame 5 is column 5 mod 4 = 1 and row 5 / 4 = 1 counted from the top, so u runs from 0.25 to
    // 0.5 and v from 0 to 0.5.
    EXPECT_FLOAT_EQ(0.25f, grid[3].uv[0]);  // frame 5: second tile of the lower row
    EXPECT_FLOAT_EQ(0.0f, grid[3].uv[1]);
    EXPECT_FLOAT_EQ(0.5f, grid[1].uv[0]);
    EXPECT_FLOAT_EQ(0.5f, grid[1].uv[1]);

    // Sprite 0 stays all zero, so choosing it by mistake would show in the coordinates and the
    // width.
    SpriteFrameData sprites[2] = {};
    sprites[1] = SpriteFrameData { { 0.1f, 0.2f }, { 0.3f, 0.6f }, { 0.0f, 0.0f }, { 2.0f, 1.0f } };
    m_Sheet.spriteMode = true;
    m_Sheet.sprites = sprites;
    m_Sheet.spriteCount = 2;
    m_Context.sheetFrameCount = 2.0f;
    // 0.75 of 2 frames is 1.5, hence sprite 1. Assigning the same number of elements keeps the
    // vector's storage, so the pointer in the scratch remains valid.
    frames.assign(4, 0.75f);
    m_Settings.renderAlignment = kParticleSpaceWorld;
    // Sprites need the pivot members, which apply the sprite's own size and pivot.
    const std::vector<QuadVertex> sprite = Generate(true);
    EXPECT_FLOAT_EQ(0.1f, sprite[0].uv[0]);
    EXPECT_FLOAT_EQ(0.6f, sprite[0].uv[1]);
    EXPECT_FLOAT_EQ(0.3f, sprite[2].uv[0]);
    EXPECT_FLOAT_EQ(0.2f, sprite[2].uv[1]);
    EXPECT_NEAR(2.0f, sprite[1].position[0] - sprite[0].position[0], 1e-5f);  // the sprite is twice as wide
}

TEST_F(ParticleQuadTest, DrawOrderAndPaddingDecideWhichParticleEachQuadShows)
{
    // Five particles make two groups, eight quads, the last three of which are padding.
    Place(5);
    m_Settings.renderAlignment = kParticleSpaceWorld;
    for (size_t particle = 0; particle < 5; ++particle)
        SetPosition(particle, Vector3f(float(particle) * 10.0f, 0, 0));
    const std::vector<QuadVertex> stored = Generate();
    // Quads 0 to 4 show particles 0 to 4 at x = 0 to 40, and quads 5 to 7 repeat particle 4 at x =
    // 40.
    for (size_t quad = 0; quad < 8; ++quad)
        ExpectAt(stored[quad * 4], Vector3f(float(std::min<size_t>(quad, 4)) * 10.0f, 0, 0) + kUnitCorners[0], "storage order, last repeated");
    // Vertex 32 is the first after 8 quads of 4. Its leading bytes are copied into an integer so
    // that the fill pattern is compared as bits, not as a float.
    uint32_t sentinel;
    std::memcpy(&sentinel, &stored[32], 4);
    EXPECT_EQ(0xCDCDCDCDu, sentinel);  // nothing past the rounded-up count

    // The order list is itself filled up to eight entries with the last drawn particle, 3, so the
    // padding follows the draw order and not the storage order.
    const ParticleSortEntry order[8] = { { 4, 0 }, { 2, 0 }, { 0, 0 }, { 1, 0 }, { 3, 0 }, { 3, 0 }, { 3, 0 }, { 3, 0 } };
    m_Scratch.drawOrder = order;
    const std::vector<QuadVertex> sorted = Generate();
    const size_t expected[8] = { 4, 2, 0, 1, 3, 3, 3, 3 };
    for (size_t quad = 0; quad < 8; ++quad)
    {
        ExpectAt(sorted[quad * 4], Vector3f(float(expected[quad]) * 10.0f, 0, 0) + kUnitCorners[0], "draw order");
        // The colour has to follow the same index as the position, or a sorted system would show
        // its colours on the wrong particles.
        EXPECT_EQ(m_Colors[expected[quad]], sorted[quad * 4].color);
    }
}

TEST_F(ParticleQuadTest, StretchedQuadsRunFromHeadToTailAlongTheVelocity)
{
    m_Settings.renderMode = kParticleRenderStretch;
    m_Settings.velocityScale = 1.0f;
    // With the length scale at 0, the speed of 2 times the velocity scale of 1 gives the whole
    // length, 2.
    m_Settings.lengthScale = 0.0f;
    // The particle is moved away from the origin to give it a view direction; the quad's width
    // spreads across both this direction and the velocity, so along x.
    SetPosition(0, Vector3f(0, 0, 5));
    m_Particles.velocity[1][0] = 2.0f;
    const std::vector<QuadVertex> moving = Generate();
    // The particle marks the head and the tail trails 2 units behind it. Corners 0 to 1 run along
    // the length here, while the width of 1 lies between corners 0 and 3.
    ExpectAt(moving[0], Vector3f(-0.5f, 0, 5), "head");
    ExpectAt(moving[1], Vector3f(-0.5f, -2, 5), "tail");
    ExpectAt(moving[2], Vector3f(0.5f, -2, 5), "tail, other side");
    ExpectAt(moving[3], Vector3f(0.5f, 0, 5), "head, other side");

    m_Particles.velocity[1][0] = 0.0f;  // no relative velocity: a quad of no area at the particle
    // A length scale of 2 shows that the collapse comes from the missing direction and not from a
    // zero length.
    m_Settings.lengthScale = 2.0f;
    const std::vector<QuadVertex> resting = Generate();
    for (int corner = 0; corner < 4; ++corner)
        ExpectAt(resting[corner], Vector3f(0, 0, 5), "collapsed");
}

TEST_F(ParticleQuadTest, NormalsBlendTheBaseWithTheCornerDirections)
{
    m_Settings.renderAlignment = kParticleSpaceWorld;
    m_Context.normalBase = Vector3f(0, 0, -1);
    m_Context.normalCornerWeight = 0.5f;
    const std::vector<QuadVertex> vertices = Generate();
    // The corner direction is the unit diagonal, 0.7071 on each axis, so a weight of 0.5 adds
    // about 0.354 per axis.
    const float d = 0.5f * 0.70710677f;
    const float expected[4][2] = { { -d, d }, { d, d }, { d, -d }, { -d, -d } };
    for (int corner = 0; corner < 4; ++corner)
    {
        EXPECT_NEAR(expected[corner][0], vertices[corner].normal[0], 1e-4f) << corner;
        EXPECT_NEAR(expected[corner][1], vertices[corner].normal[1], 1e-4f) << corner;
        // The base component stays at -1, so the blended normal is not brought back to unit
        // length: it is about 1.118 long.
        EXPECT_NEAR(-1.0f, vertices[corner].normal[2], 1e-5f) << corner;
    }
}

TEST_F(ParticleQuadTest, NoParticlesWriteNothing)
{
    Place(0);
    // Four bytes are less than one vertex. With no particles there is no last one to fill a group
    // with, so zero must stay zero groups and leave the cursor in place.
    uint8_t memory[4] = { 1, 2, 3, 4 };
    uint8_t* cursor = memory;
    GenerateParticleQuads(cursor, m_Context, m_Settings, m_Sheet, false, m_Particles, m_Scratch);
    EXPECT_EQ(memory, cursor);
}

TEST(ParticleQuadDispatch, PivotMembersAreChosenForLongPivotsThreeDSizesAndSprites)
{
    ParticleRendererSettings settings;
    ParticleSheetModuleData sheet;
    ParticleArrays particles(kMemParticles);
    struct Case { float pivotX; bool size3D; bool sprites; bool sheetEnabled; bool expected; };
    // The first two rows lie on either side of the pivot threshold. The last two differ only in
    // whether the sheet is enabled: sprites on a disabled sheet do not count.
    const Case cases[] = {
        { 0.002f, false, false, false, false },
        { 0.004f, false, false, false, true },
        { 0.0f, true, false, false, true },
        { 0.0f, false, true, true, true },
        { 0.0f, false, true, false, false },
    };
    for (const Case& c : cases)
    {
        // Each pass sets every input that varies, since the same three objects serve all rows.
        settings.pivot = Vector3f(c.pivotX, 0, 0);
        particles.usesSize3D = c.size3D;
        sheet.spriteMode = c.sprites;
        EXPECT_EQ(c.expected, ParticleQuadsNeedPivot(settings, particles, sheet, c.sheetEnabled)) << c.pivotX;
    }
}
