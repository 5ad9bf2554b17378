/*
 * Connects the physics kit to the engine's log, allocator, job system and layer rules, and owns
 * the kit's controller manager. Kit tasks run as engine jobs, and the last one of a step lets go
 * of the CompletionTask on which the main thread waits. Init must therefore precede each step and
 * Wait must follow it. Controller moves append touches to a shared hit list, while the filter
 * decides which controllers may collide at all.
 */
#include "Runtime/Dynamics/KitCallbacks.h"

#include <cstdio>
#include <thread>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"

void ErrorStream::reportError(int32_t code, const char* message, const char* file, int32_t line)
{
    if (code == PhysicsKit::kErrorDebugWarning || code == PhysicsKit::kErrorPerfWarning)
        return;
    char text[10240];
    // Long messages are cut to fit: the prefix takes 16 characters and the terminator one, which
    // leaves 10223 for the kit's text.
    std::snprintf(text, sizeof(text), "[Physics.PhysX] %s", message != nullptr ? message : "");
    text[sizeof(text) - 1] = 0;
    if (code == PhysicsKit::kErrorDebugInfo)
    {
        LogEntry entry;
        entry.message = text;
        entry.mode = kLogModeLog;
        LogMessage(entry);
    }
    LogEntry entry;
    entry.message = text;
    entry.file = file != nullptr ? file : "";
    entry.line = line;
    entry.mode = kLogModeError;
    LogMessage(entry);
}

void* NovodexAllocator::allocate(size_t size, const char*, const char* file, int32_t line)
{
    return AllocateWithLabel(size, 16, kMemPhysics, kAllocateOptionNone, file != nullptr ? file : "", line);
}

void NovodexAllocator::deallocate(void* pointer)
{
    // The label has to match the one used in allocate.
    FreeWithLabel(pointer, kMemPhysics);
}

namespace
{
void RunKitTask(void* userData)
{
    PhysicsKit::BaseTask* task = static_cast<PhysicsKit::BaseTask*>(userData);
    task->run();
    // Releasing lets the task's continuation proceed and may end the task's life, so nothing may
    // touch it afterwards.
    task->release();
}
}

void PhysxJobDispatcher::submitTask(PhysicsKit::BaseTask& task)
{
    // No fence is needed, because the kit tracks the order of its tasks through their
    // continuations.
    ScheduleJobNoFence(RunKitTask, &task);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    // One more than the job workers, so 7 workers report 8; a thread inside CompletionTask::Wait
    // runs jobs too.
    return static_cast<uint32_t>(GetJobWorkerCount() + 1);
}

CompletionTask::~CompletionTask()
{
    m_TaskManager = nullptr;
}

void CompletionTask::Init(PhysicsKit::Scene& scene)
{
    // The null continuation means that nothing follows this task. The done flag still holds true
    // from the previous step and is lowered here, or Wait would return at once.
    setContinuation(scene.getTaskManager(), nullptr);
    m_Scene = &scene;
    m_Done.store(false, std::memory_order_release);
}

void CompletionTask::Wait()
{
    // Ends only through release, so waiting on a task whose references are never dropped loops
    // forever. Yielding covers the time when the remaining work is already running on other
    // threads.
    while (!IsDone())
    {
        if (!ExecuteOneJobIfAny())
            std::this_thread::yield();
    }
}

// Empty because completion is signalled in release, after the kit has finished with the task.
void CompletionTask::run()
{
}

void CompletionTask::release()
{
    LightCpuTask::release();
    // Pairs with the acquire load in IsDone, so a waiter that sees true also sees what was written
    // before it. No member may be used after this store.
    m_Done.store(true, std::memory_order_release);
}

ControllerHitReport::ControllerHitReport() : m_Hits(kMemPhysics)
{
}

void ControllerHitReport::onShapeHit(const PhysicsKit::ControllerShapeHit& hit)
{
    Record(hit, hit.shape != nullptr ? hit.shape->userData : nullptr);
}

