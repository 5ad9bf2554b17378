/*
 * Checks how a point is matched to a tetrahedral cell of light probes, how the probes' lighting
 * and occlusion are blended with the resulting weights, and how the asset holding them is stored,
 * loaded and validated. The lookup tests grow a few probes and cells in a fixture, lend them to a
 * settings snapshot, find blend coordinates for a point and pass those to the interpolation
 * functions. The snapshot holds raw pointers, so it has to be refreshed after the arrays change
 * and before a lookup. The asset tests write a small filled object to bytes, sometimes damage it,
 * and read it back through the plain and the converting reader.
 */
#include "Runtime/Camera/Lighting/LightProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/LightProbeTessellationFixtures.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// Probes, their baked lighting (probe i's red constant term is i + 1, its green one the probe's
// x) and occlusion, lent to a snapshot as a scene's light-probe asset lends them.
class LightProbeLookupTest : public ::testing::Test
{
protected:
    // Grows positions, hull rays, lighting and occlusion together, so the returned index is valid
    // in all four arrays. The default zero ray is for probes whose cells never use one; a test
    // with an outer cell passes rays or sets them afterwards.
    int32_t AddProbe(const Vector3f& position, const Vector3f& hullRay = Vector3f::zero)
    {
        m_Data.m_Positions.push_back(position);
        m_Data.m_Tetrahedralization.m_HullRays.push_back(hullRay);
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        // The size is read after the push, so probe 0 gets 1 and not 0. A red term of 0 can then
        // only mean that no probe was read.
        sh.GetCoefficient(0, 0) = static_cast<float>(m_Data.m_Positions.size());
        sh.GetCoefficient(1, 0) = position.x;
        m_Baked.push_back(sh);
        m_Occlusion.push_back(LightProbeOcclusion());
        return static_cast<int32_t>(m_Data.m_Positions.size()) - 1;
    }

    // The unit corner tetrahedron: probes 0 (origin), 1 (+x), 2 (+y), 3 (+z) as corners 1, 2, 3, 0.
    int32_t AddCornerTetrahedron()
    {
        AddProbe(Vector3f(0, 0, 0));
        AddProbe(Vector3f(1, 0, 0));
        AddProbe(Vector3f(0, 1, 0));
        AddProbe(Vector3f(0, 0, 1));
        // Probe 0 goes last, so for a point (x, y, z) the four weights are x, y, z and 1 - x - y -
        // z. Tests below rely on this to predict which face a point leaves through.
        return AddInnerTetrahedron(m_Data, 1, 2, 3, 0);
    }

    // A second cell across the corner tetrahedron's slanted face x + y + z = 1, towards (1, 1, 1).
    int32_t AddCellAcrossTheSlantedFace()
    {
        // Needs AddCornerTetrahedron first: it reuses probes 1, 2 and 3 and takes cell 0 to be the
        // corner tetrahedron.
        const int32_t far = AddProbe(Vector3f(1, 1, 1));
        const int32_t second = AddInnerTetrahedron(m_Data, 1, 2, 3, far);
        // neighbors[k] is the cell across the face opposite corner k. Both cells hold their
        // unshared probe as corner 3, so the shared face is entry 3 on either side.
        Cell(0).neighbors[3] = second;
        Cell(second).neighbors[3] = 0;
        return second;
    }

    // Points the snapshot at the arrays as they are now. Adding probes can move their storage, so
    // tests call this again for each lookup instead of keeping an older result. Fields it does not
    // set, such as the real-time ones, keep their values between calls.
    const RenderSettingsSnapshot& Snapshot()
    {
        m_Snapshot.lightProbeData = &m_Data;
        m_Snapshot.bakedCoefficients = m_Baked.data();
        m_Snapshot.bakedCoefficientCount = static_cast<uint32_t>(m_Baked.size());
        m_Snapshot.bakedLightOcclusion = m_Occlusion.data();
        m_Snapshot.bakedLightOcclusionCount = static_cast<uint32_t>(m_Occlusion.size());
        return m_Snapshot;
    }

    // The reference points into the cell array, so it must not be held while another cell is
    // added.
    Tetrahedron& Cell(int32_t index) { return m_Data.m_Tetrahedralization.m_Tetrahedra[index]; }

    // Owns the probes and cells; m_Snapshot below merely borrows pointers to this and to the two
    // baked arrays.
    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_Baked { kMemTempAlloc };
    dynamic_array<LightProbeOcclusion> m_Occlusion { kMemTempAlloc };
    RenderSettingsSnapshot m_Snapshot;
};

// Gives every coefficient of all three colours the same value, so band 0 and band 1 can be
// compared directly after scaling.
SphericalHarmonicsL2 UniformSH(float value)
{
    SphericalHarmonicsL2 sh;
    for (float& coefficient : sh.sh)
        coefficient = value;
    return sh;
}
}

// The weights must not depend on the triangle's orientation: a triangle facing x has no area when
// seen along z, so a method that drops one fixed axis would divide by zero in one of these cases.
TEST(TriangleBarycentric, GivesTheCornerWeightsWhicheverAxisTheTriangleFaces)
{
    struct Case
    {
        const char* name;
        Vector3f a, b, c, p;
        Vector3f expected;
    };
    // In the first case p is a quarter of the way along both edges from a, which leaves 0.5 for a.
    // Outside the triangle the weights are not clamped: p = 2b gives -1 and 2. Height above the
    // plane is ignored, so a point 5 above corner a still weighs a alone.
    const Case cases[] = {
        { "faces z", Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.25f, 0.25f) },
        { "faces x", Vector3f(1, 0, 0), Vector3f(1, 2, 0), Vector3f(1, 0, 2), Vector3f(1, 1, 1), Vector3f(0, 0.5f, 0.5f) },
        { "faces y", Vector3f(0, 3, 0), Vector3f(0, 3, 4), Vector3f(4, 3, 0), Vector3f(1, 3, 2), Vector3f(0.25f, 0.5f, 0.25f) },
        { "outside", Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(2, 0, 0), Vector3f(-1, 2, 0) },
        { "off the plane", Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 5), Vector3f(1, 0, 0) },
    };
    for (const Case& c : cases)
    {
        const Vector3f weights = TriangleBarycentric(c.a, c.b, c.c, c.p);
        EXPECT_NEAR(weights.x, c.expected.x, 1e-6f) << c.name;
        EXPECT_NEAR(weights.y, c.expected.y, 1e-6f) << c.name;
        EXPECT_NEAR(weights.z, c.expected.z, 1e-6f) << c.name;
    }
}

