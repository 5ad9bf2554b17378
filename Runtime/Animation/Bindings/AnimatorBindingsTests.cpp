/*
 * Checks how an animator's bindings reach scene objects and how values are written back through
 * them. The AnimatorBindingsTest cases build a small hierarchy, skeleton and binding set by hand,
 * bind them, put numbers straight into the bound value arrays, call a writer and compare the
 * transforms or component fields. They also destroy bound objects midway, since the records
 * pointing at them must be cleared at once. The AnimatorSceneTest cases at the end run a compiled
 * controller through a playing animator instead: what is to be bound is set up first, then
 * EnsureBound, then frames or single steps.
 */
#include "Runtime/Animation/Bindings/AnimatorBindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimatorEvaluationRecords.h"
#include "Runtime/Animation/AnimatorSceneTestFixture.h"
#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/LiveBlockAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
// A component whose fields curves animate; counts the notifications of animation writes.
class AnimatedProps : public Component
{
    DECLARE_OBJECT_CLASS(AnimatedProps, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AnimatedProps(MemLabelId label) : Component(label) {}
    void AwakeFromLoad(int32_t mode) override
    {
        // Other modes are ignored, so an awake for another reason, such as creation, does not
        // disturb the counts the tests compare.
        if (mode == 16)
            ++animationAwakes;
    }

    // Ten fields on one object let a test change ten neighbouring records and still expect a
    // single notification.
    float m_Values[10] = {};
    bool m_Flag = false;
    int32_t m_Count = 0;
    int animationAwakes = 0;
};

// The names given here are the attribute names the tests' bindings use: a binding of "m_V3"
// reaches m_Values[3]. A renamed field needs the same change in the binding lists and curves
// below.
template<class TransferFunction>
void AnimatedProps::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    static const char* const kNames[10] = {"m_V0", "m_V1", "m_V2", "m_V3", "m_V4", "m_V5", "m_V6", "m_V7", "m_V8", "m_V9"};
    for (int i = 0; i < 10; ++i)
        transfer.Transfer(m_Values[i], kNames[i]);
    transfer.Transfer(m_Flag, "m_Flag");
    // The bool takes a single byte, so the stream is padded before the four-byte m_Count that
    // follows.
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatedProps)
TypeRecord AnimatedProps::s_TypeRecord {};

// A constant at namespace scope, so the lambda is handed over during static initialisation, before
// any test body runs. The type needs a factory because the tests create the component from its
// type record through AddComponentUnchecked.
const TestTypesAtStartUp s_AnimatedPropsType([] {
    RegisterTestType(&AnimatedProps::s_TypeRecord, "AnimatedProps", 990971, &Component::s_TypeRecord,
        [](MemLabelId label, ObjectCreationMode) -> Object* { return NewObjectWithLabel<AnimatedProps>(label, label); }, sizeof(AnimatedProps));
});

// The CRC-32 of a whole path in one go. It must agree with the running state that
// CollectTransformPaths carries from parent to child, or hand-made skeletons and binding sets
// would match no transform.
uint32_t Hash(const char* text)
{
    return Crc32End(Crc32Update(Crc32Begin(), text, std::strlen(text)));
}

// The game object must have a Transform, as the query result is dereferenced directly; SetUp and
// Add create theirs with one.
Transform& TransformOf(GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.QueryComponentByType(&Transform::s_TypeRecord));
}