void ControllerHitReport::onControllerHit(const PhysicsKit::ControllersHit& hit)
{
    Record(hit, hit.other != nullptr ? hit.other->userData : nullptr);
}

void ControllerHitReport::Record(const PhysicsKit::ControllerHit& hit, void* other)
{
    const Component* mover = hit.controller != nullptr ? static_cast<const Component*>(hit.controller->userData) : nullptr;
    GameObject* gameObject = mover != nullptr ? mover->GetGameObjectPtr() : nullptr;
    // Touches nobody listens for are dropped here, which keeps the list short. Repeated touches of
    // the same collider are not merged.
    if (gameObject == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
        return;
    ControllerHitRecord record;
    // The user data comes in as an untyped pointer, so it must have been stored as a Component
    // pointer for this cast to be valid.
    record.collider = static_cast<Component*>(other);
    record.point = Vector3f(float(hit.worldPos[0]), float(hit.worldPos[1]), float(hit.worldPos[2]));
    record.normal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
    record.moveDirection = Vector3f(hit.dir.x, hit.dir.y, hit.dir.z);
    record.moveLength = hit.length;
    m_Hits.push_back(record);
}

namespace
{
const GameObject* GameObjectOf(const PhysicsKit::Controller& controller)
{
    const Component* component = static_cast<const Component*>(controller.userData);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

// The layer byte of the query words of the first shape of the controller's actor; -1 without one.
int32_t FirstShapeLayer(const PhysicsKit::Controller& controller)
{
    PhysicsKit::RigidDynamic* actor = controller.getActor();
    PhysicsKit::Shape* shape = nullptr;
    // Room for a single shape is enough, as only the first one counts.
    if (actor == nullptr || actor->getShapes(&shape, 1) == 0)
        return -1;
    return int32_t(shape->getQueryFilterData().word0 & 0xFF);
}

PhysicsKit::ControllerManager* g_ControllerManager = nullptr;
}

// Returning true lets the pair collide, which is also the answer when the manager or a game object
// is missing. The shape layers are a second test: objects on layers 8 and 9 that may collide are
// still kept apart if their shapes carry 8 and 10 and the matrix ignores that pair. A controller
// without a shape skips this second test.
bool ControllerFilterCallback::filter(const PhysicsKit::Controller& a, const PhysicsKit::Controller& b)
{
    const PhysicsManager* manager = GetPhysicsManager();
    const GameObject* gameObjectA = GameObjectOf(a);
    const GameObject* gameObjectB = GameObjectOf(b);
    if (manager == nullptr || gameObjectA == nullptr || gameObjectB == nullptr)
        return true;
    if (manager->GetIgnoreLayerCollision(int32_t(gameObjectA->GetLayer()), int32_t(gameObjectB->GetLayer())))
        return false;
    const int32_t layerA = FirstShapeLayer(a);
    const int32_t layerB = FirstShapeLayer(b);
    return layerA < 0 || layerB < 0 || !manager->GetIgnoreLayerCollision(layerA, layerB);
}

ControllerHitReport& GetControllerHitReport()
{
    static ControllerHitReport s_Report;
    return s_Report;
}

ControllerFilterCallback& GetControllerFilterCallback()
{
    static ControllerFilterCallback s_Filter;
    return s_Filter;
}

// Expects that no manager is held, since the pointer is overwritten; Recreate releases the old one
// first. Without a kit scene nothing is made, so Get can return null.
void ControllerManager::Create()
{
    if (GetKitScene() != nullptr)
        g_ControllerManager = PhysicsKit::CreateControllerManager(*GetKitScene());
}

void ControllerManager::Release()
{
    if (g_ControllerManager != nullptr)
        g_ControllerManager->release();
    g_ControllerManager = nullptr;
}

void ControllerManager::Recreate()
{
    // A manager that was never made, or was already released, is not brought to life here.
    if (g_ControllerManager == nullptr)
        return;
    Release();
    Create();
}

PhysicsKit::ControllerManager* ControllerManager::Get()
{
    return g_ControllerManager;
}
