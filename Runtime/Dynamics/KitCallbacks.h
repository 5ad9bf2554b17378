#pragma once

#include <atomic>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitControllers.h"
#include "Platform/PhysicsKit/PhysicsKitTasks.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

class Component;

// The kit's error callback: its messages become engine errors; debug warnings and performance
// warnings are dropped. May be called from any kit thread.
class ErrorStream : public PhysicsKit::ErrorCallback
{
public:
    void reportError(int32_t code, const char* message, const char* file, int32_t line) override;
};

// The kit's allocator: 16-byte aligned blocks under the "Physics" label, from any kit thread.
class NovodexAllocator : public PhysicsKit::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int32_t line) override;
    void deallocate(void* pointer) override;
};

// Runs the kit's step tasks on the engine's job workers, one job each.
class PhysxJobDispatcher : public PhysicsKit::CpuDispatcher
{
public:
    void submitTask(PhysicsKit::BaseTask& task) override;
    uint32_t getWorkerCount() const override;
};

// The continuation of one physics step: the kit runs it once the step's work is done, which
// raises its done flag. The main thread waits for it while running engine jobs, so the step's
// tasks make progress even when every worker is busy.
class CompletionTask : public PhysicsKit::LightCpuTask
{
public:
    ~CompletionTask() override;

    // Takes part in the scene's next step with the caller's own reference.
    void Init(PhysicsKit::Scene& scene);
    // Runs queued engine jobs, or yields, until the task has run; at once when it already has.
    void Wait();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }

    void run() override;
    // Lets go of the continuation, then raises the done flag: the waiter may Init the task for
    // the next step, or destroy it, as soon as it sees the flag.
    void release() override;
    const char* getName() const override { return "Completion Task"; }

private:
    std::atomic<bool> m_Done { false };
    PhysicsKit::Scene* m_Scene = nullptr;
};

// One touch of a moving character controller whose game object handles "OnControllerColliderHit".
struct ControllerHitRecord
{
    Component* collider;  // the Collider hit, or the other controller's component
    Vector3f point;       // world space
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Collects the touches of controller moves; whoever moves a controller sends the message per
// record afterwards and empties the list. One global instance.
class ControllerHitReport : public PhysicsKit::UserControllerHitReport
{
public:
    ControllerHitReport();
    void onShapeHit(const PhysicsKit::ControllerShapeHit& hit) override;
    void onControllerHit(const PhysicsKit::ControllersHit& hit) override;
    void onObstacleHit(const PhysicsKit::ControllerObstacleHit&) override {}

    dynamic_array<ControllerHitRecord>& GetHits() { return m_Hits; }

private:
    void Record(const PhysicsKit::ControllerHit& hit, void* other);
    dynamic_array<ControllerHitRecord> m_Hits;
};

// Two controllers collide unless the layer collision matrix separates their game objects, or
// the layer bytes of their actors' first shapes. One global instance.
class ControllerFilterCallback : public PhysicsKit::ControllerFilterCallback
{
public:
    bool filter(const PhysicsKit::Controller& a, const PhysicsKit::Controller& b) override;
};

ControllerHitReport& GetControllerHitReport();
ControllerFilterCallback& GetControllerFilterCallback();

// The kit's one controller manager, bound to the current kit scene.
class ControllerManager
{
public:
    static void Create();
    static void Release();
    // Makes it again for the current scene, when one exists.
    static void Recreate();
    static PhysicsKit::ControllerManager* Get();
};
