/*
 * Turns a gi line into the data of one real-time GI system. ReadLine checks the line and keeps its
 * name, size and surfaces; Finish, called once the level's objects are read, finds each named box,
 * gives it a square tile of the output and samples the box's face into the layout. The same pass
 * fills the scene mapping and points the renderers at their tiles, after which the system and
 * probe files are written. Files and mapping entries are tied together by hashes of names, so both
 * sides must build them from the same folder, system name and label.
 */
#include "Tools/DataBuilder/Lighting/SceneGIText.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Hash/SpookyHash.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"
#include "Tools/DataBuilder/Lighting/GISceneDataWriter.h"

namespace
{
const char* const kFaceNames[6] = { "+x", "-x", "+y", "-y", "+z", "-z" };
const char kGILineForm[] = "a gi line takes NAME SIZE and OBJECT FACE pairs (FACE +x, -x, +y, -y, +z or -z)";
constexpr int32_t kSmallestTile = 8;  // texels along a tile: fewer blur a lamp's spot away

Geo::GeoGuid GuidOf(const Hash128& hash)
{
    return Geo::GeoGuid { hash.hashData.u64[0], hash.hashData.u64[1] };
}

// The two halves are seeds on the way in and the result on the way out, so they are set to zero
// first; equal text then gives an equal hash in every build.
Hash128 HashOfText(const std::string& text)
{
    Hash128 hash;
    hash.hashData.u64[0] = 0;
    hash.hashData.u64[1] = 0;
    SpookyHash::Hash128(text.data(), text.size(), &hash.hashData.u64[0], &hash.hashData.u64[1]);
    return hash;
}

// Where the object's local space lies in the world, its parents' poses and scales included.
Matrix4x4f WorldMatrix(const Transform& transform)
{
    Matrix4x4f world;
    world.SetRotationTranslationScale(transform.m_LocalPosition, transform.m_LocalRotation, transform.m_LocalScale);
    // Each ancestor's pose multiplies from the left, nearest first. A child at x 1 under a parent
    // at x 10 with scale 2 ends at 10 + 2 * 1 = 12.
    for (const Transform* parent = transform.m_Father; parent != nullptr; parent = parent->m_Father)
    {
        Matrix4x4f pose;
        pose.SetRotationTranslationScale(parent->m_LocalPosition, parent->m_LocalRotation, parent->m_LocalScale);
        Matrix4x4f product;
        MultiplyMatrices4x4(pose, world, &product);
        world = product;
    }
    return world;
}

// The one game object of the level with the name; null, with the cause, for none or several.
GameObject* FindOnlyObject(const std::vector<DataFolderObject>& level, const std::string& name, std::string& cause)
{
    GameObject* found = nullptr;
    for (const DataFolderObject& entry : level)
    {
        if (!entry.object->IsDerivedFrom(&GameObject::s_TypeRecord) || name != static_cast<GameObject*>(entry.object)->GetName())
            continue;
        // The scan goes on after a match just to notice a second one, since a name shared by two
        // objects would not say which is meant.
        if (found != nullptr)
            return (cause = "gi: several objects are named " + name), nullptr;
        found = static_cast<GameObject*>(entry.object);
    }
    if (found == nullptr)
        cause = "gi: no object is named " + name;
    return found;
}

// The object's box renderer; null, with the cause, when it draws no built-in cube.
MeshRenderer* FindBoxRenderer(GameObject& gameObject, InstanceID boxMesh, std::string& cause)
{
    const MeshFilter* filter = static_cast<const MeshFilter*>(gameObject.QueryComponentByType(&MeshFilter::s_TypeRecord));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject.QueryComponentByType(&MeshRenderer::s_TypeRecord));
    // Comparing the mesh id matters because the sample points are computed from the built-in
    // cube's corners and would not lie on another shape.
    if (filter == nullptr || renderer == nullptr || filter->GetMeshID() != boxMesh)
        return (cause = std::string("gi: ") + gameObject.GetName() + " is no Cube.fbx object"), nullptr;
    return renderer;
}

