/*
 * Sets up a complete physics world for each test and tears it down again. The fixture creates
 * foundation, physics, material and scene in that order, and releases its actors first, then the
 * scene, physics and foundation. Its filter shader reads two globals, which tests may change and
 * the constructor resets. The dispatcher, allocator and error callback are simple stand-alone
 * implementations that tests can also use without the fixture.
 */
#pragma once

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKit.h"

// A kit with a scene, a material and helpers that add a ground box and falling balls, for the
// kit's own tests.
namespace PhysicsKitTesting
{
using namespace PhysicsKit;

// Runs every task on a thread of its own; the threads are joined when the dispatcher goes.
class ThreadDispatcher : public CpuDispatcher
{
public:
    ~ThreadDispatcher() override { JoinAll(); }
    void submitTask(BaseTask& task) override
    {
        // The new thread takes the same lock first, so it cannot record its id before it has been
        // stored in m_Threads.
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Threads.emplace_back([&task, this] {
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                ranOn.push_back(std::this_thread::get_id());
            }
            task.run();
            // The task may delete itself here, so nothing may touch it afterwards.
            task.release();
        });
    }
    // Only a reported figure that callers size their work by; submitTask starts a thread for every
    // task whatever the number.
    uint32_t getWorkerCount() const override { return 4; }
    void JoinAll()
    {
        // The threads are swapped out and joined without the lock, since each needs it to record
        // its id and joining under it could deadlock. A task submitted during the join lands in
        // m_Threads and waits for the next call.
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            threads.swap(m_Threads);
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    std::vector<std::thread::id> ranOn;

private:
    std::mutex m_Lock;
    std::vector<std::thread> m_Threads;
};

struct RecordingErrors : ErrorCallback
{
    // Keeps the code and message as one string, such as "4 text", and drops the file and line.
    void reportError(int32_t code, const char* message, const char*, int32_t) override { reports.push_back(std::to_string(code) + " " + message); }
    std::vector<std::string> reports;
};

struct HeapAllocator : AllocatorCallback
{
    // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes become 32.
    void* allocate(size_t size, const char*, const char*, int32_t) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* pointer) override { std::free(pointer); }
};

// Globals because the shader is a plain function with no fixture to reach.
inline bool g_SuppressAll = false;
inline uint16_t g_PairFlags = kPairSolveContact | kPairDetectDiscrete;

inline uint16_t TestShader(uint32_t, FilterData data0, uint32_t, FilterData data1, uint16_t& pairFlags)
{
    pairFlags = g_PairFlags;
    // The conditional applies to the whole "or" expression. Bit 0x10 on either shape is enough to
    // suppress the pair.
    return g_SuppressAll || ((data0.word2 | data1.word2) & 0x10) ? kFilterSuppress : kFilterDefault;
}

class PhysicsKitTest : public ::testing::Test
{
protected:
    explicit PhysicsKitTest(CpuDispatcher* dispatcher = nullptr)
    {
        foundation = CreateFoundation(kVersion, allocator, errors);
        physics = CreatePhysics(kVersion, *foundation, TolerancesScale());
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        SceneDesc desc;
        desc.cpuDispatcher = dispatcher;
        desc.gravity = { 0.0f, -9.81f, 0.0f };
        desc.filterShader = TestShader;
        scene = physics->createScene(desc);
        // Undoes what an earlier test in the same process may have set.
        g_SuppressAll = false;
        g_PairFlags = kPairSolveContact | kPairDetectDiscrete;
    }
    ~PhysicsKitTest() override
    {
        for (RigidActor* actor : actors)
            actor->release();
        scene->release();
        physics->release();
        foundation->release();
    }

    // A static box of half extents (5, 0.5, 5) whose top is at y = 0.
    RigidStatic* AddGround(FilterData filter = {})
    {
        RigidStatic* ground = physics->createRigidStatic({ { 0.0f, -0.5f, 0.0f }, {} });
        Shape* shape = physics->createShape(BoxGeometry({ 5.0f, 0.5f, 5.0f }), *material);
        shape->setSimulationFilterData(filter);
        ground->attachShape(*shape);
        scene->addActor(*ground);
        actors.push_back(ground);
        return ground;
    }
    // The height is that of the ball's centre; with radius 0.5 it touches the ground at y = 0.5.
    RigidDynamic* AddBall(float height, FilterData filter = {})
    {
        RigidDynamic* ball = physics->createRigidDynamic({ { 0.0f, height, 0.0f }, {} });
        Shape* shape = physics->createShape(SphereGeometry(0.5f), *material);
        shape->setSimulationFilterData(filter);
        ball->attachShape(*shape);
        scene->addActor(*ball);
        actors.push_back(ball);
        return ball;
    }
    void Step(int32_t steps)
    {
        for (int32_t i = 0; i < steps; ++i)
        {
            // Results are fetched after every step because simulate starts no second step while
            // one is pending. Fifty steps make one simulated second.
            scene->simulate(0.02f);
            scene->fetchResults(true);
        }
    }

    RecordingErrors errors;
    HeapAllocator allocator;
    Foundation* foundation;
    Physics* physics;
    Material* material;
    Scene* scene;
    // The destructor releases everything listed here, so a test that creates its own actor adds it
    // and must not release it itself.
    std::vector<RigidActor*> actors;
};
}
