/*
 * Checks the shadow caster filters on small scenes of unit boxes. A fixture owns the renderers,
 * nodes, bounds and context, and its Keep method runs one in-place filter over all its nodes and
 * returns the surviving indices. The first test varies one caster rule at a time, the second adds
 * a point light's sphere and a spot light's frustum. The last calls the plane-based filter
 * directly, since that one takes an index range and its own parameters.
 */
#include "Runtime/Camera/Culling/ShadowCasterFilters.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"

namespace
{
enum : uint32_t
{
    // The caster rule only asks whether the shadow mode is nonzero, so both mode 1 and mode 3
    // count as casting.
    kCastsShadows = 1u << kSceneNodeShadowModeShift,
    kShadowsOnly = 3u << kSceneNodeShadowModeShift,
};

// Nodes of renderers of their own, and a camera at the origin looking down -z with shadows to 30.
struct CasterFixture
{
    // Sized once in the constructor and not grown afterwards, because the nodes hold raw pointers
    // into it. A test must not add more nodes than the capacity it asked for.
    std::vector<IntermediateRenderer> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<int32_t> indices;
    CameraShadowCullInfo cullInfo;
    // Points at the cullInfo beside it, so a copied fixture would still refer to the cullInfo of
    // the first one.
    ShadowCasterCullingContext context;

    explicit CasterFixture(size_t capacity) : renderers(capacity)
    {
        cullInfo.shadowDistance = 30.0f;
        cullInfo.shadowPlanes[5] = Plane(Vector3f(0.0f, 0.0f, 1.0f), 30.0f);
        // Must follow the two assignments above, which it reads: 30 - 30 gives a far plane offset
        // of 0. Later changes to cullInfo's layer distances would not arrive here, as they are
        // copied, but its spherical flag is read through the pointer.
        InitShadowCasterCullingContext(context, cullInfo, 0xFFFFFFFFu, false);
    }

    // The returned reference holds only until the next Add, which may reallocate the node vector.
    SceneNode& Add(const Vector3f& centre, uint32_t flags = kCastsShadows, int32_t layer = 0)
    {
        BaseRenderer& renderer = renderers[nodes.size()];
        renderer.m_WorldMatrix.SetTranslate(centre);
        // The local box moved by the matrix equals the world bounds stored below, so the two agree
        // until a test moves one of them.
        renderer.m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
        SceneNode node;
        node.renderer = &renderer;
        node.flags = flags;
        node.layer = layer;
        nodes.push_back(node);
        bounds.push_back(AABB(centre, Vector3f(1.0f, 1.0f, 1.0f)));
        return nodes.back();
    }

