#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/Parameters/MultiModeParameter.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class Mesh;
class MeshRenderer;
class Object;
class UserListNode;
class SharedMeshData;
class ParticleArrays;
class SkinnedMeshRenderer;
class Sprite;
class SpriteRenderer;
class Texture2D;
struct ParticleSystemMainSettings;
struct ParticleSystemState;

// What new particles start on ("type"). The odd values below 12 are old shell forms that loading
// folds into their solid forms; met at emission they leave the particles as set.
enum ShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeHemisphere = 2,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeVolume = 8,
    kShapeCircle = 10,
    kShapeEdge = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeBoxShell = 15,
    kShapeBoxEdge = 16,
    kShapeDonut = 17,
    kShapeRectangle = 18,
    kShapeSprite = 19,
    kShapeSpriteRenderer = 20,
};

// Where on a mesh surface particles start ("placementMode").
enum MeshPlacementMode : int32_t
{
    kMeshPlacementVertex = 0,
    kMeshPlacementEdge = 1,
    kMeshPlacementTriangle = 2,
};

// When in the step each particle of an emission call was born: particle k of the call lies a
// fraction clamp(stepFraction * (firstIndex + k), 0, 1) of the step before its end.
struct ShapeEmissionTiming
{
    float stepFraction = 0.0f;
    float firstIndex = 0.0f;
};

// One emission call's arguments beyond the particles themselves.
struct ShapeEmitArguments
{
    const ParticleSystemMainSettings& settings;
    const ParticleSystemState& state;
    ShapeEmissionTiming timing;
    const Matrix4x4f& emitterMatrix;  // rotation and scale into simulation space (first three columns)
    size_t first = 0;                 // first new particle
    bool wantsRotationAxis = false;
    size_t emissionCount = 0;         // particles in this emission, spread by the burst-spread mode
};

// One triangle or segment of a mesh surface; a segment repeats its second vertex.
struct ShapePrimitive
{
    float weight;  // area, or length
    uint32_t index[3];
    uint32_t slot;  // the primitive's submesh among those used: its material colour
};

// A starting point of the weighted search: the summed weight before a primitive.
struct ShapePrimitiveLookupEntry
{
    float cumulative;
    uint32_t primitive;
};

// The pose of a skinned mesh renderer source for one step: the blend shapes' offsets of every
// vertex at the renderer's weights, each bone's matrix from the bind pose into the simulation
// space, and the mesh's per-vertex influences (1, 2 or 4 bones).
struct ShapeSkinningSnapshot
{
    explicit ShapeSkinningSnapshot(MemLabelId label) : blendOffsets(label), bones(label) {}
    dynamic_array<float> blendOffsets;  // position and normal offsets, six floats per vertex; empty without active shapes
    dynamic_array<Matrix4x4f> bones;    // empty without bones
    int32_t bonesPerVertex = 0;
    const void* influences = nullptr;  // int32 bone, BoneInfluence2 or BoneInfluence4 per vertex
    uint32_t vertexCount = 0;
};

