#include "Runtime/ParticleSystem/ParticleTrailGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
constexpr uint8_t kUnwritten = 0xCD;

// A trail job over test particles in front of a camera at the origin looking down +z, with the
// camera's space as world space: plain vertices, white trails of width 1.
class TrailGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Record.particles = &m_Particles;
        m_Record.modules = &m_Modules;
        m_Record.vertexStride = kParticleTrailVertexSize;
        m_Modules.trail.enabled = true;
        Place(1);
    }

    // `count` particles at (i, 0, 5), the older the higher the index, with empty trails.
    void Place(size_t count)
    {
        m_Particles.Clear();
        MakeTestParticles(m_Particles, count);
        m_Particles.EnableTrailHistory();
        for (size_t i = 0; i < count; ++i)
        {
            m_Particles.position[0][i] = float(i);
            m_Particles.position[2][i] = 5.0f;
            m_Particles.agePercent[i] = 10.0f * float(i + 1);
        }
    }

    // Particle 0's ring holds `points` (oldest first) at the given times.
    void Record(const std::vector<Vector3f>& points, const std::vector<float>& times)
    {
        m_Particles.ResizeTrailHistory(m_Particles.trailHistory.particleCapacity, 16);
        ParticleTrailHistory& rings = m_Particles.trailHistory;
        for (size_t k = 0; k < points.size(); ++k)
            rings.points[k] = { { points[k].x, points[k].y, points[k].z }, times[k] };
        rings.start[0] = 0;
        rings.head[0] = points.size() - 1;
        rings.pointCount[0] = points.size();
    }

    // Runs the job over `room` vertices of a buffer with one vertex of guard after them.
    uint32_t Generate(uint32_t room)
    {
        m_Vertices.assign(size_t(room + 1) * m_Record.vertexStride, kUnwritten);
        return ParticleSystemRenderer::GenerateTrails(m_Record, m_Vertices.data(), room);
    }

    const uint8_t* VertexAt(uint32_t index) const { return m_Vertices.data() + size_t(index) * m_Record.vertexStride; }
    Vector3f Position(uint32_t index) const
    {
        float p[3];
        std::memcpy(p, VertexAt(index), sizeof(p));
        return Vector3f(p[0], p[1], p[2]);
    }
    uint32_t Color(uint32_t index) const
    {
        uint32_t color;
        std::memcpy(&color, VertexAt(index) + (m_Record.vertexStride == kParticleLitTrailVertexSize ? 40 : 12), sizeof(color));
        return color;
    }
    float U(uint32_t index) const
    {
        float u;
        std::memcpy(&u, VertexAt(index) + m_Record.vertexStride - 8, sizeof(u));
        return u;
    }
    float V(uint32_t index) const
    {
        float v;
        std::memcpy(&v, VertexAt(index) + m_Record.vertexStride - 4, sizeof(v));
        return v;
    }
    // The first vertex of point j of a trail that starts at vertex `first`.
    static uint32_t PointVertex(uint32_t first, uint32_t j) { return first + (j == 0 ? 0 : 1 + 2 * j); }
    // The middle of the strip at point j: between its two sides.
    Vector3f Centre(uint32_t first, uint32_t j) const
    {
        const uint32_t a = PointVertex(first, j);
        return (Position(a) + Position(j == 0 ? a + 2 : a + 1)) * 0.5f;
    }
    bool ZeroFrom(uint32_t vertex, uint32_t end) const
    {
        for (size_t byte = size_t(vertex) * m_Record.vertexStride; byte < size_t(end) * m_Record.vertexStride; ++byte)
            if (m_Vertices[byte] != 0)
                return false;
        return true;
    }
    bool GuardIntact(uint32_t room) const
    {
        for (size_t byte = size_t(room) * m_Record.vertexStride; byte < m_Vertices.size(); ++byte)
            if (m_Vertices[byte] != kUnwritten)
                return false;
        return true;
    }

    ParticleArrays m_Particles { kMemParticles };
    ParticleSystemModules m_Modules { kMemParticles };
    TrailJobRecord m_Record;
    std::vector<uint8_t> m_Vertices;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}
}