// Holds what a test builds, so that a case ending early on a failed assertion still has it
// released in TearDown. A test that destroys a member itself must null or replace the pointer.
class AnimatorBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asked before the create call, which would hide the answer. A registry that was there
        // already stays for whoever made it.
        m_OwnsRegistry = GetAnimationBindingRegistry() == nullptr;
        CreateAnimationBindingRegistry();
        m_Root = CreateGameObject("Root", "Transform", nullptr);
    }

    void TearDown() override
    {
        // Dependents go first: the bound set keeps a pointer to the binding set's layout, and the
        // avatar was made from the pose and skeletons released after it.
        DestroyBoundBindingSet(m_Bound, m_Allocator);
        DestroySkeletonBinding(m_SkeletonBinding, m_Allocator);
        DestroyControllerBindingSet(m_Set, m_Allocator);
        DestroyAvatarConstant(m_Avatar, m_Allocator);
        DestroySkeletonPose(m_AvatarPose, m_Allocator);
        DestroySkeleton(m_HumanSkeleton, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
        DestroyObjectImmediate(m_Root);
        if (m_OwnsRegistry)
            DestroyAnimationBindingRegistry();
        // Counts blocks from m_Allocator still in use, so a block a test makes outside the
        // fixture's members has to be released by that test.
        EXPECT_EQ(0u, m_Allocator.Live());
    }

    // A game object under parent (the root when null).
    Transform& Add(const char* name, Transform* parent = nullptr)
    {
        GameObject* child = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = TransformOf(*child);
        // With false the child keeps its local values under the new parent instead of its world
        // placement.
        transform.SetParent(parent != nullptr ? parent : &TransformOf(*m_Root), false);
        return transform;
    }

    // A skeleton of the given paths, each node's parent given by index.
    Skeleton* MakeSkeleton(std::initializer_list<std::pair<const char*, int32_t> > nodes)
    {
        // Node indices follow the list order. In {"", -1}, {"A", 0}, {"A/Hips", 1} the hips become
        // node 2 with parent node 1, and the ID is the hash of the full path, not of the last
        // name.
        Skeleton* skeleton = CreateSkeleton(uint32_t(nodes.size()), 0, m_Allocator);
        uint32_t node = 0;
        for (const auto& [path, parent] : nodes)
        {
            // The root's path hash is 0 by definition, so an empty path is stored as 0 without
            // hashing.
            skeleton->m_ID[node] = path[0] != '\0' ? Hash(path) : 0;
            skeleton->m_Node[node].m_ParentId = parent;
            ++node;
        }
        return skeleton;
    }

    // Names one property of an AnimatedProps component; MakeSet takes its int bindings in this
    // form too.
    struct FloatBinding
    {
        const char* path;
        const char* attribute;
    };

    // A binding set of transform bindings (path, channel), the first varyingCount of them varying,
    // the rest constant with the given values, and float bindings on AnimatedProps.
    void MakeSet(std::initializer_list<std::pair<const char*, uint32_t> > transforms, int32_t varyingCount, std::initializer_list<float> constants,
        std::initializer_list<FloatBinding> floats = {}, std::initializer_list<FloatBinding> ints = {})
    {
        // Overwrites m_Set without releasing it, so a test that calls MakeSet again destroys the
        // previous set first.
        m_Set = NewRuntimeRecord<ControllerBindingSet>(m_Allocator, 8);
        m_Set->table = CreateClipBindingTable(0, m_Allocator);
        m_Set->transformBindings = NewRuntimeArray(m_Allocator, uint32_t(transforms.size()), 4, TransformBindingRecord { 0, 0 });
        m_Set->varyingTransformCount = varyingCount;
        // A flat run of floats for the constant bindings in order, without padding: a constant
        // position takes three of them.
        m_Set->defaultValues = NewRuntimeArray(m_Allocator, uint32_t(constants.size()), 4, 0.0f);
        std::copy(constants.begin(), constants.end(), m_Set->defaultValues);
        m_Set->defaultValueCount = constants.size();
        // The count is passed by reference and serves as the write position too, so it ends at the
        // list's length.
        auto generic = [&](std::initializer_list<FloatBinding> list, uint64_t& count) {
            GenericBinding* bindings = NewRuntimeArray(m_Allocator, uint32_t(list.size()), 8, GenericBinding());
            for (const FloatBinding& binding : list)
                CreateGenericBinding(core::string(binding.path), &AnimatedProps::s_TypeRecord, 0, core::string(binding.attribute), false, bindings[count++]);
            return bindings;
        };
        m_Set->floatBindings = generic(floats, m_Set->floatBindingCount);
        m_Set->intBindings = generic(ints, m_Set->intBindingCount);
        const uint32_t total = uint32_t(floats.size() + ints.size() + transforms.size());
        ValueArrayConstant* layout = CreateValueArrayConstant(kLastType, total, m_Allocator);
        m_Set->table->values = layout;
        // The layout lists floats, then ints, then transforms. The last field of an entry is its
        // slot within the array of its own type, so ints start again at 0 after the floats.
        uint32_t at = 0;
        for (uint32_t k = 0; k < floats.size(); ++k)
            layout->m_ValueArray[at++] = ValueConstant { 0, kFloatType, k };
        for (uint32_t k = 0; k < ints.size(); ++k)
            layout->m_ValueArray[at++] = ValueConstant { 0, kIntType, k };
        // One running slot per value type, indexed by the type constant, which must therefore stay
        // below 9. Positions at A, root and B followed by a scale at A get position slots 0, 1 and
        // 2 and scale slot 0.
        uint32_t slots[9] = {};
        for (const auto& [path, channel] : transforms)
        {
            m_Set->transformBindings[m_Set->transformBindingCount++] = TransformBindingRecord { Hash(path), channel };
            // Channels 2 and 4, rotation and Euler rotation, both end up as quaternion values.
            const uint32_t type = channel == 1 ? kPositionType : channel == 3 ? kScaleType : kQuaternionType;
            layout->m_ValueArray[at++] = ValueConstant { Hash(path), type, slots[type]++ };
        }
    }

    LiveBlockAllocator m_Allocator;
    bool m_OwnsRegistry = false;
    GameObject* m_Root = nullptr;
    ControllerBindingSet* m_Set = nullptr;
    BoundBindingSet* m_Bound = nullptr;
    AnimatorSkeletonBinding* m_SkeletonBinding = nullptr;
    Skeleton* m_Skeleton = nullptr;
    Skeleton* m_HumanSkeleton = nullptr;
    SkeletonPose* m_AvatarPose = nullptr;
    AvatarConstant* m_Avatar = nullptr;
};
}