// A 3x3 rotation-and-scale matrix by columns, with a translation.
struct ShapeMatrix
{
    Vector3f column[3];
    Vector3f translation;
};

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label);
    ~ShapeModule() override;
    void ResetDefaults();

    // Stored form, version 5: the settings in order with their clamps; a converting read also
    // upgrades older versions (scales of mesh and box shapes, old shell types, plain radius and
    // arc values, the random direction switch).
    static const char* GetTypeString() { return "ShapeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // After loading: the surface source found again, then the restart below.
    void AwakeFromLoad(const ParticleSystemMainSettings& settings);
    // Restart: the generator from "randomSeed", the walks from 0.
    void ResetSeed(const ParticleSystemMainSettings& settings);
    // The regular step's walk of "radius" (world units) and "arc" (turns) by their speed curves at
    // the cycle's normalised time; the walks are never wrapped here.
    void UpdateSpeedAccumulators(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, float deltaTime);
    // The box new particles can reach: the shape's own box in the shape transform, scaled by
    // `shapeScale`, grown by the direction box over `travel` (smallest and largest start speed
    // times lifetime; made absolute when directions are randomised).
    void CalculateEmissionBounds(MinMaxAABB& box, const Vector3f& shapeScale, float travel[2]) const;
    // Limits "m_MeshMaterialIndex" to the cached mesh's submeshes.
    void CheckConsistency();

    // Main thread, before the update job: takes what the shape reads of other objects.
    void PrepareForEmission(const Matrix4x4f& worldToSimulation);
    // Copies the pixels of "m_Texture" when it is another texture than the cached one.
    void RefreshTexturePixels();
    // Places particles [first, count): adds the shape offset to `position`, overwrites `velocity`
    // with the unit start direction; may mark a particle dead by its age.
    void Emit(ParticleArrays& particles, const ShapeEmitArguments& arguments);
    // After the update: lets go of the mesh data taken for emission.
    void ReleaseMeshData();
    // Finds the mesh of a surface type, forgets one that cannot be read while the game runs,
    // limits the material index, and rebuilds the surface table.
    void ResolveSurfaceSource();
    // The primitives of the used submeshes of the cached mesh, largest first, their total and
    // the lookup into their summed weights; empty (source forgotten) for data it cannot walk.
    void BuildSurfaceTable();
    // With mesh colours on: the "_Color" (else "_TintColor") of the renderer's material of each
    // used submesh; white without one.
    void BuildMaterialColors();
    // The mesh changed its data: the table is rebuilt at once. The caller has completed the
    // update job that reads the table.
    void OnMeshModified() { BuildSurfaceTable(); }
    void OnMeshDeleted() { m_CachedMesh = nullptr; }
    // The object told of the cached mesh's changes and deletion (the owning system); without one
    // the module is linked to no mesh. Main thread.
    void SetMeshUser(Object* owner);
    // Unlinks from the cached mesh's users; called before the owner goes.
    void RemoveMeshUser();

    // Rotation of "m_Rotation" (x first, then y, then z) as (x, y, z, w).
    static void ShapeRotation(const Vector3f& eulerDegrees, float quaternion[4]);
    // "m_Rotation" scaled per column by "m_Scale" times `shapeScale`, translated by "m_Position".
    ShapeMatrix BuildShapeMatrix(const Vector3f& shapeScale) const;

    // Settings, in stored order of meaning.
    int32_t type = kShapeCone;
    MultiModeParameter radius;
    float angle = 25.0f;
    float length = 5.0f;
    float radiusThickness = 1.0f;
    float donutRadius = 0.2f;
    Vector3f boxThickness = Vector3f::zero;
    MultiModeParameter arc;
    Vector3f m_Position = Vector3f::zero;
    Vector3f m_Rotation = Vector3f::zero;
    Vector3f m_Scale = Vector3f::one;
    int32_t placementMode = kMeshPlacementVertex;
    int32_t m_MeshMaterialIndex = 0;
    float m_MeshNormalOffset = 0.0f;
    bool m_UseMeshMaterialIndex = false;
    bool m_UseMeshColors = true;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    PPtr<Sprite> m_Sprite;
    PPtr<SpriteRenderer> m_SpriteRenderer;
    PPtr<Texture2D> m_Texture;
    int32_t m_TextureClipChannel = 3;
    float m_TextureClipThreshold = 0.0f;
    bool m_TextureColorAffectsParticles = true;
    bool m_TextureAlphaAffectsParticles = true;
    bool m_TextureBilinearFiltering = false;
    int32_t m_TextureUVChannel = 0;
    float randomDirectionAmount = 0.0f;
    float sphericalDirectionAmount = 0.0f;
    float randomPositionAmount = 0.0f;
    bool alignToDirection = false;

    // Run-time state.
    float m_SurfaceTotal = 0.0f;
    int32_t m_PrimitiveVertexCount = 3;
    Mesh* m_CachedMesh = nullptr;
    Sprite* m_CachedSprite = nullptr;
    Texture2D* m_CachedTexture = nullptr;
    AABB m_CachedBounds = AABB(Vector3f::zero, Vector3f::zero);
    int32_t m_BuiltMaterialIndex = 0;
    bool m_BuiltUseMaterialIndex = false;
    bool m_BuiltUseMeshColors = false;
    SharedMeshData* m_MeshData = nullptr;  // counted, from the preparation to the release of a step
    ShapeSkinningSnapshot* m_SkinningSnapshot = nullptr;  // with m_MeshData, for a skinned source
    UserListNode* m_MeshUserNode = nullptr;  // membership in the cached mesh's user list
    dynamic_array<ShapePrimitive> m_Primitives;
    dynamic_array<ShapePrimitiveLookupEntry> m_PrimitiveLookup;  // at most 50
    dynamic_array<uint32_t> m_MaterialColors;  // packed, one per used submesh
    dynamic_array<uint32_t> m_TexturePixels;  // packed r, g, b, a, row by row
    Rand4 m_Random;
    float m_RadiusPosition = 0.0f;
    float m_PreviousRadiusPosition = 0.0f;
    float m_ArcPosition = 0.0f;  // turns
    float m_PreviousArcPosition = 0.0f;
};