TEST_F(LightProbeLookupTest, TheCentroidOfAnInnerTetrahedronBlendsItsCornersEqually)
{
    AddCornerTetrahedron();
    ProbeBlendCoordinates coordinates;
    // A start cell of -1 means there is no hint from an earlier lookup.
    ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), Vector3f(0.25f, 0.25f, 0.25f), -1, coordinates));
    EXPECT_TRUE(coordinates.interpolated);
    EXPECT_EQ(coordinates.cell, 0);
    for (float weight : coordinates.weights)
        EXPECT_NEAR(weight, 0.25f, 1e-6f);

    SphericalHarmonicsL2 sh;
    InterpolateProbeSH(Snapshot(), coordinates, kProbeSourceBaked, sh);
    // The reds 1 to 4 average to 2.5. Among the greens only probe 1 has x = 1, which gives 0.25.
    // Blue was never set, so it must come out as exactly 0.
    EXPECT_NEAR(sh.GetCoefficient(0, 0), (1 + 2 + 3 + 4) / 4.0f, 1e-5f);
    EXPECT_NEAR(sh.GetCoefficient(1, 0), 0.25f, 1e-6f);
    EXPECT_EQ(sh.GetCoefficient(2, 0), 0.0f);
}

TEST_F(LightProbeLookupTest, AStartCellOutsideTheTessellationStartsAtCellZero)
{
    // A point on the face the two cells share is inside both, so the walk stays where it starts.
    AddCornerTetrahedron();
    AddCellAcrossTheSlantedFace();
    // The coordinates add up to 1, so corner 3 weighs 0 in either cell and no weight is negative.
    // The values are exact in binary, which lets the check below demand at least 0 without a
    // tolerance.
    const Vector3f onFace(0.5f, 0.25f, 0.25f);
    // With two cells, 0 and 1 are valid starts and 2 is the first index past the end. The invalid
    // ones must fall back to cell 0, while a valid 1 has to be kept.
    const int32_t starts[] = { -1, 2, 7, 1, 0 };
    const int32_t ends[] = { 0, 0, 0, 1, 0 };
    for (int i = 0; i < 5; ++i)
    {
        ProbeBlendCoordinates coordinates;
        ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), onFace, starts[i], coordinates));
        EXPECT_EQ(coordinates.cell, ends[i]) << "start " << starts[i];
        for (float weight : coordinates.weights)
            EXPECT_GE(weight, 0.0f) << "start " << starts[i];
    }
}

TEST_F(LightProbeLookupTest, TheWalkCrossesTheFaceOfTheSmallestWeight)
{
    AddCornerTetrahedron();
    const int32_t second = AddCellAcrossTheSlantedFace();
    ProbeBlendCoordinates coordinates;
    // In cell 0 the point weighs 0.5, 0.5, 0.5 and -0.5, so the walk leaves through face 3. In the
    // second cell all four weights are 0.25 and it stops.
    ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), Vector3f(0.5f, 0.5f, 0.5f), 0, coordinates));
    EXPECT_EQ(coordinates.cell, second);
    float sum = 0.0f;
    for (float weight : coordinates.weights)
    {
        EXPECT_GE(weight, -1e-6f);
        sum += weight;
    }
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
}

TEST_F(LightProbeLookupTest, TwoCellsPointingAtEachOtherEndTheWalkAtTheFirst)
{
    // Both cells send the point to each other: A -> B -> A stops on its third visit, at A.
    AddCornerTetrahedron();
    const int32_t b = AddCellAcrossTheSlantedFace();
    AddInnerTetrahedron(m_Data, 1, 2, 3, 4);   // a third cell the walk must never reach
    // All four neighbours are redirected, so the outcome does not depend on which face has the
    // smallest weight. Cell 2 points at itself, so a walk that strayed there could not find its
    // way back.
    for (int32_t k = 0; k < 4; ++k)
    {
        Cell(0).neighbors[k] = b;
        Cell(b).neighbors[k] = 0;
        Cell(2).neighbors[k] = 2;
    }
    ProbeBlendCoordinates coordinates;
    // The lookup still succeeds, although the point lies in neither cell: a walk that goes round
    // in circles ends with the cell it is in and that cell's weights.
    ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), Vector3f(5, -3, 1), 0, coordinates));
    EXPECT_EQ(coordinates.cell, 0);
    // Cell 0 gives the point weights 5, -3, 1 and -2. They are returned as they are, neither
    // clamped nor normalised.
    EXPECT_LT(std::min({coordinates.weights[0], coordinates.weights[1], coordinates.weights[2], coordinates.weights[3]}), 0.0f);
}

TEST_F(LightProbeLookupTest, ThePointsOfAGridReproduceALinearField)
{
    // Barycentric blending reproduces a field linear in position: green's constant term is x.
    BuildProbeGrid(m_Data, 4, 2.0f);
    // The grid's probes do not come from AddProbe, so their lighting has to be added here, one
    // entry per position and in the same order.
    for (const Vector3f& position : m_Data.m_Positions)
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        // The field is x + 2y - z, with a different factor on each axis, so swapped axes would
        // show. At (3.3, 1.1, 4.7) it is 3.3 + 2.2 - 4.7 = 0.8.
        sh.GetCoefficient(1, 0) = position.x + 2.0f * position.y - position.z;
        m_Baked.push_back(sh);
    }
    int32_t hint = -1;
    const Vector3f points[] = { Vector3f(0.1f, 0.2f, 0.3f), Vector3f(5.9f, 5.9f, 5.9f), Vector3f(3.3f, 1.1f, 4.7f), Vector3f(2, 2, 2), Vector3f(0.5f, 5.5f, 0.5f) };
    for (const Vector3f& point : points)
    {
        ProbeBlendCoordinates coordinates;
        ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), point, hint, coordinates));
        // Each lookup starts in the cell where the previous one ended, the way a moving object
        // would reuse its last cell. The result must not depend on that start.
        hint = coordinates.cell;
        for (float weight : coordinates.weights)
            EXPECT_GE(weight, -1e-5f);
        SphericalHarmonicsL2 sh;
        InterpolateProbeSH(Snapshot(), coordinates, kProbeSourceBaked, sh);
        EXPECT_NEAR(sh.GetCoefficient(1, 0), point.x + 2.0f * point.y - point.z, 1e-4f);
    }
}

