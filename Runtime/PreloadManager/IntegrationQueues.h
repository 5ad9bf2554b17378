#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/PreloadManager/ChunkedQueue.h"

class Object;
struct AsyncUploadRecord;

// A texture read while its data is still on its way to the graphics device.
struct PendingUploadEntry
{
    AsyncUploadRecord* record;
    uint64_t fence;
    InstanceID instanceID;
};

// The objects one load operation has read and the main thread still has to integrate. The
// loading thread fills both queues, the main thread drains them; objects still uploading wait in
// their own queue so that the main thread never waits for the device.
class IntegrationQueues
{
public:
    explicit IntegrationQueues(MemLabelId label) : ids(label), uploads(label) {}

    // Main thread: takes and awakes queued objects until the budget is spent, an upload is not
    // finished or the persistent manager is busy integrating (never waits for its lock).
    // True when both queues are empty.
    bool IntegrateTimeSliced(float budgetMilliseconds);

    ChunkedQueue<InstanceID> ids;
    ChunkedQueue<PendingUploadEntry> uploads;
};

// The per-object callback of a load's progress (user data: the IntegrationQueues). Textures with
// a pending upload wait in the upload queue; animation clips, textures, audio clips and meshes
// are queued at once; everything else is left to the operation.
void EnqueueForIntegration(void* queues, Object* object);