    template<class Filter>
    std::vector<int32_t> Keep(const Filter& filter)
    {
        indices.clear();
        for (size_t i = 0; i < nodes.size(); ++i)
            indices.push_back(static_cast<int32_t>(i));
        // The list works directly on the indices vector, which is refilled with 0, 1, 2 and so on
        // at each call, so one filter's result does not leak into the next.
        IndexList list { indices.data(), static_cast<int32_t>(indices.size()), static_cast<int32_t>(indices.size()) };
        filter(list, nodes.data(), bounds.data(), context);
        return std::vector<int32_t>(indices.begin(), indices.begin() + list.size);
    }
};

TEST(ShadowCasterFilters, TheCasterRuleKeepsShadowCastersOfCulledLayersWithinTheirShadowDistance)
{
    struct Case { const char* what; uint32_t flags; int32_t layer; uint16_t lightmap; bool excludeLightmapped; float z; float layerDistance; bool spherical; bool kept; };
    // With a layer distance of 10 the planar limit lies at z = -10. A box centred at -11 reaches
    // it with its extent of 1, one at -11.5 stops at -10.5. The spherical rule compares squared
    // centre distances: 100 passes against 100, 110.25 does not.
    const Case cases[] = {
        {"casts", kCastsShadows, 0, kNoLightmap, false, -5.0f, 0.0f, false, true},
        {"shadows only", kShadowsOnly, 0, kNoLightmap, false, -5.0f, 0.0f, false, true},
        {"casts no shadow", 0, 0, kNoLightmap, false, -5.0f, 0.0f, false, false},
        {"layer not culled", kCastsShadows, 3, kNoLightmap, false, -5.0f, 0.0f, false, false},
        {"lightmapped, kept", kCastsShadows, 0, 2, false, -5.0f, 0.0f, false, true},
        {"lightmapped, excluded", kCastsShadows, 0, 2, true, -5.0f, 0.0f, false, false},
        {"planar: box touches the layer plane", kCastsShadows, 0, kNoLightmap, false, -11.0f, 10.0f, false, true},
        {"planar: box past the layer plane", kCastsShadows, 0, kNoLightmap, false, -11.5f, 10.0f, false, false},
        {"spherical: centre at the limit", kCastsShadows, 0, kNoLightmap, false, -10.0f, 10.0f, true, true},
        {"spherical: centre past the limit", kCastsShadows, 0, kNoLightmap, false, -10.5f, 10.0f, true, false},
    };
    for (const Case& c : cases)
    {
        CasterFixture fixture(1);
        fixture.cullInfo.layerCullSpherical = c.spherical ? 1 : 0;
        // Set on the context, not on cullInfo, because the constructor has already copied the
        // distances.
        fixture.context.layerCullDistances[c.layer] = c.layerDistance;
        // Clears layer 3 alone, which only the "layer not culled" case uses.
        fixture.context.cullingMask = ~(1u << 3);
        fixture.context.excludeLightmapped = c.excludeLightmapped;
        fixture.Add(Vector3f(0.0f, 0.0f, c.z), c.flags, c.layer);
        fixture.renderers[0].m_LightmapIndex = c.lightmap;
        EXPECT_EQ(fixture.Keep(CullShadowCasters).size(), c.kept ? 1u : 0u) << c.what;
    }
}

TEST(ShadowCasterFilters, PointAndSpotLightsKeepOnlyCastersTheyReach)
{
    CasterFixture fixture(6);
    fixture.context.sphereCentre = Vector3f(0.0f, 0.0f, 0.0f);
    fixture.context.sphereRadius = 5.0f;
    fixture.Add(Vector3f(0.0f, 0.0f, 0.0f));
    fixture.Add(Vector3f(5.5f, 0.0f, 0.0f));          // reaches in
    fixture.Add(Vector3f(6.0f, 0.0f, 0.0f));          // only touches the sphere
    fixture.Add(Vector3f(0.0f, 0.0f, 0.0f), 0);       // casts no shadow
    // The box at 5.5 starts at x = 4.5, and 20.25 is below 25. The box at 6 starts at exactly 5,
    // and 25 is not below 25.
    EXPECT_EQ(fixture.Keep(CullShadowCastersInSphere), (std::vector<int32_t> {0, 1}));

    // A 90-degree spot at the origin shining along +z, reaching 10.
    CasterFixture spot(6);
    Matrix4x4f projection;
    projection.SetPerspectiveFromCotangent(1.0f, 0.0001f, 10.0f);
    Matrix4x4f view = Matrix4x4f::identity;
    // The projection looks down -z, so z is flipped to make the spot shine along +z.
    view.Get(2, 2) = -1.0f;
    Matrix4x4f spotClip;
    MultiplyMatrices4x4(projection, view, &spotClip);
    ExtractProjectionPlanes(spotClip, spot.context.lightPlanes);
    spot.Add(Vector3f(0.0f, 0.0f, 5.0f));
    spot.Add(Vector3f(0.0f, 0.0f, -5.0f));            // behind the spot
    // The box spans x from 7 to 9 and z from 4 to 6, while the cone is only as wide as z, at most
    // 6 here.
    spot.Add(Vector3f(8.0f, 0.0f, 5.0f));             // beside its cone
    spot.Add(Vector3f(0.0f, 0.0f, 12.0f));            // beyond its range
    // World bounds in the cone, but the renderer itself stands beside it.
    spot.Add(Vector3f(0.0f, 0.0f, 5.0f));
    // Only the matrix moves and the stored bounds stay, so the world box passes and the oriented
    // box test alone can refuse node 4.
    spot.renderers[4].m_WorldMatrix.SetTranslate(Vector3f(8.0f, 0.0f, 5.0f));
    EXPECT_EQ(spot.Keep(CullSpotLightShadowCasters), (std::vector<int32_t> {0}));
}

TEST(ShadowCasterFilters, PlaneCullingWritesTheCandidatesOfItsRangeInsideThePlanesFromTheListStart)
{
    CasterFixture fixture(6);
    fixture.Add(Vector3f(1.0f, 0.0f, 0.0f));
    fixture.Add(Vector3f(2.0f, 0.0f, 0.0f));
    fixture.Add(Vector3f(-5.0f, 0.0f, 0.0f));                    // outside the plane
    fixture.Add(Vector3f(3.0f, 0.0f, 0.0f)).flags |= kSceneNodeRemovalPending;
    fixture.Add(Vector3f(4.0f, 0.0f, 0.0f), 0);                  // shadow mode is the caster rule's
    fixture.Add(Vector3f(50.0f, 0.0f, 0.0f));                    // beyond its layer's distance
    SceneCullingParameters parameters;
    parameters.cullingPlanes[0] = Plane(Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
    parameters.cullingPlaneCount = 1;
    parameters.layerCullMode = kLayerCullSpherical;
    parameters.layerCullDistances[0] = 20.0f;

    int32_t out[6] = {-1, -1, -1, -1, -1, -1};
    IndexList list { out, 0, 6 };
    // Starts at 1, so node 0 is left out although it is inside the plane. Nodes 2, 3 and 5 fall to
    // the plane, the pending removal and the layer distance of 20, leaving {1, 4}.
    CullShadowCastersByPlanes(list, parameters, fixture.nodes.data(), fixture.bounds.data(), 1, 6);
    EXPECT_EQ(std::vector<int32_t>(out, out + list.size), (std::vector<int32_t> {1, 4}));

    parameters.cullingPlaneCount = 0;
    // The list still holds two entries from the call above, so a size of 0 shows that it was
    // reset.
    CullShadowCastersByPlanes(list, parameters, fixture.nodes.data(), fixture.bounds.data(), 0, 6);
    EXPECT_EQ(list.size, 0);
}
}