TEST_F(LightProbeLookupTest, TheInnerSideOfAHullTriangleLeadsBackIntoTheHull)
{
    // The corner tetrahedron's face z = 0 as a hull triangle looking down -z, rays straight down.
    AddCornerTetrahedron();
    // AddProbe left these rays at zero, and the outer cell needs a direction for each of its three
    // corners.
    m_Data.m_Tetrahedralization.m_HullRays[0] = Vector3f(0, 0, -1);
    m_Data.m_Tetrahedralization.m_HullRays[1] = Vector3f(0, 0, -1);
    m_Data.m_Tetrahedralization.m_HullRays[2] = Vector3f(0, 0, -1);
    // A negative fourth index marks an outer cell, which has three probes and a polynomial in
    // place of a fourth corner.
    const int32_t outer = AddOuterCell(m_Data, 0, 1, 2, -2);
    // Entry 3 of an outer cell leads back to the cell behind its triangle; the weights checked
    // below steer the walk through it.
    Cell(outer).neighbors[3] = 0;
    Cell(0).neighbors[2] = outer;   // the face opposite probe 3 (+z)

    const Vector3f corners[3] = { m_Data.m_Positions[0], m_Data.m_Positions[1], m_Data.m_Positions[2] };
    const Vector3f* rays = m_Data.m_Tetrahedralization.m_HullRays.data();
    float weights[4];
    // The point has z = 0.5, on the inner side of the triangle. The answer is then fixed at 0, 0,
    // 0 and -1: the -1 makes corner 3 the smallest weight, so the walk crosses into neighbors[3],
    // the tetrahedron.
    CalculateOuterCellWeights(corners, rays, Vector3f(0.2f, 0.2f, 0.5f), Cell(outer), weights);
    EXPECT_EQ(weights[0], 0.0f);
    EXPECT_EQ(weights[1], 0.0f);
    EXPECT_EQ(weights[2], 0.0f);
    EXPECT_EQ(weights[3], -1.0f);

    // Started in the outer cell, a point inside moves to the tetrahedron; one below stays outside
    // with the triangle's weights and none for corner 3.
    ProbeBlendCoordinates inside;
    ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), Vector3f(0.2f, 0.2f, 0.5f), outer, inside));
    EXPECT_EQ(inside.cell, 0);
    ProbeBlendCoordinates below;
    // In cell 0 the point weighs 0.2, 0.3, -4 and 4.5, so the walk leaves through face 2 into the
    // outer cell. With parallel rays the triangle keeps its shape on the way down, so x and y give
    // 0.2 for probe 1 and 0.3 for probe 2, and probe 0 gets the remaining 0.5.
    ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), Vector3f(0.2f, 0.3f, -4.0f), 0, below));
    EXPECT_EQ(below.cell, outer);
    EXPECT_NEAR(below.weights[0], 0.5f, 1e-5f);
    EXPECT_NEAR(below.weights[1], 0.2f, 1e-5f);
    EXPECT_NEAR(below.weights[2], 0.3f, 1e-5f);
    EXPECT_EQ(below.weights[3], 0.0f);
    SphericalHarmonicsL2 sh;
    // An outer cell's fourth index is no probe, so the blend has to use three corners: 0.5 + 0.4 +
    // 0.9 = 1.8.
    InterpolateProbeSH(Snapshot(), below, kProbeSourceBaked, sh);
    EXPECT_NEAR(sh.GetCoefficient(0, 0), 0.5f * 1 + 0.2f * 2 + 0.3f * 3, 1e-5f);
}

TEST_F(LightProbeLookupTest, DivergingHullRaysMoveTheTriangleToThePoint)
{
    // A hull triangle at z = 0 whose rays spread out downwards: the cubic finds the t whose moved
    // triangle holds the point, so a point below a corner's ray weighs that corner alone.
    const int32_t a = AddProbe(Vector3f(0, 0, 0), Vector3f(-1, -1, -1));
    const int32_t b = AddProbe(Vector3f(1, 0, 0), Vector3f(1, -0.5f, -1));
    const int32_t c = AddProbe(Vector3f(0, 1, 0), Vector3f(-0.5f, 1, -1));
    const int32_t cell = AddOuterCell(m_Data, a, b, c, -1);
    ProbeBlendCoordinates coordinates;
    // After t = 2 corner b has moved to (1, 0, 0) + 2 * (1, -0.5, -1) = (3, -1, -2), which is the
    // point itself, so b takes the whole weight.
    ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), Vector3f(3, -1, -2), cell, coordinates));
    EXPECT_NEAR(coordinates.weights[0], 0.0f, 1e-4f);
    EXPECT_NEAR(coordinates.weights[1], 1.0f, 1e-4f);
    EXPECT_NEAR(coordinates.weights[2], 0.0f, 1e-4f);
}

