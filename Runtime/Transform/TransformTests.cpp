/*
 * Drives real transforms through re-parenting, posing, loading repairs and serialization, then
 * compares the slot arrays of the shared hierarchy with the object tree. The fixture destroys
 * whatever m_Roots lists, so a test that turns a child into a root adds it there, and one that
 * attaches a root takes it out. Structural tests lean on ExpectHierarchyValid, which reads the
 * storage directly rather than through the public getters. Tests that edit m_Children or m_Father
 * by hand work on transforms without a hierarchy, and build it again afterwards where they need
 * it.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/TransferFlags.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// Owns the game objects of a test through their roots. Root registers what it makes, while Child
// does not, because a child goes down with its parent.
class TransformTests : public ::testing::Test
{
protected:
    // Runs before each test body, so the component type is known by the time SetParentRefusals
    // adds one.
    void SetUp() override { RecordingComponent::EnsureRegistered(); }
    void TearDown() override
    {
        // Destroying a root takes its sub-tree along, so an entry that sits below another entry
        // would be destroyed twice.
        for (GameObject* root : m_Roots)
            DestroyObjectImmediate(root);
    }

    // A root game object destroyed (with its sub-tree) after the test.
    Transform& Root(const char* name = "Root")
    {
        GameObject* gameObject = MakeGameObject(name);
        m_Roots.push_back(gameObject);
        return *gameObject->QueryTransform();
    }

    // Attaches with false, which keeps the child's local values instead of its world pose. The
    // child is not added to m_Roots.
    Transform& Child(Transform& parent, const char* name = "Child")
    {
        Transform& child = *MakeGameObject(name)->QueryTransform();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this method has to
        // return a reference.
        EXPECT_TRUE(child.SetParent(&parent, false));
        return child;
    }

    // Must hold live game objects, none of them below another, when TearDown runs.
    std::vector<GameObject*> m_Roots;
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A quaternion and its negative describe the same rotation, so the absolute dot product of two
// unit quaternions is compared with 1. For (0,0,0,1) and (0,0,0,-1) the dot is -1 and still
// passes.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual)
{
    EXPECT_NEAR(1.0f, std::fabs(Dot(expected, actual)), 1e-4f);
}

// Appends a node before its children, the order the hierarchy's slot list must have. It recurses
// and dereferences each child, so it suits shallow trees without null entries.
void AppendPreOrder(Transform& transform, std::vector<Transform*>& order)
{
    order.push_back(&transform);
    for (Transform* child : transform.m_Children)
        AppendPreOrder(*child, order);
}

// Checks every storage invariant of the tree rooted at root.
void ExpectHierarchyValid(Transform& root)
{
    // Needs a root that has a hierarchy. A failing ASSERT below leaves this helper but not the
    // calling test.
    const TransformHierarchy& h = *root.m_TransformData.hierarchy;
    ASSERT_EQ(0u, root.m_TransformData.index);
    std::vector<Transform*> order;
    AppendPreOrder(root, order);
    // The count of a slot includes the node itself, so the root's count is the size of the whole
    // tree.
    ASSERT_EQ(order.size(), h.deepChildCount[0]);

    // Remembers the slots the tree occupies, so that the free list can be checked for overlap
    // further down.
    std::vector<bool> used(h.capacity, false);
    int32_t slot = 0;
    for (Transform* expected : order)
    {
        // The slot list must not end before the tree does. Stopping here also keeps -1 from being
        // used as an array index.
        ASSERT_NE(-1, slot);
        EXPECT_EQ(expected, h.transforms[slot]);
        EXPECT_EQ(&h, expected->m_TransformData.hierarchy);
        EXPECT_EQ(static_cast<uint32_t>(slot), expected->m_TransformData.index);
        // The parent slot is taken from the object tree, with -1 for the root, and then compared
        // with the stored one.
        const int32_t parentSlot = expected->m_Father ? static_cast<int32_t>(expected->m_Father->m_TransformData.index) : -1;
        EXPECT_EQ(parentSlot, h.parentIndices[slot]);
        EXPECT_EQ(expected->CountNodesDeep(), h.deepChildCount[slot]);
        used[slot] = true;
        // Follows the links rather than counting up, because after moves the depth-first order
        // need not match the order of the slot numbers.
        slot = h.nextIndices[slot];
    }
    // A link left after the last node would mean that slots outside the tree are still chained in.
    EXPECT_EQ(-1, slot);

    uint32_t freeCount = 0;
    int32_t previous = -1;
    // Free slots form a doubly linked list in the same next and previous arrays that the nodes
    // use. The first free slot has -1 as its predecessor.
    for (int32_t free = h.firstFree; free != -1; previous = free, free = h.nextIndices[free])
    {
        EXPECT_FALSE(used[free]);
        EXPECT_EQ(previous, h.prevIndices[free]);
        ++freeCount;
    }
    // Together the two lists must cover the capacity: with 4 slots and 2 nodes, 2 must be free. A
    // slot lost from both lists shows up here.
    EXPECT_EQ(h.capacity - order.size(), freeCount);
}

// A lone root has room for itself only. Adding a child needs 2 slots, and twice that gives the
// expected 4.
TEST_F(TransformTests, AttachingToALoneRootDoublesTheNeededCapacity)
{
    Transform& root = Root();
    EXPECT_EQ(1u, root.m_TransformData.hierarchy->capacity);
    Child(root);
    EXPECT_EQ(4u, root.m_TransformData.hierarchy->capacity);
    ExpectHierarchyValid(root);
}

// C goes from below B to the end of A's children. The order A, B, C stays the same, but B's count
// has to drop from 2 to 1 while A's stays at 3.
TEST_F(TransformTests, MovingAGrandchildUnderItsRootKeepsDepthFirstOrder)
{
    Transform& a = Root("A");
    Transform& b = Child(a, "B");
    Transform& c = Child(b, "C");
    ASSERT_TRUE(c.SetParent(&a, false));

    const TransformHierarchy& h = *a.m_TransformData.hierarchy;
    EXPECT_EQ(&b, h.transforms[h.nextIndices[0]]);
    EXPECT_EQ(&c, h.transforms[h.nextIndices[h.nextIndices[0]]]);
    EXPECT_EQ(3u, h.deepChildCount[a.m_TransformData.index]);
    EXPECT_EQ(1u, h.deepChildCount[b.m_TransformData.index]);
    EXPECT_EQ(1u, h.deepChildCount[c.m_TransformData.index]);
    ExpectHierarchyValid(a);
}

// The moved sub-tree has 3 nodes, so it gets a hierarchy of exactly 3 slots, and the old one goes
// from 5 nodes to 2.
TEST_F(TransformTests, DetachingASubTreeGivesItAnExactHierarchyAndFreesItsSlots)
{
    Transform& root = Root();
    Transform& keep = Child(root, "Keep");
    Transform& moved = Child(root, "Moved");
    Child(Child(moved, "M1"), "M2");
    TransformHierarchy* old = root.m_TransformData.hierarchy;
    // Read before the detach, because the count in the old hierarchy changes with it.
    const uint32_t before = old->deepChildCount[0];

    ASSERT_TRUE(moved.SetParent(nullptr, false));
    // The detached transform is no longer below the first root, so tear-down has to be told about
    // it.
    m_Roots.push_back(moved.GetGameObjectPtr());
    EXPECT_EQ(3u, moved.m_TransformData.hierarchy->capacity);
    EXPECT_EQ(0u, moved.m_TransformData.index);
    // Goes through the root again rather than through the pointer taken earlier, so it checks the
    // hierarchy the root uses now.
    EXPECT_EQ(before - 3, root.m_TransformData.hierarchy->deepChildCount[0]);
    ExpectHierarchyValid(root);
    ExpectHierarchyValid(moved);
    (void)keep;
}

TEST_F(TransformTests, AttachingARootMergesItsWholeTree)
{
    Transform& a = Root("A");
    Transform& b = Root("B");
    Child(Child(b, "B1"), "B2");
    ASSERT_TRUE(b.SetParent(&a, false));
    // B was the last root registered and now belongs to A's tree. Leaving it in the list would
    // destroy it twice.
    m_Roots.pop_back();
    ExpectHierarchyValid(a);
    EXPECT_EQ(4u, a.m_TransformData.hierarchy->deepChildCount[0]);
}

// Runs up to 200 moves inside one tree and checks the storage once at the end, so damage has to
// survive to the last step to be noticed.
TEST_F(TransformTests, RandomReparentingKeepsEveryInvariant)
{
    Transform& root = Root();
    std::vector<Transform*> nodes { &root };
    // Halving the index builds a binary tree of 13 nodes: steps 0 and 1 attach to the root, steps
    // 2 and 3 to node 1.
    for (int i = 0; i < 12; ++i)
        nodes.push_back(&Child(*nodes[i / 2]));
    // A fixed seed makes each run take the same moves, so a failure can be repeated.
    std::mt19937 random(7);
    for (int step = 0; step < 200; ++step)
    {
        // The offset of 1 keeps the root itself from being moved.
        Transform* moved = nodes[1 + random() % (nodes.size() - 1)];
        Transform* target = nodes[random() % nodes.size()];
        // IsChildOf is also true for the transform itself, so this skips both kinds of target that
        // SetParent refuses.
        if (target->IsChildOf(*moved))
            continue;
        // Each third step keeps the world pose, so both ways of re-parenting are mixed into the
        // sequence.
        ASSERT_TRUE(moved->SetParent(target, step % 3 == 0));
        // The index may exceed the number of siblings, in which case the transform goes to the
        // end.
        if (step % 5 == 0)
            moved->SetSiblingIndex(static_cast<int32_t>(random() % 3));
    }
    ExpectHierarchyValid(root);
}

TEST_F(TransformTests, ScaleKinds)
{
    // The kinds are compared as raw numbers. A scale of 1.00005 still counts as one, all -1 gives
    // 6 rather than a uniform kind, and -0.0f gives 6 too although it compares equal to zero.
    struct Case { Vector3f scale; uint32_t kind; };
    const Case cases[] = {
        { Vector3f(-1, -1, -1), 6 }, { Vector3f(2, 2, 2), 1 }, { Vector3f(1, 1, 1.00005f), 0 },
        { Vector3f(1, 2, 1), 2 }, { Vector3f(1, 1, -0.0f), 6 },
    };
    Transform& root = Root();
    for (const Case& c : cases)
    {
        root.SetLocalScale(c.scale);
        EXPECT_EQ(c.kind, root.m_TransformData.hierarchy->scaleKind[0]) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }

    Transform& child = Child(root);
    // Two mirrored scales cancel in world space: -1 times -1 is positive, so the child has no
    // mirrored bit, but the non-uniform bit remains.
    root.SetLocalScale(Vector3f(-1, 1, 1));
    child.SetLocalScale(Vector3f(1, -1, 1));
    EXPECT_EQ(0u, child.GetWorldScaleKind() & kMirroredScale);
    EXPECT_EQ(uint32_t(kNonUniformScale), child.GetWorldScaleKind());
}

TEST_F(TransformTests, UnchangedWritesSetNoMarksAndZeroRotationIsIdentity)
{
    TransformChangeSystemHandle system = TransformChangeDispatch::RegisterSystem("TransformTestsSystem", TransformChangeFlag(kChangePosition));
    // The handle is used as a bit number below, so a negative one has to stop the test before the
    // shift.
    ASSERT_GE(system, 0);
    Transform& root = Root();
    root.SetLocalPosition(Vector3f(1, 2, 3));
    TransformAccess access = root.GetTransformAccess();
    // Interest is switched on after the first write, so that write leaves no mark for this system
    // and the bit starts out clear.
    TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, system, true);
    const uint64_t bit = uint64_t(1) << system;

    // Writes the value the slot already holds. Only the next write, with z going from 3 to 4, may
    // set the bit.
    root.SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(0u, access.hierarchy->hasChangedMask[0] & bit);
    root.SetLocalPosition(Vector3f(1, 2, 4));
    EXPECT_EQ(bit, access.hierarchy->hasChangedMask[0] & bit);

    // A quaternion of length zero cannot be normalized, so the setter has to store the identity
    // instead.
    root.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Quaternionf::identity, root.GetLocalRotation());
    // Interest is withdrawn while the handle still belongs to this system, and only then is the
    // system unregistered.
    TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, system, false);
    TransformChangeDispatch::UnregisterSystem(system);
}

TEST_F(TransformTests, WorldPoseFollowsParentScaleRotationAndMirroring)
{
    Transform& parent = Root();
    Transform& child = Child(parent);
    parent.SetLocalPosition(Vector3f(5, 0, 0));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    child.SetLocalPosition(Vector3f(1, 0, 0));
    // The parent's offset of 5 plus the child's 1 scaled by 2 gives 7.
    ExpectNear(Vector3f(7, 0, 0), child.GetPosition());
    // Going back, x is (7 - 5) / 2 - 1 = 0 and y is 2 / 2 = 1.
    ExpectNear(Vector3f(0, 1, 0), child.InverseTransformPoint(Vector3f(7, 2, 0)));

    // A zero scale on x has no inverse. The child's local x must come out as exactly 0 instead of
    // infinity or NaN, while y and z are still solved as 3 and 4.
    parent.SetLocalScale(Vector3f(0, 1, 1));
    child.SetPosition(Vector3f(9, 3, 4));
    EXPECT_EQ(0.0f, child.GetLocalPosition().x);
    ExpectNear(Vector3f(3, 4, 0), Vector3f(child.GetLocalPosition().y, child.GetLocalPosition().z, 0));

    // The parent turns 45 degrees about y. The local rotation is (1, 2, 3, 4) divided by the
    // square root of 30, so no component is zero and a wrong sign would be seen.
    const Quaternionf parentRotation = Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f);
    const Quaternionf local = Quaternionf(0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f);
    parent.SetLocalScale(Vector3f(-1, 1, 1));
    parent.SetLocalRotation(parentRotation);
    child.SetLocalRotation(local);
    // Mirroring along x turns the rotation sense about y and z but not about x, hence the flipped
    // y and z of the local quaternion.
    ExpectSameRotation(parentRotation * Quaternionf(local.x, -local.y, -local.z, local.w), child.GetRotation());

    // The matrices agree with the point conversions and with each other.
    parent.SetLocalScale(Vector3f(2, 3, 0.5f));
    const Vector3f point(0.5f, -1.0f, 2.0f);
    const Matrix4x4f toWorld = child.GetLocalToWorldMatrix();
    const Matrix4x4f toLocal = child.GetWorldToLocalMatrix();
    Matrix4x4f product;
    MultiplyMatrices4x4(toWorld, toLocal, &product);
    // Holds because no scale is zero. The uneven parent scale above a rotated child also skews the
    // axes, which a plain position, rotation and scale could not express.
    EXPECT_TRUE(product.ApproxEqual(Matrix4x4f::identity, 1e-4f));
    const Vector3f world = child.TransformPoint(point);
    // Multiplies by hand with the point as a column vector, taking the translation from column 3,
    // and expects what TransformPoint returns.
    ExpectNear(Vector3f(toWorld.Get(0, 0) * point.x + toWorld.Get(0, 1) * point.y + toWorld.Get(0, 2) * point.z + toWorld.Get(0, 3),
                   toWorld.Get(1, 0) * point.x + toWorld.Get(1, 1) * point.y + toWorld.Get(1, 2) * point.z + toWorld.Get(1, 3),
                   toWorld.Get(2, 0) * point.x + toWorld.Get(2, 1) * point.y + toWorld.Get(2, 2) * point.z + toWorld.Get(2, 3)), world);
    ExpectNear(point, child.InverseTransformPoint(world));
    // Has length 1, since 0.36 + 0.64 = 1, and must survive the way to world space and back.
    const Vector3f direction(0.0f, 0.6f, 0.8f);
    ExpectNear(direction, child.InverseTransformDirection(child.TransformDirection(direction)));
}

TEST_F(TransformTests, KeepingTheWorldPoseWhenLeavingAScaledParent)
{
    Transform& parent = Root();
    Transform& child = Child(parent);
    parent.SetLocalScale(Vector3f(2, 2, 2));
    parent.SetLocalRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    child.SetLocalPosition(Vector3f(1, 2, 3));
    child.SetLocalScale(Vector3f(1, 1.5f, 1));
    // Both values are copied while the parent still applies, as they are the reference after the
    // detach.
    const Vector3f position = child.GetPosition();
    const Quaternionf rotation = child.GetRotation();

    ASSERT_TRUE(child.SetParent(nullptr, true));
    m_Roots.push_back(child.GetGameObjectPtr());
    ExpectNear(position, child.GetPosition());
    ExpectSameRotation(rotation, child.GetRotation());
    // The parent's factor of 2 moves into the child: (1, 1.5, 1) becomes (2, 3, 2). This is exact
    // because the parent scales evenly.
    ExpectNear(Vector3f(2, 3, 2), child.GetLocalScale());
}

TEST_F(TransformTests, SetParentRefusals)
{
    Transform& root = Root();
    Transform& child = Child(root);
    Transform& grandchild = Child(child);
    AddRecording(*root.GetGameObjectPtr(), "root");
    // Cleared after the component is added, so that the comparison below sees just what SetParent
    // itself causes.
    RecordingComponent::Journal().clear();

    // Asking for the current parent counts as success but must do nothing, so the journal may not
    // grow.
    EXPECT_TRUE(child.SetParent(&root, false));
    EXPECT_EQ("", RecordingComponent::Journal());
    // The transform itself and its own descendant are refused, as either would close a loop. The
    // parent and the storage must be left as they were.
    EXPECT_FALSE(child.SetParent(&child, false));
    EXPECT_FALSE(child.SetParent(&grandchild, false));
    EXPECT_EQ(&root, child.GetParent());
    ExpectHierarchyValid(root);
}

TEST_F(TransformTests, SiblingIndexOutOfRangeMovesToTheEnd)
{
    Transform& root = Root();
    Transform& a = Child(root, "a");
    Transform& b = Child(root, "b");
    Transform& c = Child(root, "c");
    for (int32_t index : { 7, -1 })
    {
        // Puts a back in front first, so that each out-of-range index has to cause a real move.
        // With 3 children the end is position 2.
        a.SetSiblingIndex(0);
        ASSERT_EQ(&a, root.m_Children[0]);
        a.SetSiblingIndex(index);
        EXPECT_EQ(&a, root.m_Children[2]) << index;
        ExpectHierarchyValid(root);
    }
    // The loop leaves the order b, c, a, so moving c to the front gives c, b, a.
    c.SetSiblingIndex(0);
    EXPECT_EQ(&c, root.m_Children[0]);
    EXPECT_EQ(&b, root.m_Children[1]);
    ExpectHierarchyValid(root);
}

TEST_F(TransformTests, ChildLookUps)
{
    Transform& root = Root("Root");
    Transform& sibling = Child(root, "Sib");
    // Stands before "Arm", begins with the same letters and also has a "Hand", so a look-up that
    // compared only the start of a name would return the wrong one.
    Transform& longer = Child(root, "Armature");
    Transform& arm = Child(root, "Arm");
    Transform& hand = Child(arm, "Hand");
    Child(longer, "Hand");

    EXPECT_EQ(&arm, arm.FindByPath("", false));
    EXPECT_EQ(&sibling, arm.FindByPath("../Sib", false));
    EXPECT_EQ(&hand, root.FindByPath("Arm/Hand", false));
    EXPECT_EQ(nullptr, root.FindByPath("Arm/Missing", false));
    // A transform counts as a child of itself, which callers that guard against loops rely on.
    EXPECT_TRUE(hand.IsChildOf(hand));
    EXPECT_TRUE(hand.IsChildOf(root));
    EXPECT_EQ(0u, root.GetDepth());
    EXPECT_EQ(2u, hand.GetDepth());
    // The path leaves out the transform it is relative to, so it can be given to FindByPath on
    // that same transform.
    EXPECT_EQ("Arm/Hand", hand.BuildPath(&root));

    ConsoleCapture console;
    // The root has 3 children, so 4 and -1 lie on either side of the valid range 0 to 2. Both give
    // null and a console message.
    EXPECT_EQ(nullptr, root.GetChild(4));
    EXPECT_EQ(nullptr, root.GetChild(-1));
    EXPECT_TRUE(console.Contains("Transform child out of bounds"));
}

TEST_F(TransformTests, DestroyingASubTreeFreesItsSlots)
{
    Transform& root = Root();
    Transform& keep = Child(root, "Keep");
    Transform& gone = Child(root, "Gone");
    Child(gone, "GoneChild");
    DestroyObjectImmediate(gone.GetGameObjectPtr());
    // Two of the four nodes go: the destroyed one and its child.
    EXPECT_EQ(2u, root.m_TransformData.hierarchy->deepChildCount[0]);
    ExpectHierarchyValid(root);
    // A new child needs a slot again, so a free list damaged by the destruction would show in the
    // second check.
    Child(keep, "Later");
    ExpectHierarchyValid(root);
}

TEST_F(TransformTests, ResetThenAwakeGivesIdentityLocalValues)
{
    Transform& root = Root();
    root.SetLocalPosition(Vector3f(1, 2, 3));
    root.SetLocalScale(Vector3f(2, 2, 2));
    root.Reset();
    root.AwakeFromLoad(0);
    ExpectNear(Vector3f(0, 0, 0), root.GetLocalPosition());
    ExpectNear(Vector3f(1, 1, 1), root.GetLocalScale());
    EXPECT_EQ(Quaternionf::identity, root.GetLocalRotation());
}

// Serialization

TEST_F(TransformTests, CheckConsistencyRepairsStoredValues)
{
    // A length of 2 is normalized, 1.000005 is close enough to stay exactly as stored, and a zero
    // or NaN quaternion becomes the identity.
    struct Case { Quaternionf stored; Quaternionf expected; };
    const Case cases[] = {
        { Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 1) },
        { Quaternionf(0, 0, 0, 1.000005f), Quaternionf(0, 0, 0, 1.000005f) },
        { Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 1) },
        { Quaternionf(NAN, 0, 0, 1), Quaternionf(0, 0, 0, 1) },
    };
    Transform& transform = *static_cast<Transform*>(MakeGameObject("Loose")->QueryTransform());
    m_Roots.push_back(transform.GetGameObjectPtr());
    for (const Case& c : cases)
    {
        // Writes the member directly, past the setter, to stand for a value as read from a file.
        transform.m_LocalRotation = c.stored;
        transform.CheckConsistency();
        EXPECT_EQ(c.expected, transform.m_LocalRotation) << c.stored.w;
    }
    // Repair works per component: x becomes 0 while y keeps its 2. An infinite scale also becomes
    // 0, not 1.
    transform.m_LocalPosition = Vector3f(NAN, 2, 3);
    transform.m_LocalScale = Vector3f(INFINITY, 1, 1);
    transform.CheckConsistency();
    EXPECT_EQ(0.0f, transform.m_LocalPosition.x);
    EXPECT_EQ(2.0f, transform.m_LocalPosition.y);
    EXPECT_EQ(0.0f, transform.m_LocalScale.x);
}

TEST_F(TransformTests, CheckConsistencyRepairsChildLists)
{
    Transform& parent = Root("Parent");
    Transform& other = Root("Other");
    Transform& child = Child(parent, "Kid");
    Transform& stranger = Child(other, "Stranger");
    // Dropped before the child lists are edited by hand, because the slots would no longer match
    // them.
    parent.DestroyHierarchy();
    other.DestroyHierarchy();
    // The list now holds the child twice, a transform whose father is someone else, and a null.
    // One entry must be left, with a message for each kind of fault.
    parent.m_Children.push_back(&child);
    parent.m_Children.push_back(&stranger);
    parent.m_Children.push_back(nullptr);

    ConsoleCapture console;
    parent.CheckConsistency();
    ASSERT_EQ(1u, parent.m_Children.size());
    EXPECT_EQ(&child, parent.m_Children[0]);
    EXPECT_TRUE(console.Contains("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent"));
    EXPECT_TRUE(console.Contains("CheckConsistency: Transform child has another parent"));
    EXPECT_TRUE(console.Contains("CheckConsistency: Transform child can't be loaded"));
    parent.EnsureHierarchy();
    other.EnsureHierarchy();
}

// A file's child reference that resolves to nothing leaves a null entry; a transform read and then
// destroyed before any consistency check skips it.
TEST_F(TransformTests, DestroyingSkipsUnresolvedChildEntries)
{
    // Made without a game object and not listed in m_Roots, so the test has to destroy it itself.
    Object* object = Object::Produce(&Transform::s_TypeRecord, &Transform::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, object);
    Transform& loaded = static_cast<Transform&>(*object);
    loaded.m_Children.push_back(nullptr);
    Object::DestroySingleObject(object);
}

// A file may hold a chain of transforms far deeper than a thread's stack could walk by recursion;
// counting it, building its hierarchy and forgetting it keep their own stacks.
TEST_F(TransformTests, HierarchyOfAVeryDeepChainIsBuiltAndForgotten)
{
    const uint32_t depth = 200000;
    std::vector<Transform*> chain;
    chain.reserve(depth);
    for (uint32_t i = 0; i < depth; ++i)
    {
        Object* object = Object::Produce(&Transform::s_TypeRecord, &Transform::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, object);
        Transform& transform = static_cast<Transform&>(*object);
        // Without a hierarchy the serialized copy is the live value, as a read leaves it.
        transform.m_LocalPosition = Vector3f(1.0f, 0.0f, 0.0f);
        // Links both directions by hand, since the father and the child list must agree before the
        // hierarchy is built.
        if (!chain.empty())
        {
            chain.back()->m_Children.push_back(&transform);
            transform.m_Father = chain.back();
        }
        chain.push_back(&transform);
    }
    Transform& root = *chain.front();
    EXPECT_EQ(depth, root.CountNodesDeep());

    root.RebuildHierarchy();
    const TransformHierarchy* h = root.m_TransformData.hierarchy;
    ASSERT_NE(nullptr, h);
    // Counts the misplaced slots and checks the sum once, so a broken build gives one failure
    // message rather than up to 200000.
    uint32_t misplaced = 0;
    for (uint32_t slot = 0; slot < depth; ++slot)
    {
        // In a chain, slot i has parent i - 1 and a count of depth - i: 200000 for slot 0 and 1
        // for the last slot.
        const bool placed = h->transforms[slot] == chain[slot] && chain[slot]->m_TransformData.index == slot
            && h->parentIndices[slot] == static_cast<int32_t>(slot) - 1 && h->deepChildCount[slot] == depth - slot;
        misplaced += placed ? 0 : 1;
    }
    EXPECT_EQ(0u, misplaced);
    // Each link adds 1 along x, so the last world position equals the depth.
    EXPECT_NEAR(static_cast<float>(depth), chain.back()->GetPosition().x, 1.0f);

    // Destroying the root leaves the rest of the chain without a hierarchy, keeping its values.
    Object::DestroySingleObject(&root);
    EXPECT_EQ(nullptr, chain[1]->GetParent());
    EXPECT_FALSE(chain.back()->HasHierarchy());
    ExpectNear(Vector3f(1.0f, 0.0f, 0.0f), chain.back()->m_LocalPosition);

    // Starts at 1 because the root is already gone. Both links are cleared first, so destroying
    // one transform does not reach the next one or its already destroyed father.
    for (uint32_t i = 1; i < depth; ++i)
    {
        chain[i]->m_Children.clear();
        chain[i]->m_Father = nullptr;
        Object::DestroySingleObject(chain[i]);
    }
}

// Stored parents may form a loop: a transform its own parent, or two each other's. The check of a
// transform on the loop makes it a root; one that only hangs below a loop is left where it is.
TEST_F(TransformTests, CheckConsistencyBreaksParentLoops)
{
    Transform& a = Root("A");
    Transform& b = Root("B");
    Transform& below = Root("Below");
    Transform& self = Root("Self");
    for (Transform* transform : { &a, &b, &below, &self })
        transform->DestroyHierarchy();
    // Sets both sides of the link without any check, which is what allows loops that SetParent
    // would refuse.
    auto link = [](Transform& parent, Transform& child) {
        parent.m_Children.push_back(&child);
        child.m_Father = &parent;
    };
    link(a, b);
    link(b, a);
    link(a, below);
    link(self, self);

    ConsoleCapture console;
    // Checked while A and B still form their loop. The walk up from here goes round A and B
    // without coming back to Below, so it has to end by itself and change nothing.
    below.CheckConsistency();
    EXPECT_EQ(&a, below.GetParent());
    EXPECT_FALSE(console.Contains("ancestor"));
    // The order decides the result. A is checked first and loses its father, after which B's
    // ancestors end at A and B keeps its parent.
    for (Transform* transform : { &a, &b, &self })
        transform->CheckConsistency();
    EXPECT_EQ(nullptr, a.GetParent());
    EXPECT_EQ(&a, b.GetParent());
    EXPECT_EQ(nullptr, self.GetParent());
    EXPECT_TRUE(self.m_Children.empty());
    EXPECT_TRUE(b.m_Children.empty());
    EXPECT_TRUE(console.Contains("CheckConsistency: Transform is its own ancestor; it becomes a root"));

    // Building waits until the loops are broken, since it needs a tree with an end.
    a.EnsureHierarchy();
    self.EnsureHierarchy();
    EXPECT_EQ(3u, a.CountNodesDeep());
    EXPECT_EQ(&a, &below.GetRoot());
    ExpectHierarchyValid(a);
    // A is the root of B and Below now; the tear-down destroys them with it.
    m_Roots = { a.GetGameObjectPtr(), self.GetGameObjectPtr() };
}

// Loaded transforms are checked one by one, and the first to awake builds the hierarchy of its
// whole tree: a descendant's unresolved (null) children are left out until its own check.
TEST_F(TransformTests, HierarchyIsBuiltAroundChildrenNotYetChecked)
{
    Transform& parent = Root("Parent");
    Transform& child = Child(parent, "Kid");
    parent.DestroyHierarchy();
    // Added while there is no hierarchy, so the build below meets the null entry in a descendant
    // whose own check has not yet run.
    child.m_Children.push_back(nullptr);

    parent.EnsureHierarchy();
    EXPECT_EQ(2u, parent.CountNodesDeep());
    // Building from the parent must give the child the same hierarchy, so that it does not build
    // one of its own later.
    EXPECT_EQ(parent.GetTransformAccessNoSync().hierarchy, child.GetTransformAccessNoSync().hierarchy);
    ConsoleCapture console;
    child.CheckConsistency();
    EXPECT_TRUE(child.m_Children.empty());
    EXPECT_TRUE(console.Contains("CheckConsistency: Transform child can't be loaded"));
}

TEST_F(TransformTests, BinaryLayout)
{
    Transform& parent = Root();
    Transform& transform = Child(parent);
    Transform& first = Child(transform, "First");
    Transform& second = Child(transform, "Second");
    transform.SetLocalPosition(Vector3f(4, 5, 6));

    const dynamic_array<uint8_t> full = WriteBinaryBytes(transform);
    const dynamic_array<uint8_t> bare = WriteBinaryBytes(transform, kTransferSkipHierarchyReferences);
    ASSERT_GE(full.size(), 80u);
    // The last 80 bytes are 10 floats (40), the child count (4), two child references (12 each)
    // and the father reference (12).
    const uint8_t* tail = full.data() + full.size() - 80;

    float floats[10];
    // Copied out because the tail may start at an address not aligned for floats. The order is
    // rotation, position, scale, so index 3 is the rotation's w, 4 the position's x and 9 the
    // scale's z.
    memcpy(floats, tail, sizeof(floats));
    EXPECT_EQ(1.0f, floats[3]);
    EXPECT_EQ(4.0f, floats[4]);
    EXPECT_EQ(1.0f, floats[9]);
    int32_t ids[7];
    // The count is at 40, and the instance IDs open the references at 44, 56 and 68, which are 12
    // bytes apart.
    memcpy(&ids[0], tail + 40, 4);
    memcpy(&ids[1], tail + 44, 4);
    memcpy(&ids[2], tail + 56, 4);
    memcpy(&ids[3], tail + 68, 4);
    EXPECT_EQ(2, ids[0]);
    EXPECT_EQ(first.GetInstanceID(), ids[1]);
    EXPECT_EQ(second.GetInstanceID(), ids[2]);
    EXPECT_EQ(parent.GetInstanceID(), ids[3]);
    // Without the references the data ends right after the floats, so its last 40 bytes must equal
    // the start of the full tail.
    EXPECT_EQ(0, memcmp(bare.data() + bare.size() - 40, tail, 40));
    EXPECT_GE(full.size() - bare.size(), 40u);
}

TEST_F(TransformTests, RoundTripThroughEverySerializer)
{
    Transform& source = Root();
    source.SetLocalPosition(Vector3f(1, 2, 3));
    // Already of length 1, so reading it back has no reason to normalize it and the comparison
    // below can be exact.
    source.SetLocalRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    source.SetLocalScale(Vector3f(2, 3, 4));

    // References are left out, so the copies do not take over the source's place in the tree.
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source, kTransferSkipHierarchyReferences);
    TypeTree tree;
    // The type tree has to be built with the flags used for writing, or it would describe fields
    // that the bytes do not contain.
    BuildTypeTree(source, tree, kTransferSkipHierarchyReferences);
    Transform& binary = Root("Binary");
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes, kTransferSkipHierarchyReferences));
    Transform& converted = Root("Converted");
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree, kTransferSkipHierarchyReferences));
    // Swaps the buffer in place, so it must come after the two reads that expect native byte
    // order.
    SwapBytesAlongTree(bytes, tree);
    Transform& swapped = Root("Swapped");
    ASSERT_TRUE(ReadConvertingBytes(swapped, bytes, tree, kTransferSkipHierarchyReferences | kTransferSwapEndianness));
    for (Transform* copy : { &binary, &converted, &swapped })
    {
        // Reading into a live transform updates its slot at once.
        ExpectNear(Vector3f(1, 2, 3), copy->GetLocalPosition());
        ExpectNear(Vector3f(2, 3, 4), copy->GetLocalScale());
        EXPECT_EQ(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), copy->GetLocalRotation());
    }
}
}
