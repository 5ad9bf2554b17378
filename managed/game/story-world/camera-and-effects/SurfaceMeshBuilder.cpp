/*
 * Generates a flat lattice of triangles and keeps the surface material's derived properties in
 * step with it. A rebuild request makes Tick lay out a hexagonal or rectangular lattice as shared
 * points and indices, which Bake turns into separate corners and spreads over child mesh objects,
 * the chunks. Each baked corner also carries the packed offsets from the other two corners of its
 * triangle in its texture coordinates. Every Tick refreshes the material first, but only when the
 * material has the gate property; without it a request stays waiting.
 */
#include "managed/game/story-world/camera-and-effects/SurfaceMeshBuilder.h"

#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/math/Vector4.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/textures/Texture.h"

using namespace VorelEngine;
using System::Collections::Generic::List;
using Game::Need;

namespace
{
// Equal to the square root of 3 divided by 2. The hexagonal lattice uses it between rows, the
// rectangular one as its step along both axes.
constexpr float kRowStep = 0.8660254f;   // the height of a unit triangle
constexpr HideFlags kGeneratedHideFlags = static_cast<HideFlags>(61);

template<class T>
List<T>* NewList(int32_t capacity)
{
    auto* list = OrvaneNew<List<T>>();
    list->ctorCapacity(capacity);
    return list;
}

// Existence is tested first, so a builder without a material simply does nothing.
bool HasGate(Material* surface)
{
    return Game::Alive(surface) && surface->HasProperty(GameText(TextSurfacePropGate));
}

// A slice of the baked lists as lists of their own; the whole lists when the slice is all of them.
template<class T>
List<T>* Slice(List<T>* all, int32_t start, int32_t count)
{
    // With a single chunk the caller gets the baked list itself and not a copy, so the result must
    // not be modified.
    if (start == 0 && count == all->get_Count())
        return all;
    List<T>* part = NewList<T>(count);
    for (int32_t index = 0; index < count; ++index)
        part->Add(all->get_Item(start + index));
    return part;
}
}

// In the pending fields -1 means that no override is waiting. EventHandler2 compares with exactly
// this value and restores it after use.
void SurfaceMeshBuilder::ctor()
{
    sizeX = 30;
    sizeZ = 30;
    scale = 1.0f;
    pendingScale = -1.0f;
    pendingSize = -1;
}

void SurfaceMeshBuilder::SetUp()
{
    // The gate is a float used as a switch: above 0.1 the surface asks for the camera's depth
    // texture. Tick repeats the test, so a later change is noticed too.
    if (HasGate(material) && material->GetFloat(GameText(TextSurfacePropGate)) > 0.1f)
        EnableDepthTexture();
}

void SurfaceMeshBuilder::EnableDepthTexture()
{
    // The main camera is looked up only when none is set or the one in use is gone, and is then
    // kept. Need raises if there is no main camera either.
    if (!Game::Alive(depthCamera))
        depthCamera = Camera::get_main();
    Camera* camera = Need(depthCamera);
    // Adds the depth bit to the current mode, so modes requested elsewhere stay on.
    camera->set_depthTextureMode(static_cast<DepthTextureMode>(camera->get_depthTextureMode() | DepthTextureMode_Depth));
}

// Applies waiting overrides and rebuilds within the same call instead of at the next frame. One
// pending size sets both sides, so 10 gives sizeX 10 and sizeZ 10.
void SurfaceMeshBuilder::EventHandler2()
{
    float factor = scale;
    if (pendingScale != -1.0f || pendingSize != -1)
    {
        // Both overrides are taken together, a -1 among them included.
        sizeX = pendingSize;
        sizeZ = pendingSize;
        scale = pendingScale;
        pendingScale = -1.0f;
        pendingSize = -1;
        factor = scale;
    }
    // Tick would skip this for a material without the gate property, so calling it here also
    // reaches one that has only the scale property.
    ApplyMaterial(material, factor);
    rebuildRequested = true;
    Tick();
}

void SurfaceMeshBuilder::Tick()
{
    if (!HasGate(material))
        return;
    if (material->GetFloat(GameText(TextSurfacePropGate)) > 0.1f)
        EnableDepthTexture();
    ApplyMaterial(material, scale);
    if (!rebuildRequested)
        return;
    // Cleared before building, so a build that raises is not tried again every frame.
    rebuildRequested = false;
    if (layout != 0)
        BuildRectLattice();
    else
        BuildHexLattice();
}