TEST_F(LightProbeLookupTest, OuterCellPolynomialsPickTheirRoot)
{
    // Constant polynomials (only column 3 set), so the weights show the t the cell solved for.
    // The triangle grows by a quarter of its size per unit of t, about its centroid.
    const int32_t a = AddProbe(Vector3f(0, 0, 0), Vector3f(-1 / 12.0f, -1 / 12.0f, -1));
    const int32_t b = AddProbe(Vector3f(1, 0, 0), Vector3f(1 / 6.0f, -1 / 12.0f, -1));
    const int32_t c = AddProbe(Vector3f(0, 1, 0), Vector3f(-1 / 12.0f, 1 / 6.0f, -1));
    const Vector3f corners[3] = { m_Data.m_Positions[a], m_Data.m_Positions[b], m_Data.m_Positions[c] };
    const Vector3f* rays = m_Data.m_Tetrahedralization.m_HullRays.data();
    // The point lies below the triangle, on its outer side, since a point on the inner side would
    // get the fixed weights and no root would be solved. At t = 0 its weights are 0.5, 0.3 and
    // 0.2; at t = 2 they are about 0.444, 0.311 and 0.244.
    const Vector3f point(0.3f, 0.2f, -0.5f);
    struct Case
    {
        const char* name;
        int32_t kind;
        float a, b, c;
        float t;
    };
    // Kind -1 solves t^3 + a t^2 + b t + c = 0, and the quadratic cases solve a t^2 + b t + c = 0.
    // The smallest positive root wins; if all are negative, the one nearest zero does. Without a
    // real root t is 0. Near-zero a and b count as zero, so c = 3 gives 0 and not a huge quotient
    // such as -300000.
    const Case cases[] = {
        { "cubic with one real root", -1, 0, 0, -8, 2 },
        { "cubic with roots -1, 0.5, 2 takes 0.5", -1, -1.5f, -1.5f, 1, 0.5f },
        { "cubic with roots -1, -2, -3 takes -1", -1, 6, 11, 6, -1 },
        { "cubic with a triple root", -1, -3, 3, -1, 1 },
        { "cubic t^3 + 1 whose first cube root is zero", -1, 0, 0, 1, -1 },
        { "linear", -2, 0, 2, -1, 0.5f },
        { "quadratic", -2, 1, 0, -4, 2 },
        { "no t term either", -3, 0.000005f, 0.00001f, 3, 0 },
        { "negative discriminant", -2, 1, 0, 4, 0 },
    };
    for (const Case& testCase : cases)
    {
        // The cell is passed in directly and never joins the tessellation, so neither neighbours
        // nor a walk play a part.
        Tetrahedron cell = MakeProbeCell(a, b, c, testCase.kind);
        // Elements 9 to 11 are the matrix's last column, which is added whatever the point is. In
        // memory the matrix therefore runs column by column.
        cell.matrix[9] = testCase.a;
        cell.matrix[10] = testCase.b;
        cell.matrix[11] = testCase.c;
        float weights[4];
        CalculateOuterCellWeights(corners, rays, point, cell, weights);
        const float t = testCase.t;
        // The triangle is moved to the expected t and weighed again. The point need not lie in the
        // moved plane, because TriangleBarycentric ignores the distance from it.
        const Vector3f expected = TriangleBarycentric(corners[0] + t * rays[0], corners[1] + t * rays[1], corners[2] + t * rays[2], point);
        EXPECT_NEAR(weights[0], expected.x, 1e-4f) << testCase.name;
        EXPECT_NEAR(weights[1], expected.y, 1e-4f) << testCase.name;
        EXPECT_NEAR(weights[2], expected.z, 1e-4f) << testCase.name;
        EXPECT_EQ(weights[3], 0.0f) << testCase.name;
    }
}

TEST_F(LightProbeLookupTest, ProbeSourcesChooseBakedRealtimeOrBoth)
{
    AddCornerTetrahedron();
    dynamic_array<SphericalHarmonicsL2> realtime(kMemTempAlloc);
    realtime.resize_initialized(4, UniformSH(10.0f));
    ProbeBlendCoordinates coordinates;
    // Selects probe 2 alone, with no blending. Its baked red is 3 and its band-1 terms are 0, so
    // anything in the band-1 term below comes from the real-time light.
    SetCustomProbeIndex(2, coordinates);
    // In gamma space the real-time light (half of 10 at the snapshot's weight) is brought to the
    // gamma of its band-0 term, its other terms in proportion.
    const float gamma = std::pow(5.0f, 0.45454547f);
    struct Case
    {
        const char* name;
        bool realtime;
        int32_t source;
        bool toGamma;
        float red;   // band 0
        float redX;  // the band-1 term along x, which the baked probe lacks
    };
    // The gamma step applies to the real-time part alone: baked light stays at 3 with the flag on,
    // and both together give about 5.078. A missing real-time array adds nothing but leaves the
    // baked part intact. Sources 1 and 5 match no known source and give black, not a fallback to
    // baked.
    const Case cases[] = {
        { "baked", true, kProbeSourceBaked, false, 3, 0 },
        { "real-time", true, kProbeSourceRealtime, false, 5, 5 },
        { "both", true, kProbeSourceBakedAndRealtime, false, 8, 5 },
        { "both in gamma space", true, kProbeSourceBakedAndRealtime, true, 3 + gamma, gamma },
        { "baked in gamma space", true, kProbeSourceBaked, true, 3, 0 },
        { "real-time without its array", false, kProbeSourceRealtime, false, 0, 0 },
        { "both without the real-time array", false, kProbeSourceBakedAndRealtime, false, 3, 0 },
        { "unknown source", true, 1, false, 0, 0 },
        { "unknown source above", true, 5, false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        // Refreshes the baked pointers; the real-time fields are then set anew for each case,
        // because the snapshot keeps what the previous case left.
        Snapshot();
        m_Snapshot.realtimeProbeWeight = 0.5f;
        m_Snapshot.realtimeProbesToGamma = c.toGamma;
        m_Snapshot.realtimeCoefficients = c.realtime ? realtime.data() : nullptr;
        m_Snapshot.realtimeCoefficientCount = c.realtime ? 4 : 0;
        SphericalHarmonicsL2 sh;
        InterpolateProbeSH(m_Snapshot, coordinates, c.source, sh);
        EXPECT_NEAR(sh.GetCoefficient(0, 0), c.red, 1e-5f) << c.name;
        EXPECT_NEAR(sh.GetCoefficient(0, 3), c.redX, 1e-5f) << c.name;
    }
    // A probe beyond the arrays contributes nothing.
    SetCustomProbeIndex(9, coordinates);
    SphericalHarmonicsL2 beyond;
    InterpolateProbeSH(m_Snapshot, coordinates, kProbeSourceBakedAndRealtime, beyond);
    EXPECT_EQ(beyond.GetCoefficient(0, 0), 0.0f);
}

TEST_F(LightProbeLookupTest, OcclusionBlendsTheChannelsItsProbesFeed)
{
    AddCornerTetrahedron();
    // Probe 1 (corner 0) feeds channel 2 with 0.2 and channel 0 with 0.6; probe 2 (corner 1)
    // feeds channel 2 with 1.0; probes 0 and 3 feed nothing.
    m_Occlusion[1].m_OcclusionMaskChannel[0] = 2;
    // The slot and the channel are separate numbers: slot 0 of this record feeds channel 2, and
    // slot 3 feeds channel 0.
    m_Occlusion[1].m_Occlusion[0] = 0.2f;
    m_Occlusion[1].m_OcclusionMaskChannel[3] = 0;
    m_Occlusion[1].m_Occlusion[3] = 0.6f;
    m_Occlusion[2].m_OcclusionMaskChannel[1] = 2;
    m_Occlusion[2].m_Occlusion[1] = 1.0f;
    ProbeBlendCoordinates coordinates;
    ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), Vector3f(0.25f, 0.25f, 0.25f), 0, coordinates));
    const Vector4f blended = InterpolateProbeOcclusion(Snapshot(), coordinates);
    // Once any corner feeds a channel, the corners that do not feed it add 0 and not 1: x is 0.25
    // * 0.6 = 0.15 and z is 0.05 + 0.25 = 0.3. Channels 1 and 3 are fed by no corner and stay at
    // exactly 1.
    EXPECT_NEAR(blended.x, 0.25f * 0.6f, 1e-6f);
    EXPECT_EQ(blended.y, 1.0f);
    EXPECT_NEAR(blended.z, 0.25f * 0.2f + 0.25f * 1.0f, 1e-6f);
    EXPECT_EQ(blended.w, 1.0f);

    // One probe alone, unblended; a probe whose slots all feed no channel leaves every channel at 1.
    SetCustomProbeIndex(1, coordinates);
    const Vector4f single = InterpolateProbeOcclusion(Snapshot(), coordinates);
    EXPECT_NEAR(single.x, 0.6f, 1e-6f);
    EXPECT_NEAR(single.z, 0.2f, 1e-6f);
    SetCustomProbeIndex(0, coordinates);
    const Vector4f none = InterpolateProbeOcclusion(Snapshot(), coordinates);
    EXPECT_EQ(none.x + none.y + none.z + none.w, 4.0f);
}