TEST_F(TrailGeometryTest, OneRecordedPointDrawsATwoPointStripOfSixVertices)
{
    Record({ Vector3f(1.0f, 0.0f, 5.0f) }, { 0.0f });
    ASSERT_EQ(6u, Generate(6));
    // Along x the side is +y; the strip starts and ends with repeated vertices.
    ExpectNear(Position(0), Vector3f(0.0f, 0.5f, 5.0f), "first, upper");
    ExpectNear(Position(1), Position(0), "first, repeated");
    ExpectNear(Position(2), Vector3f(0.0f, -0.5f, 5.0f), "first, lower");
    ExpectNear(Position(3), Vector3f(1.0f, 0.5f, 5.0f), "last, upper");
    ExpectNear(Position(4), Vector3f(1.0f, -0.5f, 5.0f), "last, lower");
    ExpectNear(Position(5), Position(4), "last, repeated");
    const float u[6] = { 0, 0, 0, 1, 1, 1 };
    const float v[6] = { 1, 1, 0, 1, 0, 0 };
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(u[i], U(i)) << i;
        EXPECT_FLOAT_EQ(v[i], V(i)) << i;
        EXPECT_EQ(0xFFFFFFFFu, Color(i)) << i;
    }
    EXPECT_TRUE(GuardIntact(6));
}

TEST_F(TrailGeometryTest, TheOldestPointMovesTowardsItsNeighbourByThePartThatOutlivedTheTrail)
{
    // Points live 1 s; at 2.5 s the oldest (stamped 1 s) has outlived half of its segment to the
    // point stamped 2 s.
    Record({ Vector3f(4.0f, 0.0f, 5.0f), Vector3f(2.0f, 0.0f, 5.0f) }, { 1.0f, 2.0f });
    m_Modules.trail.clock = 2.5f;
    ASSERT_EQ(8u, Generate(8));
    ExpectNear(Centre(0, 0), Vector3f(0.0f, 0.0f, 5.0f), "current position");
    ExpectNear(Centre(0, 1), Vector3f(2.0f, 0.0f, 5.0f), "newest recorded point");
    ExpectNear(Centre(0, 2), Vector3f(3.0f, 0.0f, 5.0f), "oldest point, moved");
}

TEST_F(TrailGeometryTest, WidthComesFromSizeAndTheSystemScale)
{
    struct Case { float size; Vector3f scale; bool sizeAffectsWidth; float halfWidth; };
    const Case cases[] = {
        { 1.0f, Vector3f(1, 1, 1), true, 0.5f },
        { 2.0f, Vector3f(1, 1, 1), true, 1.0f },
        { 2.0f, Vector3f(1, 1, 1), false, 0.5f },
        { 1.0f, Vector3f(8, 1, 1), true, 1.0f },   // the cube root of the scale volume
        { 1.0f, Vector3f(-8, 1, 1), true, 1.0f },  // a mirrored system is as wide
    };
    for (const Case& c : cases)
    {
        Place(1);
        Record({ Vector3f(1.0f, 0.0f, 5.0f) }, { 0.0f });
        m_Particles.startSize[0][0] = c.size;
        m_Record.systemScale = c.scale;
        m_Modules.trail.sizeAffectsWidth = c.sizeAffectsWidth;
        ASSERT_EQ(6u, Generate(6));
        EXPECT_NEAR(c.halfWidth, Position(0).y, 1e-5f) << c.size << " " << c.scale.x;
        EXPECT_NEAR(-c.halfWidth, Position(2).y, 1e-5f) << c.size << " " << c.scale.x;
    }
}

TEST_F(TrailGeometryTest, TextureModesSpreadUAlongTheTrail)
{
    // Five points with segments of 1, 2, 1 and 4 (total 8).
    struct Case { int32_t mode; float u[5]; };
    const Case cases[] = {
        { 0, { 0.0f, 0.125f, 0.375f, 0.5f, 1.0f } },
        { 1, { 0.0f, 1.0f, 3.0f, 4.0f, 8.0f } },
        { 2, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f } },
        { 3, { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f } },
    };
    for (const Case& c : cases)
    {
        Record({ Vector3f(8, 0, 5), Vector3f(4, 0, 5), Vector3f(3, 0, 5), Vector3f(1, 0, 5) }, { 0.0f, 0.0f, 0.0f, 0.0f });
        m_Modules.trail.textureMode = c.mode;
        ASSERT_EQ(12u, Generate(12));
        for (uint32_t j = 0; j < 5; ++j)
        {
            EXPECT_NEAR(c.u[j], U(PointVertex(0, j)), 1e-5f) << "mode " << c.mode << " point " << j;
            EXPECT_FLOAT_EQ(U(PointVertex(0, j)), U(PointVertex(0, j) + 1)) << "mode " << c.mode << " point " << j;
        }
    }
}