// Safe to repeat every frame without drift: each result is computed from a base property that is
// left unchanged, so the factor does not accumulate.
void SurfaceMeshBuilder::ApplyMaterial(Material* surface, float factor)
{
    if (!Game::Alive(surface) || !surface->HasProperty(GameText(TextSurfacePropScale)))
        return;
    surface->SetFloat(GameText(TextSurfacePropScale), factor);
    const GameLiteral bases[] = { TextSurfacePropBaseA, TextSurfacePropBaseB, TextSurfacePropBaseC, TextSurfacePropBaseD };
    const GameLiteral scaled[] = { TextSurfacePropScaledA, TextSurfacePropScaledB, TextSurfacePropScaledC, TextSurfacePropScaledD };
    // Entry k of one array pairs with entry k of the other; a base of 3 with factor 2 writes 6.
    for (int32_t index = 0; index < 4; ++index)
        surface->SetFloat(GameText(scaled[index]), surface->GetFloat(GameText(bases[index])) * factor);
    Texture* texture = surface->GetTexture(GameText(TextSurfacePropTexture));
    if (Game::Alive(texture))
        surface->SetFloat(GameText(TextSurfacePropTextureSize), static_cast<float>(texture->get_height()) * factor);
    const float length = surface->GetFloat(GameText(TextSurfacePropAmountA)) * surface->GetFloat(GameText(TextSurfacePropAmountB));
    // Converts degrees to radians.
    const float angle = surface->GetFloat(GameText(TextSurfacePropAngle)) * 0.017453292f;
    const float cosine = Mathf::Cos(angle);
    const float sine = Mathf::Sin(angle);
    // The first two components are the plain direction, the last two the same direction times the
    // length. An angle of 90 with amounts 2 and 3 gives about (0, 1, 0, 6).
    surface->SetVector(GameText(TextSurfacePropDirection), Vector4 { cosine, sine, length * cosine, length * sine });
}

// An object below the builder with a mesh filter counts as a chunk whoever made it, so nothing
// else with a mesh should be placed there.
void SurfaceMeshBuilder::ClearChunks()
{
    // Chunks are the mesh filters below the builder; one on the builder's own object is not a
    // chunk, and destroying it would take the builder with it.
    GameObject* own = get_gameObject();
    OrvaneArrayOf<MeshFilter*>* filters = GetComponentsInChildren<MeshFilter>();
    const bool playing = Application::get_isPlaying();
    for (int64_t index = 0; index < filters->Length(); ++index)
    {
        GameObject* chunk = filters->Elements()[index]->get_gameObject();
        if (Object::op_Equality(chunk, own))
            continue;
        // Deferred destruction belongs to play mode; outside it the chunks have to go immediately.
        if (playing)
            Object::Destroy(chunk);
        else
            Object::DestroyImmediate(chunk);
    }
}

// Moves the point within a circle of radius jitter * spacing / 2, so jitter 1 at spacing 1 shifts
// it by up to 0.5. This happens to the shared point before triangles are made, so neighbouring
// triangles move together and no gaps open.
void SurfaceMeshBuilder::AddVertex(List<Vector3>* points, Vector3 point, float spacing)
{
    if (jitter > 0.0f)
    {
        const Vector2 offset = Random::get_insideUnitCircle() * jitter * spacing / 2.0f;
        point.x += offset.x;
        point.z += offset.y;
    }
    points->Add(point);
}

// Rows run along z at x = j * kRowStep, each shifted by half a unit per j, which yields triangles
// with sides of 1. For sizeX and sizeZ of 1 the rows hold 2, 3 and 2 points, a hexagon of 7 points
// and 6 triangles.
void SurfaceMeshBuilder::BuildHexLattice()
{
    const int32_t n = sizeX;
    const int32_t m = sizeZ;
    // Returns before Bake, so existing chunks stay as they are.
    if (n < 0)
        return;
    List<Vector3>* points = NewList<Vector3>(0);
    List<int32_t>* triangles = NewList<int32_t>(0);
    // Points in row j: the middle row is the longest and each step away loses one. The points and
    // the triangles both rely on this count, so they must keep using the same formula. The lower
    // bound of 0 matters only for a negative sizeZ.
    auto rowCount = [&](int32_t j) { return Mathf::Max(0, n + m + 1 - Mathf::Abs(j)); };
    for (int32_t j = -n; j <= n; ++j)
    {
        const int32_t count = rowCount(j);
        const int32_t first = -(n + m) / 2 + (j < 0 ? Mathf::Abs(j) : 0);
        const float x = static_cast<float>(j) * kRowStep;
        for (int32_t k = first; k < first + count; ++k)
            AddVertex(points, Vector3 { x, 0.0f, static_cast<float>(j) * kRowStep * 0.57735026f + static_cast<float>(k) }, 1.0f);
    }
    int32_t rowStart = 0;
    for (int32_t j = -n; j <= n; ++j)
    {
        const int32_t count = rowCount(j);
        for (int32_t v = rowStart; v < rowStart + count - 1; ++v)
        {
            if (j < n)
            {
                // Finds the point of the next row that lies between v and v + 1. While j is
                // negative the next row is longer and starts half a unit earlier, hence the extra
                // 1: in the 2, 3, 2 example v = 0 gives w = 3.
                const int32_t w = j < 0 ? v + count + 1 : v + count;
                for (int32_t corner : { v, v + 1, w })
                    triangles->Add(corner);
            }
            if (j > -n)
            {
                const int32_t below = rowCount(j - 1);
                const int32_t u = j > 0 ? v - below + 1 : v - below;
                // The edge is taken in reverse because this triangle lies on its other side; both
                // kinds then face the same way.
                for (int32_t corner : { v + 1, v, u })
                    triangles->Add(corner);
            }
        }
        rowStart += count;
    }
    Bake(points, triangles, 0.0f);
}