TEST_F(LightProbeLookupTest, WithoutATessellationNothingIsFoundAndNothingLit)
{
    // One record that would turn channel 0 to 0 if it were read. The sums of 4 below show that it
    // was not.
    m_Occlusion.push_back(LightProbeOcclusion());
    m_Occlusion[0].m_OcclusionMaskChannel[0] = 0;
    m_Occlusion[0].m_Occlusion[0] = 0.0f;
    ProbeBlendCoordinates coordinates;
    // Stale values, to show what a failed lookup changes: the cell becomes -1, while the weights
    // are not touched.
    coordinates.weights[0] = 0.5f;
    coordinates.cell = 3;
    // The default snapshot has no probe data at all; the second call has probe data with no cells.
    // Both must fail.
    EXPECT_FALSE(FindProbeBlendCoordinates(RenderSettingsSnapshot(), Vector3f::zero, 0, coordinates));
    EXPECT_EQ(coordinates.cell, -1);
    EXPECT_EQ(coordinates.weights[0], 0.5f);   // left as it was
    EXPECT_FALSE(FindProbeBlendCoordinates(Snapshot(), Vector3f::zero, 0, coordinates));
    EXPECT_EQ(coordinates.cell, -1);

    // Neither interpolated coordinates without a cell nor a single probe -1 read the occlusion.
    for (bool interpolated : { true, false })
    {
        coordinates.interpolated = interpolated;
        SphericalHarmonicsL2 sh;
        InterpolateProbeSH(Snapshot(), coordinates, kProbeSourceBaked, sh);
        EXPECT_EQ(sh.GetCoefficient(0, 0), 0.0f);
        const Vector4f occlusion = InterpolateProbeOcclusion(Snapshot(), coordinates);
        EXPECT_EQ(occlusion.x + occlusion.y + occlusion.z + occlusion.w, 4.0f);
    }
}

TEST_F(LightProbeLookupTest, IndicesOutsideTheArraysEndTheLookupUnlitAndAreReportedOnce)
{
    struct Case
    {
        const char* name;
        void (*corrupt)(LightProbeData& data);
    };
    // The lookup point (2, 2, 2) weighs 2, 2, 2 and -5 in cell 0, so the walk heads for
    // neighbors[3], which is why the neighbour cases damage that entry.
    const Case cases[] = {
        { "corner beyond the probes", [](LightProbeData& data) { data.m_Tetrahedralization.m_Tetrahedra[0].indices[2] = 40; } },
        { "negative corner", [](LightProbeData& data) { data.m_Tetrahedralization.m_Tetrahedra[0].indices[0] = -5; } },
        { "neighbour beyond the cells", [](LightProbeData& data) { data.m_Tetrahedralization.m_Tetrahedra[0].neighbors[3] = 9; } },
        { "neighbour of a hull face", [](LightProbeData& data) { data.m_Tetrahedralization.m_Tetrahedra[0].neighbors[3] = -1; } },
        { "outer cell without hull rays", [](LightProbeData& data) {
             // Turns the cell into an outer one, which needs a hull ray for each corner, and then
             // takes the rays away.
             data.m_Tetrahedralization.m_Tetrahedra[0].indices[3] = -1;
             data.m_Tetrahedralization.m_HullRays.clear();
         } },
    };
    for (const Case& c : cases)
    {
        m_Data.m_Positions.clear();
        m_Data.m_Tetrahedralization.m_Tetrahedra.clear();
        m_Data.m_Tetrahedralization.m_HullRays.clear();
        m_Baked.clear();
        m_Occlusion.clear();
        // The flag holds back further reports once a bad index has been logged for this data.
        // Without the reset, the cases after the first would log nothing.
        m_Data.m_ReportedBadIndex = false;
        AddCornerTetrahedron();
        c.corrupt(m_Data);
        // Probe 1 is a corner of the cell and would darken channel 0 if the failed lookup's
        // coordinates still led to it.
        m_Occlusion[1].m_OcclusionMaskChannel[0] = 0;
        m_Occlusion[1].m_Occlusion[0] = 0.0f;

        LogRecorder log;
        // Two lookups over the same damage must both fail, yet leave one error in the log.
        for (int lookup = 0; lookup < 2; ++lookup)
        {
            ProbeBlendCoordinates coordinates;
            EXPECT_FALSE(FindProbeBlendCoordinates(Snapshot(), Vector3f(2, 2, 2), 0, coordinates)) << c.name;
            EXPECT_EQ(coordinates.cell, -1) << c.name;
            SphericalHarmonicsL2 sh;
            InterpolateProbeSH(Snapshot(), coordinates, kProbeSourceBaked, sh);
            EXPECT_EQ(sh.GetCoefficient(0, 0), 0.0f) << c.name;
            const Vector4f occlusion = InterpolateProbeOcclusion(Snapshot(), coordinates);
            EXPECT_EQ(occlusion.x, 1.0f) << c.name;
        }
        EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u) << c.name;
    }
}

