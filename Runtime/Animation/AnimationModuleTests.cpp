/*
 * Tests the animation module's start and stop, its script class hook, bone matching and the skin
 * matrix job. The first test swaps global state, namely the module registry, the published
 * interface and class registrations, and has to put it back for the rest of the program. The later
 * ones build an animator whose avatar is a three-node chain, in which each node is the child of
 * the one before. The skin tests write a known pose into that animator, run the job directly or
 * through fences, and compare its matrices with ones worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorEvaluationRecords.h"
#include "Runtime/Animation/AnimatorSceneTestFixture.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/Animation/SkinPoseJob.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Graphics/Mesh/AnimatorSkinJobData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Transform/RectTransform.h"

namespace
{
// Stops just before the avatar's name, so it can both find the message and begin the full expected
// text.
const char* const kBoneMismatch = "The input bones do not match the skeleton of the Avatar(";

// The module's own registration, from a registry that holds nothing else; the engine's registry
// is put back at once.
ModuleRegistry AnimationModuleAlone()
{
    ModuleRegistry& registry = GetModuleRegistry();
    const ModuleRegistry engineModules = registry;
    registry = ModuleRegistry();
    // Registration always writes to the global registry, which is why that registry is emptied
    // around this call.
    RegisterModule_Animation();
    ModuleRegistry module = registry;
    registry = engineModules;
    return module;
}

// Resolves an attribute with an empty path and returns the custom type it was given, which shows
// whether a binding of that kind is in place for the class.
uint8_t CustomTypeOf(const TypeRecord* type, const char* attribute)
{
    GenericBinding binding;
    CreateGenericBinding(core::string(""), type, 0, core::string(attribute), false, binding);
    return binding.customType;
}

TEST(AnimationModule, StartPublishesTheInterfaceAndHooksAndStopTakesThemBack)
{
    ModuleRegistry module = AnimationModuleAlone();
    ASSERT_EQ(1u, module.m_ModuleSpecs.size());
    EXPECT_STREQ("Animation", module.m_ModuleSpecs[0]->name);
    EXPECT_EQ(1, module.m_InitializeCallbacks.GetCount());
    EXPECT_EQ(1, module.m_SecondPassCallbacks.GetCount());
    EXPECT_EQ(1, module.m_CleanupCallbacks.GetCount());

    // The test program runs the engine's modules; this test starts from a stopped one.
    const bool wasRunning = GetIAnimation() != nullptr;
    // Remembered so that the end of the test restarts the module only if it was running before.
    if (wasRunning)
        StopAnimationModule();
    CallbackArray<MonoScriptCache*>& scriptHook = GetGlobalCallbacks().scriptCacheBuilt;
    // Other code may have callbacks here as well, so the checks compare with this count rather
    // than with fixed numbers.
    const int32_t hooks = scriptHook.GetCount();
    // The class table the script hook reads is made on the main thread when the domain loads.
    CallbackArray<>& domainHook = GetGlobalCallbacks().afterManagedDomainLoaded;
    const int32_t domainHooks = domainHook.GetCount();
    ASSERT_EQ(nullptr, GetIAnimation());
    module.m_InitializeCallbacks.Invoke();
    ASSERT_NE(nullptr, GetIAnimation());
    EXPECT_EQ(&SkinPoseJob, SkinPoseJobHook);
    EXPECT_EQ(hooks + 1, scriptHook.GetCount());
    EXPECT_EQ(domainHooks + 1, domainHook.GetCount());

    // Classes initialised while the module runs register their bindings with it.
    UI::RectTransform::CleanupClass();
    // The class was initialised earlier, so it is cleaned up and initialised again to make it
    // register its binding with the module just started. The MonoBehaviour binding is renewed in
    // the same way.
    UI::RectTransform::InitializeClass();
    CleanupMonoBehaviourPropertyBinding();
    RegisterMonoBehaviourPropertyBinding();
    EXPECT_EQ(kRectTransformBindingKind, CustomTypeOf(&UI::RectTransform::s_TypeRecord, "m_AnchoredPosition.x"));
    EXPECT_EQ(kMonoBehaviourBindingKind, CustomTypeOf(&MonoBehaviour::s_TypeRecord, "m_Enabled"));

    module.m_CleanupCallbacks.Invoke();
    EXPECT_EQ(nullptr, GetIAnimation());
    EXPECT_EQ(nullptr, SkinPoseJobHook);
    EXPECT_EQ(hooks, scriptHook.GetCount());
    EXPECT_EQ(domainHooks, domainHook.GetCount());

    // Back to the state the other tests expect.
    CleanupMonoBehaviourPropertyBinding();
    // Both kinds are set to a null binding while the module is stopped; the proper ones are
    // registered again at the end.
    RegisterBindingInterface(&UI::RectTransform::s_TypeRecord, kRectTransformBindingKind, nullptr);
    RegisterBindingInterface(&MonoBehaviour::s_TypeRecord, kMonoBehaviourBindingKind, nullptr);
    // Start comes before the classes register again, because they do so through the running
    // module.
    if (wasRunning)
        StartAnimationModule();
    UI::RectTransform::CleanupClass();
    UI::RectTransform::InitializeClass();
    RegisterMonoBehaviourPropertyBinding();
}

TEST(AnimationModule, DestroyOwnedOfNullOnlyClearsThePointer)
{
    AnvoraAnimation animation;
    IAnimatedPropertyEvaluator* evaluator = nullptr;
    animation.DestroyOwned(evaluator);
    EXPECT_EQ(nullptr, evaluator);
}

// Hand-made class records: a behaviour base, a class derived from it carrying the sharing
// attribute, and an unrelated class.
struct ScriptClassRecords
{
    ScriptClassRecords()
    {
        Link(behaviour, nullptr, 0);
        Link(attribute, nullptr, 0);
        Link(unrelated, nullptr, 0);
        // The only record with a parent. Links run from one member to another, so an instance must
        // stay where it was built and not be copied.
        Link(derived, &behaviour, 1);
        derived.attributes = derivedAttributes;
        derived.attributeCount = 1;
    }

    struct Record;
    // Fills in the table of ancestors, indexed by depth, with the class itself last. A root holds
    // just itself; the derived class at depth 1 holds { behaviour, derived }. The table has two
    // entries, so depth may be 0 or 1 only.
    static void Link(Record& klass, OrvaneClass* parent, int32_t depth)
    {
        klass.parent = parent;
        klass.depth = depth;
        klass.supertypes = depth == 0 ? &klass.self[0] : klass.self;
        klass.self[0] = parent != nullptr ? parent : &klass;
        klass.self[depth] = &klass;
    }

    struct Record : OrvaneClass
    {
        Record() : OrvaneClass() {}
        OrvaneClass* self[2] = {};
    };
    Record behaviour, attribute, unrelated, derived;
    OrvaneClass* derivedAttributes[1] = { &attribute };
};

TEST(AnimationModule, ScriptClassHookMarksSharedStateMachineBehaviours)
{
    ScriptClassRecords classes;
    AnimationScriptingClasses& table = GetAnimationScriptingClasses();
    // The table is shared by the whole program, so both handles are kept and put back as soon as
    // the hook has run, ahead of the checks.
    void* const saved[2] = { table.handles[kStateMachineBehaviourSlot], table.handles[kSharedBetweenAnimatorsAttributeSlot] };
    table.handles[kStateMachineBehaviourSlot] = static_cast<OrvaneClass*>(&classes.behaviour);
    table.handles[kSharedBetweenAnimatorsAttributeSlot] = static_cast<OrvaneClass*>(&classes.attribute);

    MonoScriptCache shared, plain;
    // Converts to the base class pointer first; the reinterpret_cast then starts from the address
    // of the OrvaneClass part, not of the Record around it.
    shared.klass = reinterpret_cast<ScriptingClassPtr>(static_cast<OrvaneClass*>(&classes.derived));
    plain.klass = reinterpret_cast<ScriptingClassPtr>(static_cast<OrvaneClass*>(&classes.unrelated));
    SetStateMachineBehaviourFlags(&shared);
    SetStateMachineBehaviourFlags(&plain);
    table.handles[kStateMachineBehaviourSlot] = saved[0];
    table.handles[kSharedBetweenAnimatorsAttributeSlot] = saved[1];

    EXPECT_TRUE(shared.isStateMachineBehaviour);
    EXPECT_TRUE(shared.isSharedBetweenAnimators);
    EXPECT_FALSE(plain.isStateMachineBehaviour);
    EXPECT_FALSE(plain.isSharedBetweenAnimators);
    // The caches go out of scope without still pointing at the hand-made records.
    shared.klass = plain.klass = nullptr;
}

// An animator on "Hero" whose avatar is a chain of three nodes with the given ids.
class AnimationModuleAnimatorTest : public AnimatorSceneTest
{
protected:
    Animator* MakeAnimator(bool keepHierarchy, const uint32_t (&ids)[3])
    {
        avatar = static_cast<Avatar*>(Object::Produce(&Avatar::s_TypeRecord, &Avatar::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
        avatar->SetName("Rig");
        m_Objects.push_back(avatar);
        RuntimeBaseAllocator& allocator = avatar->GetAllocator();
        Skeleton* skeleton = CreateSkeleton(3, 0, allocator);
        for (uint32_t i = 0; i < 3; ++i)
        {
            skeleton->m_ID[i] = ids[i];
            // Gives the parents -1, 0 and 1: node 0 is the root and each later node hangs from the
            // one before.
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        }
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
        avatar->SetAvatarConstant(CreateAvatarConstant(skeleton, pose, pose, nullptr, nullptr, -1, xform(), allocator), 0);
        // The avatar is attached by instance ID, and the hierarchy flag chooses between an
        // animator that keeps its transforms and an optimised one.
        return MakeHero(nullptr, [&](Animator& animator) {
            animator.m_Avatar = avatar->GetInstanceID();
            animator.m_HasTransformHierarchy = keepHierarchy;
        });
    }

    Avatar* avatar = nullptr;
    AnvoraAnimation module;
};

TEST_F(AnimationModuleAnimatorTest, BoneMatchingStopsAtTheFirstUnknownBone)
{
    Animator* animator = MakeAnimator(false, { 10, 20, 30 });
    LogRecorder log;
    const uint32_t bones[3] = { 20, 99, 30 };
    // The value 7 is no valid result for a three-node skeleton, so an entry still holding it was
    // never written.
    int16_t nodes[3] = { 7, 7, 7 };
    EXPECT_FALSE(module.MatchSkeletonBones(*animator, bones, 3, nodes));
    EXPECT_EQ(1, nodes[0]);
    EXPECT_EQ(-1, nodes[1]);
    // Bone 20 is node 1, bone 99 is unknown and gives -1, and the loop ends there, although bone
    // 30 would have matched.
    EXPECT_EQ(7, nodes[2]);
    ASSERT_EQ(1u, log.WithPrefix(kBoneMismatch).size());
    EXPECT_EQ(std::string(kBoneMismatch) + "Rig).\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
        log.WithPrefix(kBoneMismatch)[0].message);
    // The error is tied to the avatar, not to the animator.
    EXPECT_EQ(avatar->GetInstanceID(), log.WithPrefix(kBoneMismatch)[0].instanceID);

    const uint32_t known[2] = { 30, 10 };
    // Indices follow the order of the request, not of the skeleton: 30 is node 2 and 10 is node 0.
    EXPECT_TRUE(module.MatchSkeletonBones(*animator, known, 2, nodes));
    EXPECT_EQ(2, nodes[0]);
    EXPECT_EQ(0, nodes[1]);
    // With a count of 0 neither pointer is read, so both may be null.
    EXPECT_TRUE(module.MatchSkeletonBones(*animator, nullptr, 0, nullptr));
}

TEST_F(AnimationModuleAnimatorTest, AnAnimatorKeepingItsHierarchyMatchesNothing)
{
    Animator* animator = MakeAnimator(true, { 10, 20, 30 });
    const uint32_t bones[1] = { 10 };
    int16_t nodes[1] = { 7 };
    // Id 10 exists in the skeleton, but the hierarchy check comes first and returns before
    // anything is written.
    EXPECT_FALSE(module.MatchSkeletonBones(*animator, bones, 1, nodes));
    EXPECT_EQ(7, nodes[0]);
}

// A skin job over the animator's three nodes, writing into a 16-aligned buffer at `offset` bytes.
struct SkinJob
{
    // The job points at arrays inside this object, so the object must outlive the run and must not
    // be copied. The offset may be at most 16 bytes, the spare room at the end of the storage.
    explicit SkinJob(Animator& animator, size_t offset = 0)
    {
        job.animator = &animator;
        job.boneNodes = nodes;
        job.boneCount = 3;
        job.output = reinterpret_cast<Matrix4x4f*>(reinterpret_cast<uint8_t*>(storage) + offset);
        // Zeros are not an identity matrix, so a matrix the job skipped cannot pass for a written
        // one.
        std::memset(storage, 0, sizeof(storage));
    }
    // Steps in bytes from the job's output pointer, so it follows the same offset as the job.
    const Matrix4x4f& Out(int i) const { return *reinterpret_cast<const Matrix4x4f*>(reinterpret_cast<const uint8_t*>(job.output) + i * sizeof(Matrix4x4f)); }

    uint16_t nodes[3] = { 0, 1, 2 };
    // Three matrices of 16 floats plus four floats to spare; an offset of 8 bytes therefore still
    // fits.
    alignas(16) float storage[16 * 3 + 4];
    AnimatorSkinJobData job;
};

void ExpectMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    // The tolerance is needed because the quarter turn is built from a rounded quaternion.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], 1e-5f) << "element " << i;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Get takes the row, then the column, so the translation sits in the last column.
    matrix.Get(0, 3) = x;
    matrix.Get(1, 3) = y;
    matrix.Get(2, 3) = z;
    return matrix;
}

// Node 0 at the origin, node 1 one up, node 2 turned a quarter about z and one further up.
void PoseChain(Animator& animator)
{
    SkeletonPose& pose = *animator.GetAvatarData().m_Output->m_SkeletonPose;
    pose.m_X[1].t = Float4 { 0.0f, 1.0f, 0.0f, 0.0f };
    pose.m_X[2].t = Float4 { 0.0f, 1.0f, 0.0f, 0.0f };
    // A quarter turn about z has z = sin 45° and w = cos 45°, both about 0.7071.
    pose.m_X[2].q = Float4 { 0.0f, 0.0f, 0.70710678f, 0.70710678f };
}

// Node 2's expected global matrix: a quarter turn about z, two up.
Matrix4x4f TurnedTwoUp()
{
    Matrix4x4f matrix = Translation(0.0f, 2.0f, 0.0f);
    // The first column is where x goes, to +y; the second is where y goes, to -x.
    matrix.Get(0, 0) = 0.0f;
    matrix.Get(1, 0) = 1.0f;
    matrix.Get(0, 1) = -1.0f;
    matrix.Get(1, 1) = 0.0f;
    return matrix;
}

TEST_F(AnimationModuleAnimatorTest, SkinMatricesAreGlobalMatricesTimesBindPoses)
{
    Animator* animator = MakeAnimator(true, { 10, 20, 30 });
    ASSERT_NE(nullptr, animator->GetAvatarConstant());
    PoseChain(*animator);
    SharedMeshData mesh;
    for (int i = 0; i < 3; ++i)
        mesh.bindPose.push_back(Translation(0.0f, -float(i), 0.0f));

    SkinJob skin(*animator);
    skin.job.meshData = &mesh;
    SkinPoseJob(&skin.job);
    Matrix4x4f identity;
    identity.SetIdentity();
    ExpectMatrix(identity, skin.Out(0));
    // One up from the pose and one down from the bind pose cancel out.
    ExpectMatrix(identity, skin.Out(1));
    Matrix4x4f expected = TurnedTwoUp();
    // The drop (0, -2, 0) is turned before the node's own position is added. The turn takes -y to
    // +x, giving (2, 0, 0), and with (0, 2, 0) the translation becomes (2, 2, 0).
    expected.Get(0, 3) = 2.0f;   // the bind pose's drop of two, turned a quarter
    ExpectMatrix(expected, skin.Out(2));

    SkinJob direct(*animator);
    // A direct job needs no mesh and writes the global matrices as they are, so node 2 keeps its
    // plain position.
    direct.job.direct = 1;
    SkinPoseJob(&direct.job);
    ExpectMatrix(TurnedTwoUp(), direct.Out(2));
}

TEST_F(AnimationModuleAnimatorTest, SkinMatricesAreRelativeToTheRootBone)
{
    Animator* animator = MakeAnimator(true, { 10, 20, 30 });
    ASSERT_NE(nullptr, animator->GetAvatarConstant());
    PoseChain(*animator);
    SkinJob skin(*animator);
    // Matrices are then taken relative to node 2. Relative to itself that node is the identity,
    // even though it is both turned and raised.
    skin.job.rootNode = 2;
    SkinPoseJob(&skin.job);
    Matrix4x4f identity;
    identity.SetIdentity();
    ExpectMatrix(identity, skin.Out(2));
}

TEST_F(AnimationModuleAnimatorTest, WithoutAPoseEveryBoneGetsIdentityAndAnUnalignedOutputIsStillFilled)
{
    Animator* animator = MakeAnimator(false, { 10, 20, 30 });   // generic, optimised: no skeleton pose
    LogRecorder log;
    // Eight bytes past a 16-byte boundary, so the output is misaligned on purpose.
    SkinJob skin(*animator, 8);
    SkinPoseJob(&skin.job);
    // Each problem is logged once for the job, not once per bone, and neither keeps the matrices
    // from being written.
    EXPECT_EQ(1u, log.WithPrefix("Skin matrices must be 16-byte aligned").size());
    EXPECT_EQ(1u, log.WithPrefix("no animated pose. thread failure.").size());
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int i = 0; i < 3; ++i)
        ExpectMatrix(identity, skin.Out(i));
}

TEST_F(AnimationModuleAnimatorTest, AReleasedJobDropsItsMeshReferenceAndRunsAfterThePoseFence)
{
    Animator* animator = MakeAnimator(true, { 10, 20, 30 });
    ASSERT_NE(nullptr, animator->GetAvatarConstant());
    SharedMeshData* mesh = new (AllocateWithLabel(sizeof(SharedMeshData), alignof(SharedMeshData), kMemGeometry, 0, "", 0)) SharedMeshData();
    // One reference for the test and one for the job, which gives its own up when it finishes.
    mesh->AddRef();
    alignas(16) Matrix4x4f output[3];
    AnimatorSkinJobData* job = new (AllocateWithLabel(sizeof(AnimatorSkinJobData), 16, kMemTempJobAlloc, 0, "", 0)) AnimatorSkinJobData();
    // Static storage, so the node list stays valid however long the scheduled job takes.
    static const uint16_t kNodes[3] = { 0, 1, 2 };
    job->animator = animator;
    job->boneNodes = kNodes;
    job->boneCount = 3;
    job->meshData = mesh;
    // Makes the job drop its mesh reference after running. The test does not touch the job again
    // once it is scheduled.
    job->release = 1;
    job->output = output;

    // The pose is written by a job in the animator's fence; the skin job must see it.
    JobFence& fence = animator->GetPoseJobFence();
    // The pose is written by this job and not by the test thread, so correct matrices prove that
    // the skin job waited for it.
    ScheduleJob(fence, [](void* data) { PoseChain(*static_cast<Animator*>(data)); }, animator);
    JobFence skinFence;
    ScheduleJobAfter(skinFence, &SkinPoseJob, job, fence);
    // The local name refers to the animator's own fence, so this makes the animator's fence cover
    // the skin job as well. Completing it waits for both jobs.
    fence = skinFence;
    CompleteJobFence(fence);
    // The mesh has no bind poses here, so the result is node 2's plain global matrix.
    ExpectMatrix(TurnedTwoUp(), output[2]);
    // Only the test's reference is left, and the release below gives that up.
    EXPECT_EQ(1, mesh->GetRefCount());
    mesh->Release();
}
}