// Covers 2 * sizeX by 2 * sizeZ steps centred on the builder. Even rows have 2w + 1 points and odd
// rows 2w + 2, so sizes of 1 give rows of 3, 4 and 3 points and 10 triangles.
void SurfaceMeshBuilder::BuildRectLattice()
{
    const int32_t w = sizeX;
    const int32_t h = sizeZ;
    List<Vector3>* points = NewList<Vector3>(0);
    List<int32_t>* triangles = NewList<int32_t>(0);
    const float left = static_cast<float>(-w) * kRowStep;
    for (int32_t r = 0; r <= 2 * h; ++r)
    {
        const float z = static_cast<float>(-h) * kRowStep + static_cast<float>(r) * kRowStep;
        if (r % 2 == 0)
        {
            for (int32_t t = 0; t <= 2 * w; ++t)
                AddVertex(points, Vector3 { left + static_cast<float>(t) * kRowStep, 0.0f, z }, kRowStep);
            continue;
        }
        // Half steps at both ends: the odd rows begin and end with the even ones.
        AddVertex(points, Vector3 { left, 0.0f, z }, kRowStep);
        for (int32_t t = 1; t <= 2 * w; ++t)
            AddVertex(points, Vector3 { left + (static_cast<float>(t) - 0.5f) * kRowStep, 0.0f, z }, kRowStep);
        AddVertex(points, Vector3 { left + static_cast<float>(2 * w) * kRowStep, 0.0f, z }, kRowStep);
    }
    auto add = [&](int32_t a, int32_t b, int32_t c) {
        triangles->Add(a);
        triangles->Add(b);
        triangles->Add(c);
    };
    int32_t rowStart = 0;
    for (int32_t r = 0; r < 2 * h; ++r)
    {
        const bool even = r % 2 == 0;
        const int32_t next = rowStart + (even ? 2 * w + 1 : 2 * w + 2);
        for (int32_t t = 0; t < 2 * w; ++t)
        {
            const int32_t a = rowStart + t;
            if (even)
            {
                // Two triangles for each step, split differently in even and odd rows because the
                // half-step shift changes sides. With w = 1 the first even step gives (0, 4, 1)
                // and (0, 3, 4).
                add(a, next + t + 1, a + 1);
                add(a, next + t, next + t + 1);
            }
            else
            {
                add(a, next + t, a + 1);
                add(next + t, next + t + 1, a + 1);
            }
        }
        // The steps above leave one triangle open at the right edge. In an even row this index is
        // the last point, in an odd row the last but one.
        const int32_t last = rowStart + 2 * w;
        if (even)
            add(last, next + 2 * w, next + 2 * w + 1);
        else
            add(last, next + 2 * w, last + 1);
        rowStart = next;
    }
    Bake(points, triangles, 0.0f);
}

// Packs two offsets into one float, x in the whole part and z in the fraction. An offset of (1,
// -0.5) becomes 60000 and 45000, so about 60000.45. dz has to stay from -5 to below 5, or it would
// spill into the whole part; unjittered edges are at most about 1 long.
float SurfaceMeshBuilder::PackOffset(float dx, float dz)
{
    const float x = Mathf::Round((dx + 5.0f) * 10000.0f);
    const float z = Mathf::Round((dz + 5.0f) * 10000.0f);
    return x + z / 100000.0f;
}