TEST_F(LightProbeLookupTest, OcclusionOfCornersBeyondItsArrayIsNotRead)
{
    AddCornerTetrahedron();
    m_Occlusion.resize_uninitialized(2);   // probes 2 and 3 have no occlusion record
    m_Occlusion[1].m_OcclusionMaskChannel[0] = 0;
    m_Occlusion[1].m_Occlusion[0] = 0.0f;
    ProbeBlendCoordinates coordinates;
    // The walk itself does not need the occlusion array, so it still succeeds with a short one.
    ASSERT_TRUE(FindProbeBlendCoordinates(Snapshot(), Vector3f(0.25f, 0.25f, 0.25f), 0, coordinates));
    const Vector4f occlusion = InterpolateProbeOcclusion(Snapshot(), coordinates);
    // Probe 1 does have a record, and blending it alone would pull channel 0 to 0 and the sum to
    // 3. One corner out of range makes the whole result unoccluded.
    EXPECT_EQ(occlusion.x + occlusion.y + occlusion.z + occlusion.w, 4.0f);
}

namespace
{
// The caller owns the object and must end it with Object::DestroySingleObject.
LightProbes* MakeLightProbes()
{
    return static_cast<LightProbes*>(Object::Produce(&LightProbes::s_TypeRecord, &LightProbes::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

Hash128 MakeHash(uint64_t first, uint64_t second)
{
    Hash128 hash;
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = second;
    return hash;
}

// Four probes under one inner cell and one quadratic outer cell that name each other, two probe
// sets, two untessellated sets kept out of hash order, and distinct lighting and occlusion.
void FillSmallAsset(LightProbes& probes)
{
    LightProbeData& data = probes.m_Data;
    for (int i = 0; i < 4; ++i)
    {
        data.m_Positions.push_back(Vector3f(float(i), float(i) * 2.0f, -float(i)));
        data.m_Tetrahedralization.m_HullRays.push_back(Vector3f(0.5f, float(i), 1.0f));
        SphericalHarmonicsL2 sh;
        // Hundreds carry the probe and the rest the coefficient, so no two values are equal and a
        // shifted or swapped read shows.
        for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
            sh.sh[k] = float(i * 100 + k);
        probes.m_BakedCoefficients.push_back(sh);
        LightProbeOcclusion occlusion;
        occlusion.m_ProbeOcclusionLightIndex[0] = i;
        occlusion.m_Occlusion[0] = 0.25f * float(i);
        occlusion.m_OcclusionMaskChannel[0] = static_cast<int8_t>(i % 4);
        probes.m_BakedLightOcclusion.push_back(occlusion);
    }
    // The inner cell is pushed first and becomes 0, the outer one becomes 1, and the neighbours
    // set below name these positions. Corners, neighbours and hull rays are all in range, as
    // loading drops the cells otherwise.
    Tetrahedron inner = MakeProbeCell(1, 2, 3, 0);
    Tetrahedron outer = MakeProbeCell(0, 1, 2, -2);
    for (int k = 0; k < 4; ++k)
    {
        inner.neighbors[k] = 1;
        outer.neighbors[k] = 0;
    }
    for (int k = 0; k < 12; ++k)
    {
        // Twelve different values, so a matrix stored in one order and read back in the other
        // would not match.
        inner.matrix[k] = float(k) + 0.5f;
        outer.matrix[k] = -float(k);
    }
    data.m_Tetrahedralization.m_Tetrahedra.push_back(inner);
    data.m_Tetrahedralization.m_Tetrahedra.push_back(outer);
    // The two sets split the four probes: offset 0 with 3, then offset 3 with 1.
    data.m_ProbeSets.push_back(ProbeSetIndex { MakeHash(7, 1), 0, 3 });
    data.m_ProbeSets.push_back(ProbeSetIndex { MakeHash(2, 9), 3, 1 });
    data.m_NonTetrahedralizedProbeSetIndexMap.push_back(ProbeSetHashAndIndex { MakeHash(9, 9), 5 });
    data.m_NonTetrahedralizedProbeSetIndexMap.push_back(ProbeSetHashAndIndex { MakeHash(1, 1), 6 });
}

// Flattens the asset into one string so that two objects can be compared as text. std::to_string
// keeps six decimals, enough for the values of FillSmallAsset, whose smallest step is 0.25.
std::string DescribeLightProbes(LightProbes& probes)
{
    std::string text;
    auto add = [&text](double value) { text += std::to_string(value) + " "; };
    const LightProbeData& data = probes.m_Data;
    for (const Tetrahedron& cell : data.m_Tetrahedralization.m_Tetrahedra)
    {
        for (int k = 0; k < 4; ++k)
            add(cell.indices[k]), add(cell.neighbors[k]);
        for (float value : cell.matrix)
            add(value);
    }
    text += "| ";
    for (const Vector3f& ray : data.m_Tetrahedralization.m_HullRays)
        add(ray.x), add(ray.y), add(ray.z);
    for (const ProbeSetIndex& set : data.m_ProbeSets)
        add(double(set.m_Hash.hashData.u64[0])), add(double(set.m_Hash.hashData.u64[1])), add(set.m_Offset), add(set.m_Size);
    for (const Vector3f& position : data.m_Positions)
        add(position.x), add(position.y), add(position.z);
    for (const ProbeSetHashAndIndex& pair : data.m_NonTetrahedralizedProbeSetIndexMap)
        add(double(pair.first.hashData.u64[0])), add(pair.second);
    text += "| ";
    for (const SphericalHarmonicsL2& sh : probes.m_BakedCoefficients)
        for (float value : sh.sh)
            add(value);
    for (const LightProbeOcclusion& occlusion : probes.m_BakedLightOcclusion)
        for (int k = 0; k < 4; ++k)
            add(occlusion.m_ProbeOcclusionLightIndex[k]), add(occlusion.m_Occlusion[k]), add(occlusion.m_OcclusionMaskChannel[k]);
    return text;
}

// A global, because the callback is registered as a plain function and has no object to count in.
int g_ProbeDataChanges = 0;
void CountProbeDataChange()
{
    ++g_ProbeDataChanges;
}

// Hands each id back unchanged, so a remap pass visits the asset without altering its references.
class CountingProbeRemap : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override { return id; }
};
}

TEST(LightProbesAsset, StoredFormRoundTripsThroughEveryReaderAndEachTransferTellsTheListeners)
{
    LightProbes* source = MakeLightProbes();
    FillSmallAsset(*source);
    CheckObjectThroughEverySerializer<LightProbes>(*source, MakeLightProbes, DescribeLightProbes);

    TypeTree tree;
    BuildTypeTree(*source, tree);
    EXPECT_EQ(tree.GetNode(tree.Root()).m_Version, 1);
    EXPECT_STREQ(FindTypeTreeNode(tree, "matrix").Type(), "Matrix3x4f");
    EXPECT_STREQ(FindTypeTreeNode(tree, "matrix").Children().Next().Name(), "e01");   // stored row by row
    EXPECT_STREQ(FindTypeTreeNode(tree, "m_NonTetrahedralizedProbeSetIndexMap").Type(), "map");
    EXPECT_STREQ(FindTypeTreeNode(tree, "m_OcclusionMaskChannel").Type(), "staticvector");
    // The steps lead from the vector node to its array, then past the size entry to the element.
    // The element must be one signed byte, since a slot that feeds no channel is stored as a
    // negative number.
    EXPECT_STREQ(FindTypeTreeNode(tree, "m_OcclusionMaskChannel").Children().Children().Next().Type(), "SInt8");
    EXPECT_NE(FindTypeTreeNode(tree, "m_Positions").GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes, 0);
    EXPECT_EQ(FindTypeTreeNode(tree, "m_NonTetrahedralizedProbeSetIndexMap").GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes, 0);
    // The flag belongs to the element node, not to the array node around it.
    EXPECT_EQ(FindTypeTreeNode(tree, "m_Positions").Children().Children().Next().GetNode().m_MetaFlag & 0x200000, 0x200000);
    EXPECT_EQ(FindTypeTreeNode(tree, "m_HullRays").Children().Children().Next().GetNode().m_MetaFlag & 0x200000, 0x200000);

    // The map keeps its stored order.
    LightProbes* read = MakeLightProbes();
    ASSERT_TRUE(ReadBinaryBytes(*read, WriteBinaryBytes(*source)));
    ASSERT_EQ(read->m_Data.m_NonTetrahedralizedProbeSetIndexMap.size(), 2u);
    // The entry with hash (9, 9) still comes first, although (1, 1) would sort before it.
    EXPECT_EQ(read->m_Data.m_NonTetrahedralizedProbeSetIndexMap[0].second, 5);

    // Registered after the transfers above, so the count covers the five below, each of which must
    // raise it by exactly one.
    GetGlobalCallbacks().lightsAndProbesChanged.Register(CountProbeDataChange);
    g_ProbeDataChanges = 0;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
    EXPECT_EQ(g_ProbeDataChanges, 1) << "write";
    ReadBinaryBytes(*read, bytes);
    EXPECT_EQ(g_ProbeDataChanges, 2) << "read";
    CountingProbeRemap functor;
    RemapPPtr remap(0, false, functor);
    source->VirtualRedirectTransfer(remap);
    EXPECT_EQ(g_ProbeDataChanges, 3) << "remap";
    TypeTree rebuilt;
    BuildTypeTree(*source, rebuilt);
    EXPECT_EQ(g_ProbeDataChanges, 4) << "type tree";
    // Uses the tree built earlier as the description of the stored layout, which sends the read
    // down the converting path.
    ReadConvertingBytes(*read, bytes, tree);
    EXPECT_EQ(g_ProbeDataChanges, 5) << "converting read";
    // The callback list outlives this test, so a listener left behind would keep counting in later
    // ones.
    GetGlobalCallbacks().lightsAndProbesChanged.Unregister(CountProbeDataChange);

    Object::DestroySingleObject(read);
    Object::DestroySingleObject(source);
}

TEST(LightProbesAsset, AnOcclusionArrayStoredWithFiveItemsKeepsFourAndTheRestReadsInStep)
{
    LightProbes* source = MakeLightProbes();
    FillSmallAsset(*source);
    // A single occlusion record puts the end of the stream at a known distance from the array to
    // be changed. The other arrays are cut to match one probe, and the cells go because their
    // corners would be out of range.
    source->m_BakedLightOcclusion.resize_initialized(1);
    source->m_Data.m_Positions.resize_initialized(1);
    source->m_BakedCoefficients.resize_initialized(1);
    source->m_Data.m_Tetrahedralization.m_Tetrahedra.clear();
    source->m_BakedLightOcclusion[0].m_ProbeOcclusionLightIndex[3] = 33;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);

    // The light-index array is the last 4 + 16 + 4 + 16 + 4 + 4 bytes but one record back:
    // count, four ints, then the occlusion and channel arrays. Give it a fifth int.
    const size_t tail = 4 + 16 + 4 + 16 + 4 + 4;
    const size_t countAt = bytes.size() - tail;
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + countAt, 4);
    // Guards the offset: if the layout were different, the edit would land in some other field.
    ASSERT_EQ(count, 4);
    count = 5;
    std::memcpy(bytes.data() + countAt, &count, 4);
    const int32_t fifth = 55;
    dynamic_array<uint8_t> longer(kMemTempAlloc);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Position countAt + 20 is just behind the fourth int, so the extra one lands before the
        // count of the float array.
        if (i == countAt + 4 + 16)
            for (int k = 0; k < 4; ++k)
                longer.push_back(reinterpret_cast<const uint8_t*>(&fifth)[k]);
        longer.push_back(bytes[i]);
    }
    bytes = longer;

    LightProbes* read = MakeLightProbes();
    EXPECT_TRUE(ReadBinaryBytes(*read, bytes));
    ASSERT_EQ(read->m_BakedLightOcclusion.size(), 1u);
    const LightProbeOcclusion& occlusion = read->m_BakedLightOcclusion[0];
    // The fourth int survives and the fifth, 55, is dropped. If it were not skipped in the stream,
    // it would be taken for the count of the float array that follows.
    EXPECT_EQ(occlusion.m_ProbeOcclusionLightIndex[3], 33);
    EXPECT_EQ(occlusion.m_Occlusion[0], source->m_BakedLightOcclusion[0].m_Occlusion[0]);
    EXPECT_EQ(occlusion.m_OcclusionMaskChannel[0], source->m_BakedLightOcclusion[0].m_OcclusionMaskChannel[0]);
    Object::DestroySingleObject(read);
    Object::DestroySingleObject(source);
}

