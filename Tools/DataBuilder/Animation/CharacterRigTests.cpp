#include "Tools/DataBuilder/Animation/CharacterRig.h"

#include <gtest/gtest.h>

#include <set>

#include "Runtime/Graphics/Mesh/MeshSkinningData.h"

namespace
{
BoneWeights4 Weights(std::initializer_list<std::pair<int32_t, float> > pairs)
{
    BoneWeights4 weights {};
    int32_t at = 0;
    for (const auto& [bone, weight] : pairs)
    {
        weights.boneIndex[at] = bone;
        weights.weight[at] = weight;
        ++at;
    }
    return weights;
}

CharacterSkinBox Box(int32_t slot, const BoneWeights4& low, const BoneWeights4& high)
{
    CharacterSkinBox box;
    box.slot = slot;
    box.center = Vector3f(0, 1, 0);
    box.size = Vector3f(0.2f, 0.4f, 0.2f);
    box.low = low;
    box.high = high;
    return box;
}

int32_t Bone(const char* name)
{
    for (int32_t bone = 0; bone < GetCharacterBoneCount(); ++bone)
    {
        if (std::string(GetCharacterSkeleton()[size_t(bone)].name) == name)
            return bone;
    }
    return -1;
}
}

// The skeleton has hands and feet under the root, every parent before its child, and a path per
// bone that no other bone shares.
TEST(CharacterRig, SkeletonNamesEachBoneByAPathOfItsOwn)
{
    const std::vector<CharacterBone>& skeleton = GetCharacterSkeleton();
    ASSERT_GE(skeleton.size(), 8u);
    EXPECT_EQ(skeleton[0].parent, -1);
    std::set<std::string> paths;
    for (int32_t bone = 1; bone < GetCharacterBoneCount(); ++bone)
    {
        EXPECT_GE(skeleton[size_t(bone)].parent, 0);
        EXPECT_LT(skeleton[size_t(bone)].parent, bone);
        paths.insert(GetCharacterBonePath(bone));
    }
    EXPECT_EQ(paths.size(), skeleton.size() - 1);
    EXPECT_EQ(GetCharacterBonePath(Bone("HandL")), "Body/Hips/Chest/ArmUpperL/ArmLowerL/HandL");
    EXPECT_NEAR(GetCharacterBoneRestPosition(Bone("FootR")).y, 0.08f, 1e-5f);
}

// A box end that names a bone outside the skeleton, weighs below 0 or does not add up to one, and
// a box without size, are refused with the cause; the mesh is then not filled.
TEST(CharacterRig, BadBoxesAreRefusedWithTheirCause)
{
    const int32_t bones = GetCharacterBoneCount();
    const std::string beyond = "bone " + std::to_string(bones) + " is beyond the skeleton of " + std::to_string(bones) + " bones (0 to " + std::to_string(bones - 1) + ")";
    struct Case
    {
        CharacterSkinBox box;
        std::string cause;
    };
    CharacterSkinBox flat = Box(0, Weights({ { 0, 1 } }), Weights({ { 0, 1 } }));
    flat.size.y = 0.0f;
    const Case cases[] = {
        { Box(0, Weights({ { bones, 1 } }), Weights({ { 0, 1 } })), beyond },
        { Box(0, Weights({ { 0, 1 } }), Weights({ { 1, 0.5f }, { -1, 0.5f } })), "bone -1 is beyond the skeleton of " + std::to_string(bones) + " bones (0 to " + std::to_string(bones - 1) + ")" },
        { Box(0, Weights({ { 0, 0.5f }, { 1, 0.2f } }), Weights({ { 0, 1 } })), "the weights of the box's low end add up to 0.700000, not 1" },
        { Box(0, Weights({ { 0, 1 } }), Weights({ { 0, 1.5f }, { 1, -0.5f } })), "a weight of the box's high end is below 0" },
        { Box(-1, Weights({ { 0, 1 } }), Weights({ { 0, 1 } })), "a box's material slot is 0 or more" },
        { flat, "a box's size is above 0 on every axis" },
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(CheckCharacterSkinBox(test.box), test.cause);
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
        std::string cause;
        EXPECT_FALSE(FillCharacterMesh(*mesh, { Box(0, Weights({ { 0, 1 } }), Weights({ { 0, 1 } })), test.box }, cause));
        EXPECT_EQ(cause, test.cause);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        Object::DestroySingleObject(mesh);
    }
}

// Each box is 24 vertices whose lower corners take the low weights and upper ones the high
// weights, heaviest first, all four kept; a submesh a slot; a bind pose a bone that brings the
// bone's rest position to the origin.
TEST(CharacterRig, MeshCarriesFourWeightsBindPosesAndASubmeshPerSlot)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
    std::string cause;
    const std::vector<CharacterSkinBox> boxes = { Box(0, Weights({ { 0, 1 } }), Weights({ { 1, 0.1f }, { 2, 0.2f }, { 3, 0.3f }, { 6, 0.4f } })),
        Box(2, Weights({ { 5, 1 } }), Weights({ { 5, 1 } })) };
    ASSERT_TRUE(FillCharacterMesh(*mesh, boxes, cause)) << cause;
    EXPECT_EQ(mesh->GetVertexCount(), 48u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 3);
    EXPECT_EQ(mesh->GetSharedData().bindPose.size(), size_t(GetCharacterBoneCount()));
    EXPECT_EQ(mesh->m_BoneNameHashes.size(), size_t(GetCharacterBoneCount()));
    EXPECT_TRUE(mesh->VerifyBoneIndices(GetCharacterBoneCount()));

    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
    ExtractBoneWeights4(mesh->GetSharedData().vertexData, skin);
    ASSERT_EQ(skin.size(), 48u);
    int32_t fourBoneVertices = 0;
    for (size_t vertex = 0; vertex < 24; ++vertex)
    {
        if (skin[vertex].weight[3] == 0.0f)
            continue;
        ++fourBoneVertices;
        EXPECT_EQ(skin[vertex].boneIndex[0], 6);
        EXPECT_FLOAT_EQ(skin[vertex].weight[0], 0.4f);
        EXPECT_EQ(skin[vertex].boneIndex[3], 1);
    }
    EXPECT_EQ(fourBoneVertices, 12) << "the upper half of the first box";

    const int32_t hand = Bone("HandL");
    const Vector3f rest = GetCharacterBoneRestPosition(hand);
    const Vector3f atBone = MultiplyPoint3(mesh->GetSharedData().bindPose[size_t(hand)], rest);
    EXPECT_NEAR(Magnitude(atBone), 0.0f, 1e-5f);
    Object::DestroySingleObject(mesh);
}
