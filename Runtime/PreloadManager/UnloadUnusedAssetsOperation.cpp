/*
 * Create queues the operation on the shared preload manager. The two flags stay unread until
 * IntegrateMainThread passes them to the collection, and progress goes to 1 only after that
 * returns.
 */
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"

#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SerializedData/PersistentManager.h"

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(MemLabelId label, bool traverseManaged, bool keepRunTimeObjects)
    : PreloadManagerOperation(label)
    , m_TraverseManaged(traverseManaged)
    , m_KeepRunTimeObjects(keepRunTimeObjects)
{
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create(bool traverseManaged, bool keepRunTimeObjects)
{
    // The first kMemDefault labels the allocation, the second is the constructor's argument. The
    // queue takes its own reference beside the caller's.
    UnloadUnusedAssetsOperation* operation = NewObjectWithLabel<UnloadUnusedAssetsOperation>(kMemDefault, kMemDefault, traverseManaged, keepRunTimeObjects);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_TraverseManaged, m_KeepRunTimeObjects);
    SetProgress(1.0f);
}