TEST_F(AnimatorBindingsTest, PathsHashBelowTheRoot)
{
    Transform& a = Add("A");
    Add("B", &a);
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    // Entries come depth first: root, A, then B. B's state continues A's over "/B", and the result
    // still has to equal the hash of "A/B" taken at once.
    CollectTransformPaths(TransformOf(*m_Root), kPathHashStart, entries, nullptr, true);
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(0u, entries[0].pathHash);
    EXPECT_EQ(Hash("A"), entries[1].pathHash);
    EXPECT_EQ(Hash("A/B"), entries[2].pathHash);
    EXPECT_EQ(-1, entries[2].nodeIndex);
}

TEST_F(AnimatorBindingsTest, AHumanoidBindsTheHipsAncestorsAndTheHumanBonesOnly)
{
    Transform& a = Add("A");
    Transform& hips = Add("Hips", &a);
    Transform& leg = Add("Leg", &hips);
    Add("Other", &a);
    hips.SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    // Node 4, "A/Other", is neither a human bone nor above the hips, so it is the one expected to
    // stay null. Nodes 0 and 1 are bound as ancestors of the hips.
    m_Skeleton = MakeSkeleton({{"", -1}, {"A", 0}, {"A/Hips", 1}, {"A/Hips/Leg", 2}, {"A/Other", 1}});
    // The human skeleton numbers its nodes separately: hips and leg are 0 and 1 here but 2 and 3
    // in the avatar skeleton. The shared path hash connects the two.
    m_HumanSkeleton = MakeSkeleton({{"A/Hips", -1}, {"A/Hips/Leg", 0}});
    Human human;
    human.m_Skeleton.Set(m_HumanSkeleton);
    // Bones without a node are marked -1; the two lines below then map bones 0 and 1 to human
    // skeleton nodes, not avatar nodes.
    std::fill(human.m_HumanBoneIndex, human.m_HumanBoneIndex + kHumanBoneCount, -1);
    human.m_HumanBoneIndex[0] = 0;
    human.m_HumanBoneIndex[1] = 1;
    m_Avatar = CreateAvatarConstant(m_Skeleton, nullptr, nullptr, &human, nullptr, -1, xform(), m_Allocator);

    m_SkeletonBinding = CreateSkeletonBinding(TransformOf(*m_Root), *m_Avatar, m_Allocator);
    ASSERT_EQ(5, m_SkeletonBinding->nodeCount);
    Transform* const expected[] = {&TransformOf(*m_Root), &a, &hips, &leg, nullptr};
    for (int node = 0; node < 5; ++node)
        EXPECT_EQ(expected[node], m_SkeletonBinding->nodeTransforms[node]) << node;
    // The default pose is taken from the scene at binding, so it shows the hips position set
    // before CreateSkeletonBinding.
    EXPECT_EQ(1.0f, m_SkeletonBinding->defaultPose->m_X[2].t[1]);

    // A destroyed bone is skipped from then on.
    DestroyObjectImmediate(leg.GetGameObjectPtr());
    EXPECT_EQ(nullptr, m_SkeletonBinding->nodeTransforms[3]);
    SkeletonPose* pose = CreateSkeletonPose(*m_Skeleton, m_Allocator);
    pose->m_X[2].t = Float4{0.0f, 2.0f, 0.0f, 0.0f};
    // Starts at node 1 to leave the root alone, and passes over the cleared node 3 on the way.
    WriteSkeletonPoseToTransforms(*m_SkeletonBinding, *pose, 1, 0);
    EXPECT_EQ(2.0f, hips.GetLocalPosition().y);
    DestroySkeletonPose(pose, m_Allocator);
}