TEST(LightProbesAsset, DamagedDataIsReportedAndKeepsNoCells)
{
    struct Case
    {
        const char* name;
        void (*damage)(LightProbes&);
    };
    // The asset has four probes and two cells, so corner 4 and neighbour 2 are the first values
    // past the end. Mask channels run from -1 to 3, and 4 and -2 lie just outside. The outer cell
    // uses probes 0 to 2, so two hull rays are one too few. Lighting and occlusion need one entry
    // per probe.
    const Case cases[] = {
        { "corner past the probes", [](LightProbes& p) { p.m_Data.m_Tetrahedralization.m_Tetrahedra[0].indices[2] = 4; } },
        { "negative corner", [](LightProbes& p) { p.m_Data.m_Tetrahedralization.m_Tetrahedra[0].indices[0] = -3; } },
        { "neighbour past the cells", [](LightProbes& p) { p.m_Data.m_Tetrahedralization.m_Tetrahedra[1].neighbors[3] = 2; } },
        { "missing neighbour", [](LightProbes& p) { p.m_Data.m_Tetrahedralization.m_Tetrahedra[0].neighbors[1] = -1; } },
        { "outer cell probe without a hull ray", [](LightProbes& p) { p.m_Data.m_Tetrahedralization.m_HullRays.resize_initialized(2); } },
        { "mask channel 4", [](LightProbes& p) { p.m_BakedLightOcclusion[2].m_OcclusionMaskChannel[1] = 4; } },
        { "mask channel -2", [](LightProbes& p) { p.m_BakedLightOcclusion[2].m_OcclusionMaskChannel[1] = -2; } },
        { "short coefficients", [](LightProbes& p) { p.m_BakedCoefficients.resize_initialized(3); } },
        { "long occlusion", [](LightProbes& p) { p.m_BakedLightOcclusion.push_back(LightProbeOcclusion()); } },
    };
    for (const Case& c : cases)
    {
        LightProbes* source = MakeLightProbes();
        FillSmallAsset(*source);
        c.damage(*source);
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
        TypeTree tree;
        BuildTypeTree(*source, tree);
        // Both readers must validate: the plain one and the one that converts through a type tree.
        for (bool converting : { false, true })
        {
            LightProbes* read = MakeLightProbes();
            LogRecorder log;
            // The read itself reports success; damage shows in the log and in the missing cells.
            // Even a fault in the occlusion or coefficients drops the cells, so no lookup can
            // reach the arrays.
            EXPECT_TRUE(converting ? ReadConvertingBytes(*read, bytes, tree) : ReadBinaryBytes(*read, bytes)) << c.name;
            EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u) << c.name;
            EXPECT_EQ(read->m_Data.GetTetrahedraCount(), 0) << c.name;
            RenderSettingsSnapshot snapshot;
            snapshot.lightProbeData = &read->m_Data;
            ProbeBlendCoordinates coordinates;
            EXPECT_FALSE(FindProbeBlendCoordinates(snapshot, Vector3f(0.2f, 0.2f, 0.2f), 0, coordinates)) << c.name;
            Object::DestroySingleObject(read);
        }
        Object::DestroySingleObject(source);
    }

    // The intact asset loads without a word, also into an object that read a damaged one before.
    LightProbes* source = MakeLightProbes();
    FillSmallAsset(*source);
    LightProbes* read = MakeLightProbes();
    const dynamic_array<uint8_t> intact = WriteBinaryBytes(*source);
    // The intact bytes were taken above, so this damage reaches only the second write.
    source->m_Data.m_Tetrahedralization.m_Tetrahedra[0].indices[2] = 4;
    {
        // The scope ends this recorder before the next one starts, so the expected error does not
        // count against the intact load.
        LogRecorder damagedLog;
        ASSERT_TRUE(ReadBinaryBytes(*read, WriteBinaryBytes(*source)));
        EXPECT_EQ(damagedLog.OfType(kLogTypeError).size(), 1u);
    }
    LogRecorder log;
    ASSERT_TRUE(ReadBinaryBytes(*read, intact));
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(read->m_Data.GetTetrahedraCount(), 2);
    Object::DestroySingleObject(read);
    Object::DestroySingleObject(source);
}