// The surface's sample points, one per texel of its tile: the face at the texel's coordinates,
// in the world, facing the way the face does. A cube face's corners 0, 1 and 3 lie at its
// coordinates (0, 0), (1, 0) and (0, 1).
void AddSurfacePoints(const Matrix4x4f& world, int32_t face, const GITile& tile, int32_t surface, GISystemLayout& layout)
{
    const PrimitiveGeometry cube = MakePrimitiveGeometry(kPrimitiveCube);
    // The cube has four vertices per face, in the order of kFaceNames: face 2, "+y", starts at
    // vertex 8.
    const PrimitiveVertex* corners = &cube.vertices[size_t(face) * 4];
    const Vector3f origin(corners[0].position[0], corners[0].position[1], corners[0].position[2]);
    const Vector3f alongU = Vector3f(corners[1].position[0], corners[1].position[1], corners[1].position[2]) - origin;
    const Vector3f alongV = Vector3f(corners[3].position[0], corners[3].position[1], corners[3].position[2]) - origin;
    // Serves only to pick a side. Under uneven scale a normal carried by the matrix need not stay
    // perpendicular to the face, so the normal itself comes from the cross product of the carried
    // edges.
    const Vector3f outward = MultiplyVector3(world, Vector3f(corners[0].normal[0], corners[0].normal[1], corners[0].normal[2]));
    Vector3f normal = Cross(MultiplyVector3(world, alongU), MultiplyVector3(world, alongV));
    // The sign undoes a cross product that points inward, as a mirroring scale can cause. The
    // floor on the length avoids dividing by zero when a scale of 0 flattens the face.
    normal = normal * ((Dot(normal, outward) < 0.0f ? -1.0f : 1.0f) / std::max(Magnitude(normal), 1e-20f));
    // Samples run from edge to edge: with a side of 8 the step is 1/7, and column 7 lands on
    // coordinate 1. ReadLine refuses sides below kSmallestTile, so the divisor is not 0.
    const float step = 1.0f / float(tile.side - 1);
    for (int32_t row = 0; row < tile.side; ++row)
    {
        for (int32_t column = 0; column < tile.side; ++column)
        {
            const Vector3f at = MultiplyPoint3(world, origin + alongU * (float(column) * step) + alongV * (float(row) * step));
            const size_t texel = size_t(tile.y + row) * size_t(layout.width) + size_t(tile.x + column);
            // Taken before the point's floats are appended, so it is the index of the point about
            // to be added.
            layout.texelPoints[texel] = int32_t(layout.points.size() / Enlighten::kSamplePointFloats);
            layout.texelClusters[texel] = surface;
            // Counted from 1, because Finish fills the array with 0 for texels that belong to no
            // tile.
            layout.chartIds[texel] = uint32_t(surface + 1);
            layout.points.insert(layout.points.end(), { at.x, at.y, at.z, normal.x, normal.y, normal.z });
        }
    }
    // The albedo texture is half the output size: the tile's middle stands for the surface.
    layout.clusterTexels.insert(layout.clusterTexels.end(), { (tile.x + tile.side / 2) / 2, (tile.y + tile.side / 2) / 2 });
}

// A unit cube whose second texture coordinates repeat its first: every face covers its tile.
Mesh* MakeLightmapCube(InstanceID id)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, id, kMemGeometry, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    const PrimitiveGeometry cube = MakePrimitiveGeometry(kPrimitiveCube);
    std::vector<float> vertices;
    for (const PrimitiveVertex& vertex : cube.vertices)
    {
        vertices.insert(vertices.end(), std::begin(vertex.position), std::end(vertex.position));
        vertices.insert(vertices.end(), std::begin(vertex.normal), std::end(vertex.normal));
        vertices.insert(vertices.end(), { vertex.uv[0], vertex.uv[1], vertex.uv[0], vertex.uv[1] });
    }
    // Describes the interleaved floats written above: position 3, normal 3, and two pairs of
    // coordinates, 40 bytes in all. The second number of each channel is its byte offset, so the
    // loop and this table must change together.
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo { 0, 0, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelNormal] = ChannelInfo { 0, 12, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo { 0, 24, kChannelFormatFloat32, 2 };
    layout.channels[kVertexChannelTexCoord0 + 1] = ChannelInfo { 0, 32, kChannelFormatFloat32, 2 };
    mesh->SetName("Cube with lightmap coordinates");
    mesh->SetVertexData(layout, vertices.data(), uint32_t(cube.vertices.size()));
    SubMesh whole;
    whole.indexCount = uint32_t(cube.indices.size());
    whole.vertexCount = uint32_t(cube.vertices.size());
    // Centre and half size, for a cube reaching from -0.5 to 0.5 on each axis.
    whole.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    mesh->SetIndexData(kIndexFormat16, cube.indices.data(), whole.indexCount, &whole, 1);
    mesh->SetBounds(whole.localAABB);
    return mesh;
}
}

// Tiles fill a square grid row by row. For index 2 of 3 in size 64, the root 1.73 rounds up to 2
// across, so the side is 32 and the tile starts at (0, 32). The scale is 31/64 and the v offset
// 32.5/64, so v 0 maps to the centre of texel 32 and v 1 to 63.5/64, the centre of texel 63.
GITile LayOutGITile(int32_t index, int32_t count, int32_t size)
{
    const int32_t across = std::max(1, int32_t(std::ceil(std::sqrt(double(count)))));
    GITile tile;
    // Rounds down, so some texels may stay unused: 3 across in 64 gives a side of 21 and leaves
    // one over.
    tile.side = size / across;
    tile.x = (index % across) * tile.side;
    tile.y = (index / across) * tile.side;
    const float scale = float(tile.side - 1) / float(size);
    tile.scaleOffset[0] = tile.scaleOffset[1] = scale;
    tile.scaleOffset[2] = (float(tile.x) + 0.5f) / float(size);
    tile.scaleOffset[3] = (float(tile.y) + 0.5f) / float(size);
    return tile;
}

