/*
 * Drives the physics manager through single steps and checks what reaches the transforms, the kit
 * actors, the message journal and the log. Most tests build game objects with bodies, let
 * transform moves travel to the actors through SyncTransforms, call Simulate, and then compare the
 * written-back or interpolated transform with the actor's own pose. Others exercise the job
 * dispatcher and the completion task directly on the kit scene, or call the controller callbacks
 * by hand. The manager, the kit scene, the journal and the controller hit list are shared between
 * tests, so each test starts from a reset or cleared state and releases what it created.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Dynamics/KitCallbacks.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Resets the manager and the journal before each test and destroys the test's game objects after
// it. The destructor body runs before the members are destroyed, so the objects go while `manager`
// still exists.
class PhysicsStepTest : public ::testing::Test
{
protected:
    PhysicsStepTest()
    {
        RecordingComponent::EnsureRegistered();
        RecordingComponent::Journal().clear();
        Manager().Reset();
    }
    ~PhysicsStepTest() override
    {
        // Newest first, so children go before the parents they were made under. Destroying a
        // parent first could leave later entries pointing at children already gone. For the same
        // reason a test must not destroy an object from Make itself.
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            DestroyObjectImmediate(*it);
    }
    PhysicsManager& Manager() { return manager.Get(); }

    GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        m_GameObjects.push_back(gameObject);
        return gameObject;
    }

    // A dynamic body with a unit sphere at the game object's world pose, in the kit scene and in
    // the bucket of its depth.
    static PhysicsBodyNode& AddBody(GameObject& gameObject, int32_t interpolate = 0)
    {
        Rigidbody* body = static_cast<Rigidbody*>(AddComponentUnchecked(gameObject, &Rigidbody::s_TypeRecord));
        AddComponentUnchecked(gameObject, &SphereCollider::s_TypeRecord);
        body->SetInterpolation(interpolate);
        return body->GetBodyNode();
    }

    // A recording component that asks for "OnDidVelocityChange"; the journal starts empty.
    static RecordingComponent* AddVelocityRecording(GameObject& gameObject, const char* label)
    {
        RecordingComponent* recording = AddRecording(gameObject, label);
        // The mask has 32 bits, so the index is wrapped to keep the shift in range: an index of 37
        // would give bit 5, a mask of 32.
        recording->m_SupportedMessages = 1u << (kDidVelocityChange.messageIndex & 31);
        gameObject.UpdateSupportedMessages();
        // Drops whatever adding the component recorded. A test that adds several recordings must
        // therefore add them all before the step it wants to observe.
        RecordingComponent::Journal().clear();
        return recording;
    }

    // Reads the pose from the kit and not from the Transform, so a test can tell the simulated
    // pose from the displayed one.
    static Vector3f ActorPosition(const PhysicsBodyNode& node)
    {
        const PhysicsKit::Vec3 p = node.actor->getGlobalPose().p;
        return Vector3f(p.x, p.y, p.z);
    }

    ScopedManager<PhysicsManager, kPhysicsManagerSlot> manager;
    std::vector<GameObject*> m_GameObjects;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Two bodies 70 levels apart start from one chain at height 10. The depth is enough to bring up
// the ordering warning, yet the root must still be written and notified before the deep body.
TEST_F(PhysicsStepTest, WriteBackGoesParentsFirstAndDeepBodiesLast)
{
    LogRecorder log;
    GameObject* root = Make("Root");
    root->QueryTransform()->SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    GameObject* deepest = root;
    for (int32_t level = 0; level < 70; ++level)
        deepest = Make("Level", deepest);
    // The deep body is linked first; its bucket still comes after the root's.
    PhysicsBodyNode& deep = AddBody(*deepest);
    PhysicsBodyNode& parent = AddBody(*root);
    EXPECT_FALSE(log.WithPrefix("Too deep hierarchy to perform rigidbody ordering.").empty());
    AddVelocityRecording(*deepest, "deep");
    AddVelocityRecording(*root, "root");

    Manager().Simulate(0.1f);
    // Had the child been written first, moving the parent afterwards would have carried it along.
    ExpectNear(root->QueryTransform()->GetPosition(), ActorPosition(parent));
    ExpectNear(deepest->QueryTransform()->GetPosition(), ActorPosition(deep));
    EXPECT_LT(ActorPosition(deep).y, 10.0f);
    // One message per body, root first, although the deep body was linked first: the order follows
    // depth, not creation.
    EXPECT_EQ(RecordingComponent::Journal(), "root:OnDidVelocityChange deep:OnDidVelocityChange ");
}

// The message handler runs while the step is still in progress, so its nested Simulate has to be
// turned away with one log entry, and the outer step has to finish normally.
TEST_F(PhysicsStepTest, SimulateFromInsideTheStepIsRefused)
{
    LogRecorder log;
    GameObject* ball = Make("Ball");
    AddBody(*ball);
    RecordingComponent* recording = AddVelocityRecording(*ball, "ball");
    recording->m_OnMessage = [](RecordingComponent&) { GetPhysicsManager()->Simulate(0.02f); };
    // The scene's timestamp serves as a step counter: a nested step that got through would leave
    // it at before + 2.
    const uint32_t before = GetKitScene()->getTimestamp();
    Manager().Simulate(0.02f);
    EXPECT_EQ(GetKitScene()->getTimestamp(), before + 1);
    EXPECT_EQ(log.WithPrefix("Physics.Simulate(...) was called from a physics callback.").size(), 1u);
    EXPECT_FALSE(Manager().IsInSimulation());
}

TEST_F(PhysicsStepTest, TransformMovesReachTheActorBeforeTheStep)
{
    GameObject* ball = Make("Ball");
    PhysicsBodyNode& body = AddBody(*ball);
    ball->QueryTransform()->SetPosition(Vector3f(3.0f, 50.0f, 0.0f));
    Manager().SyncTransforms();
    ExpectNear(ActorPosition(body), Vector3f(3.0f, 50.0f, 0.0f));

    // The step's own write-back does not come back as a move.
    Manager().Simulate(0.02f);
    const Vector3f written = ball->QueryTransform()->GetPosition();
    // Moves the actor behind the transform's back. If the step's write-back had been queued as a
    // move, the next SyncTransforms would push the transform's height of nearly 50 over this 7.
    body.actor->setGlobalPose({ { 0.0f, 7.0f, 0.0f }, {} });
    Manager().SyncTransforms();
    ExpectNear(ActorPosition(body), Vector3f(0.0f, 7.0f, 0.0f));
    EXPECT_LT(written.y, 50.0f);
}

// Follows one body through the stored previous pose, the interpolated display, the return to the
// simulated pose and a move by script.
TEST_F(PhysicsStepTest, InterpolationStartsFromThePoseBeforeTheStep)
{
    GameObject* ball = Make("Ball");
    ball->QueryTransform()->SetPosition(Vector3f(0.0f, 20.0f, 0.0f));
    PhysicsBodyNode& body = AddBody(*ball, 1);
    Manager().Simulate(0.1f);
    EXPECT_EQ(body.interpolation.teleported, 0);
    ExpectNear(body.interpolation.previousPosition, Vector3f(0.0f, 20.0f, 0.0f));
    const Vector3f stepped = ActorPosition(body);

    // No time has passed since the step, so the body is shown where it was before it.
    Manager().InterpolateBodies();
    ExpectNear(ball->QueryTransform()->GetPosition(), Vector3f(0.0f, 20.0f, 0.0f));
    // Undoes the display pose: the transform goes from height 20 back to where the step really
    // left the body.
    Manager().ResetInterpolatedTransforms();
    ExpectNear(ball->QueryTransform()->GetPosition(), stepped);

    // A body moved by script is not interpolated until the next step.
    ball->QueryTransform()->SetPosition(Vector3f(0.0f, 30.0f, 0.0f));
    Manager().InterpolateBodies();
    EXPECT_EQ(body.interpolation.teleported, 1);
    ExpectNear(ball->QueryTransform()->GetPosition(), Vector3f(0.0f, 30.0f, 0.0f));
}

// The transform stays at 20 while the actor sleeps at 5. The two differ on purpose, so a
// write-back or an interpolation of the sleeper would show up as a changed transform.
TEST_F(PhysicsStepTest, SleepingBodiesAreNeitherWrittenBackNorInterpolated)
{
    GameObject* sleeper = Make("Sleeper");
    sleeper->QueryTransform()->SetPosition(Vector3f(0.0f, 20.0f, 0.0f));
    PhysicsBodyNode& body = AddBody(*sleeper, 1);
    body.actor->setGlobalPose({ { 0.0f, 5.0f, 0.0f }, {} });
    // Comes after the pose change, so that sleeping is the last thing done to the actor before the
    // step.
    body.actor->putToSleep();
    // An awake body beside the sleeper, so the step has something to move.
    AddBody(*Make("Faller"));
    Manager().Simulate(0.1f);
    EXPECT_TRUE(body.actor->isSleeping());
    ExpectNear(ActorPosition(body), Vector3f(0.0f, 5.0f, 0.0f));
    Manager().InterpolateBodies();
    Manager().ResetInterpolatedTransforms();
    ExpectNear(sleeper->QueryTransform()->GetPosition(), Vector3f(0.0f, 20.0f, 0.0f));
}

TEST_F(PhysicsStepTest, PreparationCoversManyInterpolatingBodies)
{
    // More nodes than one preparation job takes.
    std::vector<PhysicsBodyNode*> bodies;
    for (int32_t i = 0; i < 600; ++i)
    {
        GameObject* ball = Make("Ball");
        ball->QueryTransform()->SetPosition(Vector3f(float(i) * 2.0f, 5.0f, 0.0f));
        // Keeps the node's address, which relies on nodes staying in place while later bodies are
        // added.
        bodies.push_back(&AddBody(*ball, 1));
    }
    Manager().Simulate(0.02f);
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        ASSERT_EQ(bodies[i]->interpolation.teleported, 0) << i;
        // Exact comparison is fine here: the positions are even whole numbers up to 1198, which a
        // float holds without rounding. The distinct x values also expose a node that was skipped
        // or mixed up with another.
        ASSERT_EQ(bodies[i]->interpolation.previousPosition.x, float(i) * 2.0f) << i;
    }
}

// Queues the same diagnostic for two steps in a row and expects a single log line from both
// together.
TEST_F(PhysicsStepTest, MeshDiagnosticsAreLoggedOnceByTheNextStep)
{
    LogRecorder log;
    PhysicsMeshDiagnostic entry;
    entry.prefix = "Couldn't cook the mesh.";
    entry.warning = true;
    entry.hasMesh = true;
    entry.meshName = "Rock";
    for (int32_t i = 0; i < 2; ++i)
    {
        Manager().QueueMeshDiagnostic(entry);
        Manager().Simulate(0.02f);
        // The entry lives on the stack and is queued again in the next round, so each step must
        // unlink it, even when it logs nothing.
        EXPECT_FALSE(entry.IsInList());
    }
    const auto logged = log.WithPrefix("Couldn't cook the mesh.");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].type, kLogTypeWarning);
    EXPECT_EQ(logged[0].message, "Couldn't cook the mesh. Mesh asset path \"\" Mesh name \"Rock\"");
}

// The indices 35, 46 and 50 are positions in the step table, in the order of the names below, and
// have to follow the table if it is renumbered.
TEST(PhysicsPlayerLoop, TheThreePhysicsStepsAreInstalled)
{
    const PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    // "EarlyUpdate/PhysicsResetInterpolatedTransformPosition", "FixedUpdate/PhysicsFixedUpdate", "PreUpdate/PhysicsUpdate".
    for (uint32_t step : { 35u, 46u, 50u })
        EXPECT_NE(table.nativeSteps[step], nullptr) << step;
}

// Counts its run and its release.
struct CountingKitTask : PhysicsKit::BaseTask
{
    void run() override { ++runs; }
    void release() override { ++releases; }
    // Atomic because a job thread may count while the test thread polls.
    std::atomic<int32_t> runs { 0 };
    std::atomic<int32_t> releases { 0 };
};

TEST(PhysicsJobDispatcher, KitTasksRunAsJobsAndAreReleased)
{
    PhysxJobDispatcher dispatcher;
    // One more than the job system's own workers: with 3 job workers the dispatcher reports 4.
    EXPECT_EQ(dispatcher.getWorkerCount(), uint32_t(GetJobWorkerCount() + 1));
    CountingKitTask task;
    dispatcher.submitTask(task);
    // Waits for the release and not for the run, since the task is on the stack and must not go
    // away before the dispatcher's last call on it. The loop runs queued jobs itself, so it does
    // not depend on a free worker.
    while (task.releases.load() == 0)
    {
        if (!ExecuteOneJobIfAny())
            std::this_thread::yield();
    }
    EXPECT_EQ(task.runs.load(), 1);
    EXPECT_EQ(task.releases.load(), 1);
}

TEST(PhysicsCompletionTask, StepRunsThroughTheJobSystemAndWaitEndsWhenDone)
{
    ASSERT_NE(GetKitScene(), nullptr);
    PhysicsKit::RigidDynamic* ball = GetKitPhysics()->createRigidDynamic({ { 0.0f, 3.0f, 0.0f }, {} });
    ball->attachShape(*GetKitPhysics()->createShape(PhysicsKit::SphereGeometry(0.5f), *GetKitDefaultMaterial()));
    GetKitScene()->addActor(*ball);
    CompletionTask completion;
    EXPECT_STREQ(completion.getName(), "Completion Task");
    completion.Init(*GetKitScene());
    // This one reference belongs to the caller. It is given back only after simulate has been
    // handed the task, so the task cannot complete before the step is under way.
    EXPECT_EQ(completion.getReference(), 1);
    GetKitScene()->simulate(0.02f, &completion);
    completion.removeReference();
    completion.Wait();
    EXPECT_TRUE(completion.IsDone());
    // Fetching ends the step, so it comes after the wait and before the pose is read.
    EXPECT_TRUE(GetKitScene()->fetchResults(true));
    EXPECT_LT(ball->getGlobalPose().p.y, 3.0f);
    // Waiting again returns at once.
    completion.Wait();
    // The ball was put into the shared scene directly, so no fixture removes it.
    ball->release();
}

// Each step starts the same task again at once: the job that ran the last step's must have let
// go of it by then (and a task on the stack may go at the end of the test).
TEST(PhysicsCompletionTask, BackToBackStepsStartTheTaskAgainOnlyOnceTheLastStepLetGoOfIt)
{
    ASSERT_NE(GetKitScene(), nullptr);
    PhysicsKit::RigidDynamic* ball = GetKitPhysics()->createRigidDynamic({ { 0.0f, 3.0f, 0.0f }, {} });
    ball->attachShape(*GetKitPhysics()->createShape(PhysicsKit::SphereGeometry(0.5f), *GetKitDefaultMaterial()));
    GetKitScene()->addActor(*ball);
    // Declared before the task, so it outlives it and is there for all fifty steps.
    JobTestHelpers::BusyThreads busy;
    CompletionTask completion;
    // Fifty steps of 0.02 make one second of simulated time, all with the same task object.
    for (int32_t step = 0; step < 50; ++step)
    {
        completion.Init(*GetKitScene());
        // Init must leave no continuation from the round before, or the new step would start on a
        // task still tied to the old one.
        EXPECT_EQ(completion.getContinuation(), nullptr);
        GetKitScene()->simulate(0.02f, &completion);
        completion.removeReference();
        completion.Wait();
        ASSERT_TRUE(GetKitScene()->fetchResults(true)) << step;
    }
    EXPECT_LT(ball->getGlobalPose().p.y, 3.0f);
    ball->release();
}

// A controller standing on a kinematic actor with one sphere on the given layer byte.
struct TestController : PhysicsKit::Controller
{
    // The owner goes into userData and the layer into the shape's query filter, so the game
    // object's layer and the shape's layer can differ. The owner is only referenced and must
    // outlive the controller; the actor is released with it.
    explicit TestController(Component* owner, uint32_t layer)
    {
        userData = owner;
        actor = GetKitPhysics()->createRigidDynamic({});
        PhysicsKit::Shape* shape = GetKitPhysics()->createShape(PhysicsKit::SphereGeometry(0.5f), *GetKitDefaultMaterial());
        PhysicsKit::FilterData words;
        words.word0 = layer;
        shape->setQueryFilterData(words);
        actor->attachShape(*shape);
    }
    ~TestController() override { actor->release(); }
    PhysicsKit::RigidDynamic* getActor() const override { return actor; }
    PhysicsKit::RigidDynamic* actor;
};

// Sends the same hit twice, first from a controller whose object has only a Transform, then from
// one whose object carries a recording component. Only the second may be stored.
TEST_F(PhysicsStepTest, ControllerHitsAreKeptOnlyForObjectsThatHandleThem)
{
    GameObject* mover = Make("Mover");
    GameObject* quiet = Make("Quiet");
    TestController handling(AddRecording(*mover, "mover"), 0);
    TestController silent(quiet->QueryTransform(), 0);
    PhysicsKit::ControllerShapeHit hit {};
    hit.worldPos[1] = 2.0;
    hit.length = 0.5f;
    // A reference to the shared list, which is emptied before the test and again at its end so no
    // record of these stack controllers stays behind.
    dynamic_array<ControllerHitRecord>& hits = GetControllerHitReport().GetHits();
    hits.clear();
    hit.controller = &silent;
    GetControllerHitReport().onShapeHit(hit);
    EXPECT_TRUE(hits.empty());
    hit.controller = &handling;
    GetControllerHitReport().onShapeHit(hit);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].point, Vector3f(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(hits[0].moveLength, 0.5f);
    hits.clear();
}

// The shapes use layers 0 and 4 while the second game object is on 9, so each ignored pair can
// match only one of the two checks.
TEST_F(PhysicsStepTest, ControllersOnSeparatedLayersAreFilteredOut)
{
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    b->SetLayer(9);
    TestController first(a->QueryTransform(), 0);
    TestController second(b->QueryTransform(), 4);
    EXPECT_TRUE(GetControllerFilterCallback().filter(first, second));
    Manager().IgnoreLayerCollision(0, 4, true);
    EXPECT_FALSE(GetControllerFilterCallback().filter(first, second)) << "the shapes' layer bytes are separated";
    // Lifts the first separation again, so the last refusal can come only from the pair 0 and 9.
    Manager().IgnoreLayerCollision(0, 4, false);
    Manager().IgnoreLayerCollision(0, 9, true);
    EXPECT_FALSE(GetControllerFilterCallback().filter(first, second)) << "the game objects' layers are separated";
}

TEST_F(PhysicsStepTest, ControllerManagerFollowsTheScene)
{
    ASSERT_NE(ControllerManager::Get(), nullptr);
    PhysicsManager::RecreateSceneIfEmpty();
    // Both sides are read after the call, because the scene may have been replaced by a new one.
    EXPECT_EQ(&ControllerManager::Get()->getScene(), GetKitScene());
}
}
