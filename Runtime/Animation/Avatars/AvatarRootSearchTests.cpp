/*
 * Checks the search for an avatar's root against small object trees. PathSkeleton turns a list of
 * paths into the skeleton and name hashes that the search reads, and the fixture builds matching
 * or mismatching rigs of game objects. Find joins the two, with the last argument choosing between
 * matching by path and matching by child name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Avatars/AvatarRootSearch.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"

using anvora::memory::HeapAllocator;

namespace
{
uint32_t Crc(const char* text)
{
    return Crc32End(Crc32Update(Crc32Begin(), text, std::strlen(text)));
}

// A skeleton of the paths given, parents first; node 0 is the root above them.
struct PathSkeleton
{
    PathSkeleton(std::initializer_list<std::pair<const char*, int32_t>> nodes) : allocator(kMemAnimation)
    {
        // One node more than there are paths, since node 0 stands for the root. Parent numbers in
        // the list are therefore node indices: the first path is node 1.
        skeleton = CreateSkeleton(uint32_t(nodes.size() + 1), 0, allocator);
        uint32_t node = 1;
        for (const auto& [path, parent] : nodes)
        {
            skeleton->m_Node[node].m_ParentId = parent;
            skeleton->m_ID[node] = Crc(path);
            // Name ids hash the last path element alone: "Hips/Spine" gives the hash of "Spine".
            const char* slash = std::strrchr(path, '/');
            nameIds.push_back(Crc(slash != nullptr ? slash + 1 : path));
            ++node;
        }
        // The entry for node 0 goes in front, so that nameIds[n] belongs to node n.
        nameIds.insert(nameIds.begin(), 0u);
    }
    ~PathSkeleton() { DestroySkeleton(skeleton, allocator); }

    HeapAllocator allocator;
    Skeleton* skeleton;
    std::vector<uint32_t> nameIds;
};

class AvatarRootSearch : public ::testing::Test
{
protected:
    void SetUp() override { RecordingComponent::EnsureRegistered(); }
    void TearDown() override
    {
        for (GameObject* root : m_Roots)
            DestroyObjectImmediate(root);
    }

    GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        // Only objects without a parent are kept for TearDown; children are left to go with their
        // root.
        if (parent == nullptr)
            m_Roots.push_back(gameObject);
        return gameObject;
    }

    // A rig Hips { Spine { Chest }, LeftLeg } under a model object.
    GameObject* MakeModel(const char* name, GameObject* parent)
    {
        GameObject* model = Make(name, parent);
        GameObject* hips = Make("Hips", model);
        Make("Chest", Make("Spine", hips));
        Make("LeftLeg", hips);
        return model;
    }

    std::vector<GameObject*> m_Roots;
};

Transform* Find(const PathSkeleton& rig, GameObject& start, bool hierarchyMode)
{
    return FindAvatarRoot(*rig.skeleton, rig.nameIds.data(), *start.QueryTransform(), hierarchyMode);
}
}

TEST(PathHash, AppendingContinuesTheCrcOfTheJoinedPath)
{
    const uint32_t hips = PathHashAppend(kEmptyPathHashState, "Hips");
    EXPECT_EQ(Crc("Hips"), ~hips);
    EXPECT_EQ(Crc("Hips/Spine/Chest"), ~PathHashAppend(PathHashAppend(hips, "Spine"), "Chest"));
}

TEST_F(AvatarRootSearch, AnEmptyParentResolvesToTheModelRoot)
{
    // The model has no Tail, yet scores 4 for Hips, Spine, Chest and LeftLeg. Parent scores 0,
    // because its child is named Model and not Hips.
    const PathSkeleton rig({{"Hips", 0}, {"Hips/Spine", 1}, {"Hips/Spine/Chest", 2}, {"Hips/LeftLeg", 1}, {"Hips/Tail", 1}});
    GameObject* parent = Make("Parent");
    GameObject* model = MakeModel("Model", parent);
    EXPECT_EQ(model->QueryTransform(), Find(rig, *parent, true)) << "a missing bone only drops its branch";
}

TEST_F(AvatarRootSearch, TiesGoToTheFirstInPreOrder)
{
    const PathSkeleton rig({{"Hips", 0}, {"Hips/Spine", 1}});
    GameObject* parent = Make("Parent");
    GameObject* first = MakeModel("First", parent);
    MakeModel("Second", parent);
    // By path both models score 2, for Hips and Hips/Spine. By name each scores 1 for its child
    // Hips, and so does Hips itself for its child Spine, but First comes earliest.
    EXPECT_EQ(first->QueryTransform(), Find(rig, *parent, true));
    EXPECT_EQ(first->QueryTransform(), Find(rig, *parent, false));
}

TEST_F(AvatarRootSearch, NoMatchGivesNull)
{
    const PathSkeleton rig({{"Pelvis", 0}, {"Pelvis/Back", 1}});
    GameObject* parent = Make("Parent");
    MakeModel("Model", parent);
    EXPECT_EQ(nullptr, Find(rig, *parent, true));
    EXPECT_EQ(nullptr, Find(rig, *parent, false));
}

TEST_F(AvatarRootSearch, WithoutHierarchyOnlyDirectChildNamesCount)
{
    const PathSkeleton rig({{"Hips", 0}, {"Hips/Spine", 1}, {"Hips/Spine/Chest", 2}});
    GameObject* parent = Make("Parent");
    GameObject* flat = Make("Flat", parent);
    Make("Hips", flat);
    Make("Spine", flat);
    Make("Chest", flat);
    // All three names are direct children, so Flat scores 3. By path it would score only 1, as
    // Spine and Chest do not lie below Hips here.
    EXPECT_EQ(flat->QueryTransform(), Find(rig, *parent, false));
    // Extra now scores 1 for its own child Spine, while Flat stays at 3.
    Make("Spine", Make("Extra", flat));
    EXPECT_EQ(flat->QueryTransform(), Find(rig, *parent, false)) << "grandchildren do not count";
}