bool SceneGIText::ReadSurfaces(std::istringstream& words, std::vector<Surface>& surfaces, std::string& cause)
{
    std::string object, face;
    // Names are read quoted so that they may contain spaces. The loop ends when no further name
    // can be read.
    while (words >> std::quoted(object))
    {
        // An object at the end of the line without a face word matches nothing in the table and is
        // refused like a wrong face. The position found is the face's number: "-y" gives 3.
        const auto named = std::find(std::begin(kFaceNames), std::end(kFaceNames), (words >> face) ? face : std::string());
        if (named == std::end(kFaceNames))
            return (cause = kGILineForm), false;
        // A renderer holds a single scale-offset, so a box can show only one tile.
        if (std::any_of(surfaces.begin(), surfaces.end(), [&](const Surface& surface) { return surface.object == object; }))
            return (cause = "gi: " + object + " is named twice"), false;
        surfaces.push_back({ object, int32_t(named - std::begin(kFaceNames)) });
    }
    if (surfaces.empty())
        return (cause = kGILineForm), false;
    return true;
}

bool SceneGIText::ReadLine(std::istringstream& words, int32_t line, std::string& cause)
{
    std::string name;
    int32_t size = 0;
    std::vector<Surface> surfaces;
    if (!(words >> std::quoted(name) >> size))
        return (cause = kGILineForm), false;
    if (!ReadSurfaces(words, surfaces, cause))
        return false;
    if (m_Line != 0)
        return (cause = "a scene has one GI system"), false;
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32.
    if (size < 16 || size > 256 || (size & (size - 1)) != 0)
        return (cause = "a GI system's size is a power of two, 16 to 256"), false;
    // Tiles all have the same side, so measuring the first is enough. Size 16 holds 4 surfaces
    // with a side of 8, but a fifth makes the grid 3 across and the side 5.
    if (LayOutGITile(0, int32_t(surfaces.size()), size).side < kSmallestTile)
        return (cause = "a GI system of size " + std::to_string(size) + " has too few texels for " + std::to_string(surfaces.size()) + " surfaces"), false;
    // Stored only once the whole line has passed. The line number also marks that a system exists,
    // so callers must pass one other than 0.
    m_Line = line;
    m_Name = name;
    m_Size = size;
    m_Surfaces = std::move(surfaces);
    return true;
}

// Only the folder's last component counts, so the hashes stay the same wherever the output lies:
// "out/Hall" with the system "Main" and the label "atlas" hashes "Hall/Main/atlas".
Hash128 SceneGIText::NamedHash(const std::string& giFolder, const char* what) const
{
    return HashOfText(GetLastPathComponent(core::string(giFolder.c_str())).c_str() + std::string("/") + m_Name + "/" + what);
}

Hash128 SceneGIText::GetProbeSetHash(const std::string& giFolder) const
{
    return m_Line == 0 ? Hash128 {} : NamedHash(giFolder, "probe set");
}

// The renderers come out in the order of m_Surfaces, and Finish relies on that to use one index
// for both. After a failure the list may be partly filled.
bool SceneGIText::FindRenderers(const SceneGITextScene& scene, std::vector<MeshRenderer*>& renderers, std::string& cause) const
{
    for (const Surface& surface : m_Surfaces)
    {
        GameObject* gameObject = FindOnlyObject(*scene.level, surface.object, cause);
        MeshRenderer* renderer = gameObject != nullptr ? FindBoxRenderer(*gameObject, scene.boxMesh, cause) : nullptr;
        if (renderer == nullptr)
            return false;
        renderers.push_back(renderer);
    }
    return true;
}