TEST_F(AnimatorBindingsTest, ConstantSkipKeepsOnlyBindingsTheSceneDoesNotHold)
{
    Add("A");
    Transform& b = Add("B");
    b.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const struct
    {
        float constantX;
        bool skip;
        uint32_t kept;
        bool allKept;
    } cases[] = {
        {1.000005f, true, 1, true},     // equal within 1e-5: dropped
        {1.5f, true, 2, false},         // differs: kept
        {1.000005f, false, 2, false},   // no skipping
    };
    for (const auto& c : cases)
    {
        // Releases the set of the previous pass before MakeSet replaces the pointer; the set of
        // the last pass is left to TearDown.
        DestroyControllerBindingSet(m_Set, m_Allocator);
        // A is the one varying binding and is kept regardless of the scene. B is constant and its
        // x is compared with the scene's 1: 1.000005 is 0.000005 away, within the tolerance, while
        // 1.5 is not.
        MakeSet({{"A", 1}, {"B", 1}}, 1, {c.constantX, 2.0f, 3.0f});
        m_Bound = BindControllerBindingSet(*m_Set, TransformOf(*m_Root), nullptr, c.skip, m_Allocator);
        ASSERT_NE(nullptr, m_Bound);
        EXPECT_EQ(c.kept, m_Bound->transformCount) << c.constantX;
        // The layout copy shrinks with the records. The counts match directly because this set has
        // no float or int bindings.
        EXPECT_EQ(c.kept, m_Bound->bound.layout->m_Count) << c.constantX;
        // There is a single constant binding, so the flag is true exactly when B was dropped.
        EXPECT_EQ(c.allKept, m_Bound->allBindingsKept) << c.constantX;
        DestroyBoundBindingSet(m_Bound, m_Allocator);
        // TearDown destroys m_Bound as well, so the pointer must not outlive the block.
        m_Bound = nullptr;
    }
}