TEST_F(TrailGeometryTest, TrailColourIsTheGradientTimesTheParticleColour)
{
    Record({ Vector3f(1.0f, 0.0f, 5.0f) }, { 0.0f });
    m_Particles.color[0] = 200u | 100u << 8 | 50u << 16 | 255u << 24;
    m_Modules.trail.colorOverTrail.maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    struct Case { bool inherit; uint32_t color; };
    // Each channel (a x (b + 1)) >> 8: white keeps the other side, and the gradient's zero alpha
    // clears alpha.
    const Case cases[] = {
        { true, 200u | 100u << 8 | 50u << 16 },
        { false, 255u | 255u << 8 | 255u << 16 },
    };
    for (const Case& c : cases)
    {
        m_Modules.trail.inheritParticleColor = c.inherit;
        ASSERT_EQ(6u, Generate(6));
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(c.color, Color(i)) << std::hex << Color(i) << " inherit " << c.inherit;
    }
}

TEST_F(TrailGeometryTest, CoincidentPointsStillWriteFinitePositions)
{
    for (uint32_t stride : { uint32_t(kParticleTrailVertexSize), uint32_t(kParticleLitTrailVertexSize) })
    {
        m_Record.vertexStride = stride;
        Place(1);
        m_Particles.position[0][0] = 2.0f;
        Record({ Vector3f(2, 0, 5), Vector3f(2, 0, 5), Vector3f(2, 0, 5) }, { 0.0f, 0.0f, 0.0f });
        ASSERT_EQ(10u, Generate(10));
        for (uint32_t i = 0; i < 10; ++i)
        {
            float values[11];
            const size_t floats = stride == kParticleLitTrailVertexSize ? 10 : 3;
            std::memcpy(values, VertexAt(i), floats * sizeof(float));
            for (size_t f = 0; f < floats; ++f)
                EXPECT_TRUE(std::isfinite(values[f])) << "stride " << stride << " vertex " << i << " float " << f;
        }
        // Strips of one place still have their width about that place.
        EXPECT_NEAR(1.0f, Magnitude(Position(0) - Position(2)), 1e-4f) << stride;
        EXPECT_NEAR(0.0f, U(PointVertex(0, 3)), 1e-4f) << stride;
    }
}

TEST_F(TrailGeometryTest, LitVerticesCarryTheCameraNormalAndTheTangentAcrossTheSide)
{
    m_Record.vertexStride = kParticleLitTrailVertexSize;
    // The camera stands at (10, 20, 30) with world axes.
    m_Record.cameraToWorld.SetTranslate(Vector3f(10.0f, 20.0f, 30.0f));
    Record({ Vector3f(1.0f, 0.0f, 5.0f) }, { 0.0f });
    ASSERT_EQ(6u, Generate(6));
    ExpectNear(Position(0), Vector3f(10.0f, 20.5f, 35.0f), "world position");
    for (uint32_t i = 0; i < 6; ++i)
    {
        float lit[7];
        std::memcpy(lit, VertexAt(i) + 12, sizeof(lit));
        ExpectNear(Vector3f(lit[0], lit[1], lit[2]), Vector3f(0, 0, 1), "normal");
        ExpectNear(Vector3f(lit[3], lit[4], lit[5]), Vector3f(1, 0, 0), "tangent");
        EXPECT_FLOAT_EQ(1.0f, lit[6]);
        EXPECT_EQ(0xFFFFFFFFu, Color(i));
    }
    EXPECT_FLOAT_EQ(1.0f, U(3));
    EXPECT_FLOAT_EQ(0.0f, V(4));
    EXPECT_TRUE(GuardIntact(6));
}

TEST_F(TrailGeometryTest, RibbonsFillTheRoomTheSchedulerReserved)
{
    struct Case { const char* name; uint32_t particles; int32_t ribbonCount; bool split; uint32_t room; uint32_t written; };
    const Case cases[] = {
        { "ribbons of 3 and 2", 5, 2, false, 14, 14 },
        { "three ribbons of one", 3, 5, false, 12, 12 },
        { "split keys 7 7 7 7 3 3", 6, 2, true, 32, 20 },
    };
    for (const Case& c : cases)
    {
        Place(c.particles);
        m_Modules.trail.mode = 1;
        m_Modules.trail.ribbonCount = c.ribbonCount;
        m_Modules.trail.splitSubEmitterRibbons = c.split;
        if (c.split)
        {
            m_Particles.EnableRibbonId();
            for (uint32_t i = 0; i < c.particles; ++i)
                m_Particles.subEmitterRibbonId[i] = i < 4 ? 7u : 3u;
        }
        EXPECT_EQ(c.written, Generate(c.room)) << c.name;
        EXPECT_TRUE(ZeroFrom(c.written, c.room)) << c.name;
        EXPECT_TRUE(GuardIntact(c.room)) << c.name;
    }
}