// Must be called once per surface in ascending index order: the cluster GUIDs, cluster texels and
// mapping entries are appended, while the texels refer to the surface by its index.
void SceneGIText::MapSurface(const SceneGITextScene& scene, int32_t index, MeshRenderer& renderer, InstanceID lightmapCube, GISystemLayout& layout,
                             EnlightenSceneMapping& mapping) const
{
    const GITile tile = LayOutGITile(index, int32_t(m_Surfaces.size()), m_Size);
    AddSurfacePoints(WorldMatrix(*renderer.GetGameObject().QueryTransform()), m_Surfaces[size_t(index)].face, tile, index, layout);
    const Hash128 instanceHash = NamedHash(scene.giFolder, m_Surfaces[size_t(index)].object.c_str());
    layout.clusterGuids.push_back(GuidOf(instanceHash));
    EnlightenRendererInformation information;
    information.renderer = renderer.GetInstanceID();
    information.dynamicLightmapSTInSystem = StoredVector4 { tile.scaleOffset[0], tile.scaleOffset[1], tile.scaleOffset[2], tile.scaleOffset[3] };
    information.instanceHash = instanceHash;
    mapping.m_Renderers.push_back(information);
    // The system fills its atlas, so its tiles' scale-offsets are the atlas's too.
    renderer.m_LightmapIndexDynamic = 0;
    renderer.m_LightmapTilingOffsetDynamic = Vector4f(tile.scaleOffset[0], tile.scaleOffset[1], tile.scaleOffset[2], tile.scaleOffset[3]);
    // The filter exists because FindBoxRenderer required one. After this the box no longer uses
    // the built-in cube, so FindBoxRenderer would refuse it if asked again.
    static_cast<MeshFilter*>(renderer.GetGameObject().QueryComponentByType(&MeshFilter::s_TypeRecord))->SetMeshID(lightmapCube);
}

bool SceneGIText::WriteProbeSet(const SceneGITextScene& scene, EnlightenSceneMapping& mapping) const
{
    if (scene.probePositions.empty())
        return true;
    GIProbeSetSource probeSet(GuidOf(NamedHash(scene.giFolder, "probe set GUID")), int32_t(scene.probePositions.size()));
    for (size_t probe = 0; probe < scene.probePositions.size(); ++probe)
        probeSet.positions[probe] = ProbeSetPosition { scene.probePositions[probe].x, scene.probePositions[probe].y, scene.probePositions[probe].z, 1.0f };
    // The mapping lists the same hash the files are written under; the light probes take it from
    // GetProbeSetHash as well.
    mapping.m_Probesets.push_back(GetProbeSetHash(scene.giFolder));
    return probeSet.Write(core::string(scene.giFolder.c_str()), GetProbeSetHash(scene.giFolder));
}

bool SceneGIText::Finish(const SceneGITextScene& scene, const std::function<Object*(const std::function<Object*(InstanceID id)>& make)>& produce,
                         EnlightenSceneMapping& mapping, std::string& cause) const
{
    if (scene.giFolder.empty())
        return (cause = "gi: the scene's GI data has no folder"), false;
    // All names are resolved before a mesh is made or a renderer changed, so a wrong name leaves
    // the level and the mapping untouched.
    std::vector<MeshRenderer*> renderers;
    if (!FindRenderers(scene, renderers, cause))
        return false;
    // One cube serves all the surfaces, since they differ only in the scale-offset held by their
    // renderers.
    const Object* lightmapCube = produce([](InstanceID id) { return MakeLightmapCube(id); });
    if (lightmapCube == nullptr)
        return (cause = "gi: cannot make the surfaces' mesh"), false;

    GISystemLayout layout;
    layout.width = layout.height = m_Size;
    // A point of -1 marks a texel without a sample. The cluster array cannot tell, because its
    // filler 0 is also the first surface's index.
    layout.texelPoints.assign(size_t(m_Size) * size_t(m_Size), -1);
    layout.texelClusters.assign(layout.texelPoints.size(), 0);
    layout.chartIds.assign(layout.texelPoints.size(), 0);
    // Drops earlier entries, so that the renderers appended below start at index 0 and agree with
    // the single system and atlas.
    mapping.Clear();
    for (size_t index = 0; index < renderers.size(); ++index)
        MapSurface(scene, int32_t(index), *renderers[index], lightmapCube->GetInstanceID(), layout, mapping);
    EnlightenSystemInformation system;
    system.rendererSize = uint32_t(renderers.size());
    system.inputSystemHash = NamedHash(scene.giFolder, "system GUID");
    system.radiositySystemHash = NamedHash(scene.giFolder, "system");
    mapping.m_Systems.push_back(system);
    mapping.m_SystemAtlases.push_back(EnlightenSystemAtlasInformation { m_Size, NamedHash(scene.giFolder, "atlas"), 0 });
    // Comes after the loop has added the renderers, which the index is built from.
    mapping.BuildRendererIndex();

    // Takes over the layout, which must not be used afterwards. Its GUID has the same bits as the
    // input system hash in the mapping.
    const GISystemSource pieces(GuidOf(system.inputSystemHash), std::move(layout));
    // The probe set is written only if the system's files were.
    if (!WriteGISystemFiles(core::string(scene.giFolder.c_str()), system.radiositySystemHash, pieces.Files()) || !WriteProbeSet(scene, mapping))
        return (cause = "gi: cannot write the GI data into " + scene.giFolder), false;
    return true;
}