void SurfaceMeshBuilder::Bake(List<Vector3>* points, List<int32_t>* triangles, float rotation)
{
    // Drops an incomplete triangle at the end: 8 indices count as 6.
    const int32_t total = Need(triangles)->get_Count() / 3 * 3;
    List<Vector3>* vertices = NewList<Vector3>(total);
    List<int32_t>* indices = NewList<int32_t>(total);
    List<Vector2>* offsets = NewList<Vector2>(total);
    for (int32_t t = 0; t < total; t += 3)
    {
        const Vector3 corners[3] = { Need(points)->get_Item(triangles->get_Item(t)), points->get_Item(triangles->get_Item(t + 1)),
            points->get_Item(triangles->get_Item(t + 2)) };
        for (int32_t i = 0; i < 3; ++i)
        {
            // Measured from the other corner to this one, so subtracting it from this corner gives
            // the other one back. Corners cannot be shared between triangles, since each holds the
            // offsets of its own triangle.
            const Vector3 toNext = corners[i] - corners[(i + 1) % 3];
            const Vector3 toOther = corners[i] - corners[(i + 2) % 3];
            vertices->Add(corners[i]);
            // Indices restart at 0 in each chunk. kChunkVertices has to be a multiple of 3,
            // otherwise a triangle would be split between two chunks.
            indices->Add((t + i) % kChunkVertices);
            offsets->Add(Vector2 { PackOffset(toNext.x, toNext.z), PackOffset(toOther.x, toOther.z) });
        }
    }
    // Has to come before the new chunks are made, because it collects whatever mesh filters lie
    // below the builder at that moment.
    ClearChunks();
    OrvaneString* chunkName = GameText(ObjectSurfaceChunk);
    Transform* own = get_transform();
    // Rounds up, so three corners beyond a full chunk make a second one. With no triangles the old
    // chunks are gone and no new ones appear.
    const int32_t chunks = (total + kChunkVertices - 1) / kChunkVertices;
    for (int32_t chunkIndex = 0; chunkIndex < chunks; ++chunkIndex)
    {
        auto* chunk = OrvaneNew<GameObject>();
        chunk->ctor(chunkName);
        chunk->set_layer(get_gameObject()->get_layer());
        Transform* placed = chunk->get_transform();
        placed->set_parent(own);
        // Set after parenting, so these values are relative to the builder and the chunk lies
        // exactly on it.
        placed->set_localPosition(Vector3::get_zero());
        placed->set_localRotation(Quaternion::Euler(0.0f, rotation, 0.0f));
        placed->set_localScale(Vector3::get_one());
        MeshFilter* filter = Need(chunk->AddComponent<MeshFilter>());
        MeshRenderer* renderer = Need(chunk->AddComponent<MeshRenderer>());
        renderer->set_material(material);
        renderer->set_receiveShadows(false);
        renderer->set_shadowCastingMode(Rendering::ShadowCastingMode_Off);
        auto* mesh = OrvaneNew<Mesh>();
        mesh->ctor();
        mesh->set_name(chunkName);
        const int32_t start = chunkIndex * kChunkVertices;
        const int32_t count = Mathf::Min(kChunkVertices, total - start);
        // The vertices go in first, as the triangles refer to them by index.
        mesh->SetVertices(Slice(vertices, start, count));
        mesh->SetTriangles(Slice(indices, start, count), 0);
        mesh->SetUVs(0, Slice(offsets, start, count));
        mesh->set_hideFlags(kGeneratedHideFlags);
        filter->set_mesh(mesh);
        chunk->set_hideFlags(kGeneratedHideFlags);
    }
}

// ApplyMaterial and PackOffset are bound as static because they use no builder state; AddVertex is
// an instance method since it reads jitter.
ORVANE_CLASS(SurfaceMeshBuilder, "", "SurfaceMeshBuilder", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(material, kOrvaneFieldPublic);
    ORVANE_FIELD(depthCamera, kOrvaneFieldPublic);
    ORVANE_FIELD(sizeX, kOrvaneFieldPublic);
    ORVANE_FIELD(sizeZ, kOrvaneFieldPublic);
    ORVANE_FIELD(scale, kOrvaneFieldPublic);
    ORVANE_FIELD(jitter, kOrvaneFieldPublic);
    ORVANE_FIELD(layout, kOrvaneFieldPublic);
    ORVANE_FIELD(rebuildRequested, kOrvaneFieldPublic);
    ORVANE_FIELD(pendingScale, kOrvaneFieldPublic);
    ORVANE_FIELD(pendingSize, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &SurfaceMeshBuilder::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &SurfaceMeshBuilder::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &SurfaceMeshBuilder::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler1", &SurfaceMeshBuilder::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler2", &SurfaceMeshBuilder::EventHandler2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EnableDepthTexture", &SurfaceMeshBuilder::EnableDepthTexture, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyMaterial", &SurfaceMeshBuilder::ApplyMaterial, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ClearChunks", &SurfaceMeshBuilder::ClearChunks, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BuildHexLattice", &SurfaceMeshBuilder::BuildHexLattice, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BuildRectLattice", &SurfaceMeshBuilder::BuildRectLattice, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddVertex", &SurfaceMeshBuilder::AddVertex, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Bake", &SurfaceMeshBuilder::Bake, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PackOffset", &SurfaceMeshBuilder::PackOffset, kOrvaneStatic, kOrvaneNotVirtual);
}