TEST_F(AnimatorBindingsTest, TransformWritesMarkOnlyChangedChannelsAndSkipDestroyedTargets)
{
    Transform& a = Add("A");
    Transform& b = Add("B");
    // Position slots are A 0, root 1 and B 2, and A's scale has scale slot 0. The values written
    // below rely on this numbering.
    MakeSet({{"A", 1}, {"", 1}, {"B", 1}, {"A", 3}}, 4, {});
    m_Bound = BindControllerBindingSet(*m_Set, TransformOf(*m_Root), nullptr, false, m_Allocator);
    ASSERT_NE(nullptr, m_Bound);
    EXPECT_EQ(1, m_Bound->rootPositionIndex);
    EXPECT_TRUE(HasRootTransformValues(*m_Bound, false));
    // The set binds the root's position but not its scale, so nothing remains for the root under
    // root motion.
    EXPECT_FALSE(HasRootTransformValues(*m_Bound, true));

    ValueArray& values = *m_Bound->bound.values;
    values.m_PositionValues[0] = Float4{1.0f, 0.0f, 0.0f, 0.0f};
    values.m_PositionValues[2] = Float4{0.0f, 0.0f, 5.0f, 0.0f};
    values.m_ScaleValues[0] = Float4{2.0f, 2.0f, 2.0f, 0.0f};
    WriteTransformBindings(*m_Bound, values, &TransformOf(*m_Root), 0);
    EXPECT_EQ(1.0f, a.GetLocalPosition().x);
    EXPECT_EQ(2.0f, a.GetLocalScale().y);
    EXPECT_EQ(5.0f, b.GetLocalPosition().z);

    // Writing the same values again marks nothing.
    const TransformAccess access = b.GetTransformAccess();
    // Clears both the transform's own mask and the combined one of its hierarchy, so a bit seen
    // afterwards can come only from the next write.
    access.hierarchy->hasChangedMask[access.index] = 0;
    access.hierarchy->combinedChangedMask = 0;
    WriteTransformBindings(*m_Bound, values, nullptr, 0);
    EXPECT_EQ(0u, access.hierarchy->hasChangedMask[access.index]);
    values.m_PositionValues[2] = Float4{0.0f, 0.0f, 6.0f, 0.0f};
    WriteTransformBindings(*m_Bound, values, nullptr, 0);
    EXPECT_NE(0u, access.hierarchy->hasChangedMask[access.index]) << "a changed channel is marked";

    // A destroyed target is skipped; the later records keep their slots.
    DestroyObjectImmediate(a.GetGameObjectPtr());
    EXPECT_EQ(nullptr, m_Bound->transforms[0].targetObject);
    values.m_PositionValues[2] = Float4{0.0f, 0.0f, 7.0f, 0.0f};
    WriteTransformBindings(*m_Bound, values, nullptr, 0);
    EXPECT_EQ(7.0f, b.GetLocalPosition().z);
}

