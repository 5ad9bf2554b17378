/*
 * Sorts freshly read objects into two queues while loading and drains them on the main thread
 * within a time budget. EnqueueForIntegration picks the queue by type and by whether an upload is
 * pending; IntegrateTimeSliced empties the uploads first, then the ids. An entry is popped only
 * after its object was taken, so an interrupted step resumes at the same entry.
 */
#include "Runtime/PreloadManager/IntegrationQueues.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/SerializedData/PersistentManager.h"

namespace
{
double ElapsedMilliseconds(uint64_t startTicks)
{
    return static_cast<double>(TicksToNanoseconds(GetHighResolutionTicks() - startTicks)) / 1000000.0;
}

// Classes whose objects need nothing from the rest of their file before they awake; the
// texture first. Looked up once: classes are registered before anything loads.
const TypeRecord* const* DirectlyIntegratedTypes()
{
    static const TypeRecord* const types[] = {
        FindTypeByName("Texture", 0), FindTypeByName("AnimationClip", 0), FindTypeByName("AudioClip", 0), FindTypeByName("Mesh", 0),
    };
    return types;
}

bool IsDerivedFromAny(const Object& object, const TypeRecord* const* types, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // A null entry in the table matches nothing.
        if (types[i] != nullptr && object.IsDerivedFrom(types[i]))
            return true;
    }
    return false;
}

// Takes and awakes one object; false when the integration lock is busy.
bool TakeQueued(InstanceID id)
{
    PersistentManager& persistent = GetPersistentManager();
    if (!persistent.TryLockIntegration())
        return false;
    persistent.TakeAndAwakeAwaiting(id);
    return true;
}
}

bool IntegrationQueues::IntegrateTimeSliced(float budgetMilliseconds)
{
    const uint64_t start = GetHighResolutionTicks();
    // The clock is read between objects, so one slow object can overrun the budget. A budget of
    // zero or less takes nothing and just reports whether both queues are empty.
    while (ElapsedMilliseconds(start) < budgetMilliseconds)
    {
        PendingUploadEntry* upload = uploads.Peek();
        if (upload == nullptr)
            break;
        // Uploads finish in queue order: an unfinished one at the front also holds back those
        // behind it and the ids queue.
        if (!AsyncUploadManager::HasCompleted(upload->record, upload->fence) || !TakeQueued(upload->instanceID))
            return false;
        uploads.Pop();
    }
    while (ElapsedMilliseconds(start) < budgetMilliseconds)
    {
        InstanceID* id = ids.Peek();
        if (id == nullptr)
            break;
        if (!TakeQueued(*id))
            return false;
        ids.Pop();
    }
    return uploads.IsEmpty() && ids.IsEmpty();
}

void EnqueueForIntegration(void* userData, Object* object)
{
    if (object == nullptr)
        return;
    IntegrationQueues& queues = *static_cast<IntegrationQueues*>(userData);
    const TypeRecord* const* types = DirectlyIntegratedTypes();
    const bool isTexture = IsDerivedFromAny(*object, types, 1);
    if (isTexture)
    {
        AsyncUploadRecord* record = nullptr;
        uint64_t fence = 0;
        AsyncUploadManager::GetUploadHandle(*object, record, fence);
        // Without a record or a fence there is no upload to wait for, and the texture falls
        // through to the ids queue.
        if (record != nullptr && fence != 0)
        {
            queues.uploads.Push({ record, fence, object->GetInstanceID() });
            return;
        }
    }
    if (isTexture || IsDerivedFromAny(*object, types + 1, 3))
        queues.ids.Push(object->GetInstanceID());
}