TEST(LightProbesAsset, ProbeSetsAreFoundByHashOrderedByBothHalves)
{
    LightProbeData data;
    ProbeSetIndexMap lookup;
    EXPECT_EQ(lookup.FindOffset(MakeHash(1, 1)), -1) << "empty map";
    data.m_ProbeSets.push_back(ProbeSetIndex { MakeHash(5, 2), 10, 1 });
    data.m_ProbeSets.push_back(ProbeSetIndex { MakeHash(5, 1), 20, 1 });
    // Compared as signed numbers this hash would be -1 and sort first; as unsigned it has to come
    // last.
    data.m_ProbeSets.push_back(ProbeSetIndex { MakeHash(~0ull, 0), 30, 1 });   // unsigned: largest
    // The first half decides before the second is looked at, so this set comes first despite its
    // huge second half.
    data.m_ProbeSets.push_back(ProbeSetIndex { MakeHash(1, ~0ull), 40, 1 });
    data.BuildProbeSetLookup(lookup);
    ASSERT_EQ(lookup.entries.size(), 4u);
    // Offsets in hash order: (1, max), (5, 1), (5, 2), (max, 0). The two hashes that share a 5 are
    // ordered by their second half.
    const int32_t order[] = { 40, 20, 10, 30 };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lookup.entries[i].value.m_Offset, order[i]) << i;
    // The misses fall between two entries, before the first and after the last, where a binary
    // search could return a neighbour or run off the end.
    const struct
    {
        Hash128 hash;
        int32_t offset;
    } finds[] = { { MakeHash(5, 1), 20 }, { MakeHash(5, 2), 10 }, { MakeHash(~0ull, 0), 30 }, { MakeHash(5, 3), -1 }, { MakeHash(0, 0), -1 },
        { MakeHash(~0ull, 1), -1 } };
    for (const auto& find : finds)
        EXPECT_EQ(lookup.FindOffset(find.hash), find.offset);
}