TEST_F(AnimatorBindingsTest, GenericWritesConvertAndNotifyEachObjectOnce)
{
    Transform& a = Add("A");
    AnimatedProps* props = static_cast<AnimatedProps*>(AddComponentUnchecked(*a.GetGameObjectPtr(), &AnimatedProps::s_TypeRecord));
    // Set before binding, because the bound values take their defaults from the scene at that
    // moment.
    props->m_Values[3] = 0.75f;
    // Float slots 0 to 9 are the values, 10 is the flag, 11 has a path that leads nowhere and 12
    // is the count. The unbound record keeps its place, so the count stays at 12.
    MakeSet({}, 0, {},
        {{"A", "m_V0"}, {"A", "m_V1"}, {"A", "m_V2"}, {"A", "m_V3"}, {"A", "m_V4"}, {"A", "m_V5"}, {"A", "m_V6"}, {"A", "m_V7"}, {"A", "m_V8"},
            {"A", "m_V9"}, {"A", "m_Flag"}, {"Missing", "m_V0"}, {"A", "m_Count"}},
        {{"A", "m_Count"}});
    m_Bound = BindControllerBindingSet(*m_Set, TransformOf(*m_Root), nullptr, true, m_Allocator);
    ASSERT_NE(nullptr, m_Bound);
    EXPECT_EQ(kUnbound, m_Bound->floats[11].boundType);
    ValueArray& values = *m_Bound->bound.values;
    EXPECT_EQ(0.75f, values.m_FloatValues[3]) << "the scene's value is the default";

    for (int i = 0; i < 10; ++i)
        values.m_FloatValues[i] = float(i + 1);
    // Starts the count afresh so that it covers the write below alone: ten changed records in a
    // row on one component, one notification.
    props->animationAwakes = 0;
    WriteFloatBindings(*m_Bound, values);
    EXPECT_EQ(10.0f, props->m_Values[9]);
    EXPECT_EQ(1, props->animationAwakes);
    WriteFloatBindings(*m_Bound, values);
    EXPECT_EQ(1, props->animationAwakes) << "nothing changed";

    // A float becomes a bool by its magnitude: 0.0005 is small enough to be false, while -0.5 is
    // true although negative. Halves round upwards for an int, as floor(x + 0.5) does: 2.5 gives 3
    // and -2.5 gives -2.
    const struct
    {
        float flag;
        float count;
        bool expectedFlag;
        int32_t expectedCount;
    } cases[] = {{0.0005f, 2.5f, false, 3}, {-0.5f, -2.5f, true, -2}};
    for (const auto& c : cases)
    {
        values.m_FloatValues[10] = c.flag;
        values.m_FloatValues[12] = c.count;
        WriteFloatBindings(*m_Bound, values);
        EXPECT_EQ(c.expectedFlag, props->m_Flag) << c.flag;
        EXPECT_EQ(c.expectedCount, props->m_Count) << c.count;
    }
    // The same field is bound a second time as an int, and this value arrives without rounding.
    values.m_IntValues[0] = 7;
    WriteIntBindings(*m_Bound, values);
    EXPECT_EQ(7, props->m_Count);

    // A destroyed component is skipped from then on.
    DestroyObjectImmediate(props);
    EXPECT_EQ(kUnbound, m_Bound->floats[0].boundType);
    // The records that were bound all pointed at the destroyed component, so this write has no
    // target left and must simply pass over them.
    WriteFloatBindings(*m_Bound, values);
}

