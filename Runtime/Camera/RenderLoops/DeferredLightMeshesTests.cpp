#include "Runtime/Camera/RenderLoops/DeferredLightMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// How far p lies outside the triangle's plane (negative inside), front faces being outward.
float OutsideDistance(const DeferredLightMeshGeometry& geometry, size_t first, const Vector3f& p)
{
    const Vector3f& a = geometry.positions[geometry.indices[first]];
    const Vector3f face = Cross(geometry.positions[geometry.indices[first + 1]] - a, geometry.positions[geometry.indices[first + 2]] - a);
    return Dot(face, p - a) / Magnitude(face);
}

// The largest distance by which any of the points lies outside any face.
float WorstOutside(const DeferredLightMeshGeometry& geometry, const std::vector<Vector3f>& points)
{
    float worst = -1e30f;
    for (size_t first = 0; first + 2 < geometry.indices.size(); first += 3)
        for (const Vector3f& p : points)
            worst = std::fmax(worst, OutsideDistance(geometry, first, p));
    return worst;
}

// Evenly spread points of the unit sphere.
std::vector<Vector3f> UnitSpherePoints()
{
    std::vector<Vector3f> points;
    const int32_t count = 400;
    for (int32_t i = 0; i < count; ++i)
    {
        const float y = 1.0f - 2.0f * (float(i) + 0.5f) / float(count);
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = 2.39996323f * float(i);
        points.push_back(Vector3f(ring * std::cos(angle), y, ring * std::sin(angle)));
    }
    return points;
}

// The apex and the rim of the spot cone of cotangent 1 and length 1, with points along it.
std::vector<Vector3f> ConePoints()
{
    std::vector<Vector3f> points;
    for (int32_t step = 0; step <= 8; ++step)
    {
        const float t = float(step) / 8.0f;
        for (int32_t around = 0; around < 64; ++around)
        {
            const float angle = 6.28318531f * float(around) / 64.0f;
            points.push_back(Vector3f(t * std::cos(angle), t * std::sin(angle), t));
        }
    }
    return points;
}
}

// Each light volume is closed (every edge met once each way), wound outward, holds the volume the
// light reaches, and stays close to it so that few pixels outside the light are shaded.
TEST(DeferredLightMeshes, VolumesAreClosedOutwardAndHoldTheLitVolumeTightly)
{
    struct Case
    {
        DeferredLightMeshKind kind;
        size_t vertices, triangles;
        Vector3f inside;
        std::vector<Vector3f> held;
        float farthestVertex;   // from the origin
    };
    const Case cases[] = {
        { DeferredLightMeshKind::Icosahedron, 12, 20, Vector3f(0, 0, 0), UnitSpherePoints(), 1.26f },
        { DeferredLightMeshKind::Icosphere, 162, 320, Vector3f(0, 0, 0), UnitSpherePoints(), 1.02f },
        { DeferredLightMeshKind::Pyramid, 5, 6, Vector3f(0, 0, 0.75f), ConePoints(), 1.74f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetDeferredLightMeshName(c.kind));
        DeferredLightMeshGeometry geometry;
        ASSERT_TRUE(MakeDeferredLightMeshGeometry(c.kind, geometry));
        EXPECT_EQ(geometry.positions.size(), c.vertices);
        ASSERT_EQ(geometry.indices.size(), 3 * c.triangles);

        std::map<std::pair<uint16_t, uint16_t>, int32_t> edges;
        for (size_t first = 0; first < geometry.indices.size(); first += 3)
            for (size_t corner = 0; corner < 3; ++corner)
                ++edges[{ geometry.indices[first + corner], geometry.indices[first + (corner + 1) % 3] }];
        for (const auto& [edge, count] : edges)
        {
            EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
            EXPECT_EQ(edges.count({ edge.second, edge.first }), 1u) << edge.first << "-" << edge.second;
        }

        EXPECT_LT(WorstOutside(geometry, { c.inside }), 0.0f);
        EXPECT_LE(WorstOutside(geometry, c.held), 1e-5f);
        float farthest = 0.0f;
        for (const Vector3f& p : geometry.positions)
            farthest = std::fmax(farthest, Magnitude(p));
        EXPECT_LE(farthest, c.farthestVertex);
    }
    DeferredLightMeshGeometry cube;
    EXPECT_FALSE(MakeDeferredLightMeshGeometry(DeferredLightMeshKind::Cube, cube));
    EXPECT_TRUE(cube.positions.empty());
}

// A mesh that exists is found without a message; once it is gone the first look-up logs the
// resource error and later ones stay silent, until the mesh exists again. The test starts from a
// found mesh: an earlier test of the process may have looked the missing one up already.
TEST(DeferredLightMeshes, MissingMeshLogsOnceAndIsFoundOnceItExists)
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (!resources.IsReady())
        resources.RegisterBuiltinResources();
    const DeferredLightMeshKind kind = DeferredLightMeshKind::Icosphere;
    const InstanceID id = resources.GetResourceInstanceID(&Mesh::s_TypeRecord, "icosphere.fbx");
    ASSERT_NE(id, 0);
    ASSERT_EQ(Object::IDToPointer(id), nullptr) << "the test process has no default resources file";

    for (int32_t round = 0; round < 2; ++round)
    {
        Object* made = Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, id, kMemGeometry, kCreateObjectDefault);
        ASSERT_NE(made, nullptr);
        {
            LogRecorder log;
            EXPECT_EQ(GetDeferredLightMesh(kind), made) << round;
            EXPECT_EQ(GetDeferredLightMesh(kind), made) << round;
            EXPECT_TRUE(log.entries.empty()) << round;
        }
        Object::DestroySingleObject(made);

        LogRecorder log;
        EXPECT_EQ(GetDeferredLightMesh(kind), nullptr) << round;
        EXPECT_EQ(GetDeferredLightMesh(kind), nullptr) << round;
        const std::vector<RecordedLogEntry> errors = log.WithPrefix("The resource ");
        ASSERT_EQ(errors.size(), 1u) << round;
        EXPECT_EQ(errors[0].message, "The resource icosphere.fbx could not be loaded from the resource file!");
    }
}