TEST_F(TrailGeometryTest, RibbonsJoinTheOldestParticlesFirstAndSplitByKey)
{
    // Particle i is at x = i and the older the higher i: keys 7 sort as 3, 2, 1, 0, keys 3 as 5, 4.
    Place(6);
    m_Modules.trail.mode = 1;
    m_Modules.trail.ribbonCount = 2;
    m_Modules.trail.splitSubEmitterRibbons = true;
    m_Particles.EnableRibbonId();
    for (uint32_t i = 0; i < 6; ++i)
        m_Particles.subEmitterRibbonId[i] = i < 4 ? 7u : 3u;
    m_Record.cameraToWorld.SetTranslate(Vector3f(0.0f, 0.0f, -1.0f));
    ASSERT_EQ(20u, Generate(32));
    // Series 0: (3, 1) then (5); series 1: (2, 0) then (4).
    ExpectNear(Centre(0, 0), Vector3f(3, 0, 4), "ribbon 0, first");
    ExpectNear(Centre(0, 1), Vector3f(1, 0, 4), "ribbon 0, last");
    for (uint32_t i = 6; i < 10; ++i)
    {
        ExpectNear(Position(i), Vector3f(0, 0, -1), "a single particle at the camera");
        EXPECT_EQ(0xFFFFFFFFu, Color(i));
        EXPECT_EQ(0.0f, U(i));
        EXPECT_EQ(0.0f, V(i));
    }
    ExpectNear(Centre(10, 0), Vector3f(2, 0, 4), "ribbon 2, first");
    ExpectNear(Centre(10, 1), Vector3f(0, 0, 4), "ribbon 2, last");
    ExpectNear(Position(16), Vector3f(0, 0, -1), "the last single particle");
}

TEST_F(TrailGeometryTest, TooLittleRoomIsNeverOverrun)
{
    // Two particles of one recorded point need 12 vertices; a short count gets whole trails only.
    Place(2);
    Record({ Vector3f(1.0f, 1.0f, 5.0f) }, { 0.0f });
    ParticleTrailHistory& rings = m_Particles.trailHistory;
    rings.points[16] = { { 2.0f, 1.0f, 5.0f }, 0.0f };
    rings.start[1] = 0;
    rings.head[1] = 0;
    rings.pointCount[1] = 1;
    EXPECT_EQ(12u, Generate(12));
    EXPECT_EQ(6u, Generate(8));
    EXPECT_TRUE(ZeroFrom(6, 8));
    EXPECT_TRUE(GuardIntact(8));
    // A ring count beyond the ring is taken as a full ring.
    rings.pointCount[1] = 1000;
    EXPECT_EQ(6u + 2 * 17 + 2, Generate(100));
    EXPECT_TRUE(GuardIntact(100));
}

TEST_F(TrailGeometryTest, WorldSpaceTrailsOfALocalSystemTakeTheParticleToWorld)
{
    // The recorded points are in world space; the particle at (0, 0, 5) is in the system's space,
    // 3 units along y in the world. A dead particle not yet removed ends at its newest point.
    struct Case { bool convert; float agePercent; Vector3f head; };
    const Case cases[] = {
        { false, 50.0f, Vector3f(0, 0, 5) },
        { true, 50.0f, Vector3f(0, 3, 5) },
        { true, 100.5f, Vector3f(1, 3, 5) },
    };
    for (const Case& c : cases)
    {
        Place(1);
        Record({ Vector3f(1.0f, 3.0f, 5.0f) }, { 0.0f });
        m_Particles.agePercent[0] = c.agePercent;
        m_Record.convertToWorld = c.convert;
        m_Record.localToWorld.SetTranslate(Vector3f(0.0f, 3.0f, 0.0f));
        ASSERT_EQ(6u, Generate(6));
        ExpectNear(Centre(0, 0), c.head, c.convert ? "converted" : "kept");
        ExpectNear(Centre(0, 1), Vector3f(1, 3, 5), "recorded point");
    }
}
