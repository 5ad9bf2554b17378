/*
 * Checks that particles emitted from a skinned mesh start on the surface as its bones and blend
 * shapes pose it. The first test builds a small rig and runs the module's whole cycle: prepare,
 * which takes the mesh data and the skinning snapshot, then emit, then release. The second test
 * skips the rig and calls SkinMeshVertex on a snapshot filled by hand, to cover indices outside
 * its arrays.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Math/VertexTransformKernels.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeMeshSampling.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/SkinnedMeshFixtures.h"
#include "Runtime/Transform/Transform.h"

TEST(ShapeSkinnedSurface, PointsFollowThePosedBones)
{
    InitializeGfxDevice(new DrawRecordingDevice());
    // A two-bone strip: the upper bone at the origin holds x 0 and 0.5, the lower one at x 1
    // holds x 2; the lower bone turns a quarter about z.
    GameObject* rig = MakeGameObject("Rig");
    Transform* upper = MakeGameObject("Upper", rig)->QueryTransform();
    Transform* lower = MakeGameObject("Lower", rig)->QueryTransform();
    lower->SetLocalPosition(Vector3f(1, 0, 0));
    // A turn by 90 degrees about z has sin 45 and cos 45 as its z and w, both 0.7071.
    lower->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(AddComponentByType(*MakeGameObject("Body", rig), &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));
    SkinnedTestMeshSpec spec;
    spec.positions = {{0, 0, 0}, {0.5f, 0, 0}, {2, 0, 0}};
    spec.skin = {OneBone(0), OneBone(0), OneBone(1)};
    // The second bind pose takes a mesh point into the lower bone's space, where the bone sits at
    // the origin: x 2 becomes x 1.
    spec.bindPoses = {Matrix4x4f::identity, TranslationMatrix(-1, 0, 0)};
    spec.normals = true;
    Mesh* mesh = CreateSkinnedTestMesh(spec);
    renderer->SetMesh(mesh);
    const PPtr<Transform> bones[] = {PPtr<Transform>(upper), PPtr<Transform>(lower)};
    renderer->SetBones(bones, 2);

    ShapeModule shape(kMemParticles);
    shape.type = kShapeSkinnedMeshRenderer;
    shape.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>(renderer);
    ParticleSystemMainSettings settings(kMemParticles);
    ParticleSystemState state(kMemParticles);
    ParticleArrays particles(kMemParticles);
    // Emits from the vertices and checks every particle lands on one of the posed corners.
    auto expectCorners = [&](const Vector3f (&corners)[3]) {
        // Preparing again for each call picks up the current pose and blend weights. Emit relies
        // on the data taken here, so it has to run before ReleaseMeshData.
        shape.PrepareForEmission(Matrix4x4f::identity);
        ASSERT_NE(nullptr, shape.m_MeshData);
        ASSERT_NE(nullptr, shape.m_SkinningSnapshot);
        particles.Resize(64);
        // The arrays are shared by both calls, so the old positions, colours and ages are cleared
        // first.
        for (size_t index = 0; index < 64; ++index)
        {
            for (int axis = 0; axis < 3; ++axis)
                particles.position[axis][index] = 0.0f;
            particles.color[index] = 0xFFFFFFFFu;
            particles.agePercent[index] = 0.0f;
        }
        shape.Emit(particles, ShapeEmitArguments{settings, state, {}, Matrix4x4f::identity, 0, false, 64});
        shape.ReleaseMeshData();
        EXPECT_EQ(nullptr, shape.m_SkinningSnapshot);
        size_t onLowerBone = 0;
        for (size_t index = 0; index < 64; ++index)
        {
            const Vector3f p(particles.position[0][index], particles.position[1][index], particles.position[2][index]);
            bool atCorner = false;
            for (const Vector3f& corner : corners)
                atCorner = atCorner || Magnitude(p - corner) < 1e-4f;
            EXPECT_TRUE(atCorner) << index << ": " << p.x << ", " << p.y;
            onLowerBone += Magnitude(p - corners[2]) < 1e-4f;
        }
        // The other two corners look the same posed or unposed, so without a particle on the lower
        // bone's vertex the test would prove nothing.
        EXPECT_GT(onLowerBone, 0u);
    };
    // The far vertex goes from (2, 0, 0) to (1, 0, 0) by the bind pose, to (0, 1, 0) by the turn,
    // and to (1, 1, 0) by the bone's position.
    expectCorners({Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0), Vector3f(1, 1, 0)});

    // A blend shape lifting the far vertex by 2, at half weight, lifts it by 1 before the bone
    // turns it.
    AddTestBlendShape(*mesh, "Lift", {2}, Vector3f(0, 2, 0));
    renderer->SetBlendShapeWeight(0, 50.0f);
    // Now the far vertex is lifted to (2, 1, 0) first, then goes to (1, 1, 0), (-1, 1, 0) and at
    // last (0, 1, 0). Skinning before the blend shape would give (1, 2, 0).
    expectCorners({Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0), Vector3f(0, 1, 0)});

    // The mesh is not an object in the rig's hierarchy, so it is destroyed separately, after the
    // renderer that uses it.
    DestroyObjectImmediate(rig);
    Object::DestroySingleObject(mesh);
    DestroyGfxDevice();
}

TEST(ShapeSkinnedSurface, BonesAndVerticesPastTheSnapshotReadAsTheIdentity)
{
    ShapeSkinningSnapshot snapshot(kMemParticles);
    snapshot.bones.push_back(TranslationMatrix(5, 0, 0));
    // Vertex 0 is split evenly between bone 0 and index 9, which does not exist as the snapshot
    // holds one bone.
    const BoneInfluence2 influences[2] = {{{0.5f, 0.5f}, {0, 9}}, {{1.0f, 0.0f}, {0, 0}}};
    // Has to match the influence type above, which holds two weights and two indices per vertex.
    snapshot.bonesPerVertex = 2;
    snapshot.influences = influences;
    snapshot.vertexCount = 2;
    struct Case { uint32_t vertex; float expectedX; };
    // Vertex 0 gives 0.5 * (1 + 5) + 0.5 * 1 = 3.5, with the absent bone leaving its half in
    // place. Vertex 7 lies past the count of 2 and does not move.
    for (const Case& test : {Case{0, 1.0f + 2.5f}, Case{1, 1.0f + 5.0f}, Case{7, 1.0f}})
    {
        float position[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
        SkinMeshVertex(snapshot, test.vertex, position, normal);
        EXPECT_FLOAT_EQ(test.expectedX, position[0]) << test.vertex;
        // The bone only translates, so the normal must keep its direction.
        EXPECT_FLOAT_EQ(1.0f, normal[2]) << test.vertex;
    }
}
