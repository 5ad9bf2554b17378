/*
 * Turns navigation sources held in memory into engine objects. CreateNavMeshData copies the
 * settings, has each tile written to a blob, and passes each height mesh through BuildHeightMesh,
 * which sorts the triangles into a bounding-box tree before it writes their indices.
 * CreateNavMeshProjectSettings is separate and fills a settings object from lists.
 */
#include "Tools/DataBuilder/Navigation/NavMeshDataWriter.h"

#include <algorithm>
#include <cmath>

#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshProjectSettings.h"

namespace
{
// The corners travel with the box, so reordering the boxes reorders the triangles themselves.
struct TriangleBox
{
    Vector3f min;
    Vector3f max;
    Vector3f centre;
    int32_t corners[3];
};

void GrowBox(Vector3f& min, Vector3f& max, const Vector3f& other)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        min[axis] = std::min(min[axis], other[axis]);
        max[axis] = std::max(max[axis], other[axis]);
    }
}

// Appends the subtree over triangles [first, last) depth first; inner nodes hold minus their
// subtree's node count so that a miss skips it whole.
void BuildSubtree(std::vector<TriangleBox>& triangles, int first, int last, int perLeaf, HeightMeshData& mesh)
{
    // The range must hold at least one triangle, as the first one seeds the box.
    Vector3f min = triangles[first].min;
    Vector3f max = triangles[first].max;
    for (int k = first + 1; k < last; ++k)
    {
        GrowBox(min, max, triangles[k].min);
        GrowBox(min, max, triangles[k].max);
    }
    // Kept as an index because the recursive calls append to m_Nodes and may move its storage.
    const size_t nodeIndex = mesh.m_Nodes.size();
    // Written as a leaf, first triangle and count; a node that gets children has both fields
    // replaced below. A leaf's i is 0 or more, which sets it apart from an inner node.
    mesh.m_Nodes.push_back({min, max, first, last - first});
    if (last - first <= perLeaf)
        return;

    const Vector3f size = max - min;
    // On a tie x wins over y and z, and y wins over z.
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    // Two or more triangles remain here as perLeaf is at least 1, so neither half is empty: [0, 5)
    // splits into [0, 2) and [2, 5).
    const int middle = (first + last) / 2;
    // Only the split matters, not full order within the halves. Each call moves triangles inside
    // its own range alone, so runs already recorded by finished leaves stay valid.
    std::nth_element(triangles.begin() + first, triangles.begin() + middle, triangles.begin() + last,
        [axis](const TriangleBox& a, const TriangleBox& b) { return a.centre[axis] < b.centre[axis]; });
    BuildSubtree(triangles, first, middle, perLeaf, mesh);
    BuildSubtree(triangles, middle, last, perLeaf, mesh);
    // Nine triangles at four per leaf give a root, a leaf of 4, and an inner node with leaves of 2
    // and 3: the root holds -5 and the inner node -3.
    mesh.m_Nodes[nodeIndex].i = -int32_t(mesh.m_Nodes.size() - nodeIndex);
    mesh.m_Nodes[nodeIndex].n = 0;
}
}

HeightMeshData BuildHeightMesh(const HeightMeshSource& source)
{
    HeightMeshData mesh;
    for (const Vector3f& vertex : source.vertices)
        mesh.m_Vertices.push_back(vertex);
    if (source.vertices.empty())
        return mesh;
    Vector3f min = source.vertices[0];
    Vector3f max = source.vertices[0];
    for (const Vector3f& vertex : source.vertices)
        GrowBox(min, max, vertex);
    // AABB takes the centre and the half size.
    mesh.m_Bounds = AABB((min + max) * 0.5f, (max - min) * 0.5f);

    std::vector<TriangleBox> triangles;
    for (size_t base = 0; base + 2 < source.indices.size(); base += 3)
    {
        TriangleBox box;
        box.min = box.max = source.vertices[source.indices[base]];
        for (int k = 0; k < 3; ++k)
        {
            box.corners[k] = source.indices[base + k];
            GrowBox(box.min, box.max, source.vertices[box.corners[k]]);
        }
        box.centre = (box.min + box.max) * 0.5f;
        triangles.push_back(box);
    }
    // The tree must be built before the indices are written, since its leaves name positions in
    // the reordered list.
    if (source.trianglesPerLeaf > 0 && !triangles.empty())
        BuildSubtree(triangles, 0, int(triangles.size()), source.trianglesPerLeaf, mesh);
    for (const TriangleBox& triangle : triangles)
    {
        for (int32_t corner : triangle.corners)
            mesh.m_Indices.push_back(corner);
    }
    return mesh;
}

NavMeshData* CreateNavMeshData(const NavMeshDataSource& source, InstanceID id)
{
    NavMeshData* data = static_cast<NavMeshData*>(Object::Produce(&NavMeshData::s_TypeRecord, &NavMeshData::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    if (data == nullptr)
        return nullptr;
    data->SetName(source.name.c_str());
    data->m_NavMeshBuildSettings = source.settings;
    data->m_AgentTypeID = source.settings.agentTypeID;
    data->m_Position = source.position;
    data->m_Rotation = source.rotation;

    // Inverted start values, so the first vertex replaces both.
    Vector3f min(INFINITY, INFINITY, INFINITY);
    Vector3f max(-INFINITY, -INFINITY, -INFINITY);
    for (const NavMeshTileSource& tileSource : source.tiles)
    {
        const std::vector<uint8_t> blob = WriteNavMeshTile(tileSource);
        data->m_NavMeshTiles.emplace_back();
        NavMeshTileData& tile = data->m_NavMeshTiles.back();
        // The bytes are left unset here because the copy below fills every one.
        tile.m_MeshData.resize_uninitialized(blob.size());
        std::copy(blob.begin(), blob.end(), tile.m_MeshData.begin());
        for (const Vector3f& vertex : tileSource.vertices)
            GrowBox(min, max, vertex);
    }
    // Without tiles the box is still infinite and its centre would not be a number, so the bounds
    // are left as made.
    if (!source.tiles.empty())
        data->m_SourceBounds = AABB((min + max) * 0.5f, (max - min) * 0.5f);
    for (const HeightMeshSource& mesh : source.heightMeshes)
        data->m_HeightMeshes.push_back(BuildHeightMesh(mesh));
    for (const AutoOffMeshLinkData& link : source.offMeshLinks)
        data->m_OffMeshLinks.push_back(link);
    return data;
}

NavMeshProjectSettings* CreateNavMeshProjectSettings(const std::vector<std::pair<int, std::pair<std::string, float>>>& areas,
    const std::vector<NavMeshAgentTypeSource>& extraAgentTypes)
{
    NavMeshProjectSettings* settings = static_cast<NavMeshProjectSettings*>(
        Object::Produce(&NavMeshProjectSettings::s_TypeRecord, &NavMeshProjectSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (settings == nullptr)
        return nullptr;
    // Reset goes first, so that the areas and agent types given are laid over the defaults.
    settings->Reset();
    for (const auto& [index, area] : areas)
        settings->SetArea(index, area.first.c_str(), area.second);
    for (const NavMeshAgentTypeSource& agentType : extraAgentTypes)
        settings->AddSettings(agentType.settings, agentType.name.c_str());
    return settings;
}