TEST_F(AnimatorBindingsTest, OptimizedBindingLeavesPathsOutsideTheSkeletonUnbound)
{
    Transform& exposed = Add("Exposed");
    Transform& stray = Add("Stray");
    // Both objects get the component, so the different outcome of their float bindings comes from
    // the skeleton and not from a missing target.
    AddComponentUnchecked(*exposed.GetGameObjectPtr(), &AnimatedProps::s_TypeRecord);
    AddComponentUnchecked(*stray.GetGameObjectPtr(), &AnimatedProps::s_TypeRecord);
    // "Hidden" is a skeleton node with no transform in the scene, as in an optimised object; its
    // values can live only in the skeleton.
    m_Skeleton = MakeSkeleton({{"", -1}, {"Exposed", 0}, {"Hidden", 0}});
    m_AvatarPose = CreateSkeletonPose(*m_Skeleton, m_Allocator);
    m_AvatarPose->m_X[2].t = Float4{0.0f, 4.0f, 0.0f, 0.0f};
    m_Avatar = CreateAvatarConstant(m_Skeleton, m_AvatarPose, nullptr, nullptr, nullptr, -1, xform(), m_Allocator);
    // A local array lent to the avatar, in the same order as the skeleton nodes. It is detached
    // again at the end of the test, before TearDown destroys the avatar.
    uint32_t ids[] = {0, Hash("Exposed"), Hash("Hidden")};
    m_Avatar->m_SkeletonNameIDCount = 3;
    m_Avatar->m_SkeletonNameIDArray.Set(ids);

    m_SkeletonBinding = CreateExposedTransformBinding(TransformOf(*m_Root), *m_Avatar, m_Allocator);
    ASSERT_EQ(1u, m_SkeletonBinding->exposedCount);
    EXPECT_EQ(&exposed, m_SkeletonBinding->exposed[0].transform);
    EXPECT_EQ(1, m_SkeletonBinding->exposed[0].followedNodeIndex);

    MakeSet({{"Hidden", 1}, {"Exposed", 3}}, 2, {}, {{"Exposed", "m_V0"}, {"Stray", "m_V0"}});
    m_Bound = BindControllerBindingSetOptimized(*m_Set, TransformOf(*m_Root), *m_Avatar, *m_SkeletonBinding, false, m_Allocator);
    ASSERT_NE(nullptr, m_Bound);
    // Neither transform curve becomes a scene record here: Hidden's position is reached through
    // its node's value slot, and Exposed's scale is noted in the flag for that exposed transform.
    EXPECT_EQ(0u, m_Bound->transformCount);
    EXPECT_EQ(kBoundFloat, m_Bound->floats[0].boundType);
    EXPECT_EQ(kUnbound, m_Bound->floats[1].boundType) << "Stray is no skeleton node";
    EXPECT_EQ(1, m_Bound->exposedScaleFlags[0]);
    // Node 2 is Hidden, and its position is the first and only position in the layout, hence slot
    // 0.
    EXPECT_EQ(0, m_Bound->bound.nodeIndices[2].m_Position);
    EXPECT_EQ(4.0f, m_Bound->bound.values->m_PositionValues[0][1]) << "defaults from the avatar pose";
    m_Avatar->m_SkeletonNameIDArray.Set(nullptr);
}

// Through a playing animator: a float curve on a component is written back into its field each
// frame, and a curve whose path names an object outside the animator's hierarchy stays unbound.
TEST_F(AnimatorSceneTest, AnimatedComponentFloatIsWrittenBackAndForeignPathsStayUnbound)
{
    AnimationClip* clip = MakeClip();
    AnimationCurve ramp;
    Keyframe first(0.0f, 0.0f), last(1.0f, 4.0f);
    // A slope of 4 at both keys makes the curve a straight line from 0 to 4 over one second, so it
    // rises throughout; the position curve below does the same with 3.
    first.inSlope = first.outSlope = last.inSlope = last.outSlope = 4.0f;
    ramp.AddKey(first);
    ramp.AddKey(last);
    clip->AddFloatCurve(ramp, "A", &AnimatedProps::s_TypeRecord, "m_V0", 0);
    AnimationCurveVec3 move;
    KeyframeVec3 from(0.0f, Vector3f(0, 0, 0)), to(1.0f, Vector3f(3, 0, 0));
    from.inSlope = from.outSlope = to.inSlope = to.outSlope = Vector3f(3, 0, 0);
    move.m_Curve.push_back(from);
    move.m_Curve.push_back(to);
    clip->AddPositionCurve(move, "Outside");
    // Builds the clip's evaluation data from its curves, so the curves are added before it.
    clip->BuildMuscleClip();
    idle = clip;

    GameObject* outside = MakeGameObject("Outside");
    m_GameObjects.push_back(outside->GetInstanceID());
    AnimatedProps* props = nullptr;
    // The component is added in the callback, so it already exists when EnsureBound looks for the
    // curve's target.
    Animator* animator = MakeHero(Compile(kIdleWalkController), [&](Animator&) {
        props = static_cast<AnimatedProps*>(AddComponentUnchecked(*child, &AnimatedProps::s_TypeRecord));
    });
    ASSERT_TRUE(animator->EnsureBound());
    const BoundBindingSet* bound = animator->GetBoundBindingSet();
    ASSERT_NE(nullptr, bound);
    for (uint32_t i = 0; i < bound->transformCount; ++i)
        EXPECT_NE(outside->QueryTransform(), bound->transforms[i].targetObject) << "Outside is not under Hero";

    // Two quarter-second frames end well before the key at 1 second. The checks use bounds rather
    // than an exact value, so they do not depend on which frame starts the playback.
    Frame(0.25f);
    Frame(0.25f);
    const float written = props->m_Values[0];
    EXPECT_GT(written, 0.0f);
    EXPECT_LT(written, 4.0f);
    EXPECT_GE(props->animationAwakes, 1) << "the component hears of the write";
    Frame(0.25f);
    // Even after three frames the time is at most 0.75, still on the rising line, so a further
    // frame must give a larger value.
    EXPECT_GT(props->m_Values[0], written);
    EXPECT_EQ(Vector3f(0, 0, 0), outside->QueryTransform()->GetLocalPosition());
}

// A stream handle naming a property no clip animates still gets a value slot when the animator
// binds, bound to the live property.
TEST_F(AnimatorSceneTest, StreamHandleOfAnUnanimatedPropertyResolvesWhenTheAnimatorBinds)
{
    AnimatedProps* props = nullptr;
    Animator* animator = MakeHero(Compile(kIdleWalkController), [&](Animator& a) {
        props = static_cast<AnimatedProps*>(AddComponentUnchecked(*child, &AnimatedProps::s_TypeRecord));
        GenericBinding binding;
        CreateGenericBinding(core::string("A"), &AnimatedProps::s_TypeRecord, 0, core::string("m_V1"), false, binding);
        // Added before EnsureBound, since binding is what gives the entry its value slot.
        a.GetStreamBindings().AddStreamEntry(binding, "A", "m_V1", kBoundFloat);
    });
    ASSERT_TRUE(animator->EnsureBound());
    const int32_t slot = animator->GetStreamBindings().GetStreamEntries()[0].valueIndex;
    ASSERT_GE(slot, 0);
    const BoundBindingSet* bound = animator->GetBoundBindingSet();
    // The slot lies within the bound floats, so it indexes the record as well as the value, and
    // that record targets the component itself.
    ASSERT_LT(uint32_t(slot), bound->floatCount);
    EXPECT_EQ(props, bound->floats[slot].targetObject);
}

// A scene property handle is read from the scene before the animator's jobs, and a value a job
// left pending reaches the property in the write half.
TEST_F(AnimatorSceneTest, SceneHandlesAreReadBeforeTheEvaluationAndWrittenAfterIt)
{
    AnimatedProps* props = nullptr;
    Animator* animator = MakeHero(Compile(kIdleWalkController), [&](Animator& a) {
        props = static_cast<AnimatedProps*>(AddComponentUnchecked(*child, &AnimatedProps::s_TypeRecord));
        GenericBinding binding;
        CreateGenericBinding(core::string(), &AnimatedProps::s_TypeRecord, 0, core::string("m_V2"), false, binding);
        a.GetStreamBindings().AddSceneProperty(binding, *child->QueryTransform());
    });
    ASSERT_TRUE(animator->EnsureBound());
    // Held by reference, so the checks see what the steps store in the entry.
    ScenePropertyEntry& entry = animator->GetStreamBindings().GetSceneProperties()[0];
    // Changed after binding, so the 1.5 expected below must have been read during the begin step.
    props->m_Values[2] = 1.5f;
    Tick(0.1f);
    RunStep(kDirectorStepAnimationBegin);
    EXPECT_EQ(1.5f, entry.cachedValue);
    entry.cachedValue = 6.0f;   // as an animation job would
    // Marks the cached value as waiting to be written; the end step stores it in the property and
    // clears the mark.
    entry.pending = true;
    RunStep(kDirectorStepAnimationEnd);
    EXPECT_EQ(6.0f, props->m_Values[2]);
    EXPECT_FALSE(entry.pending);
}
