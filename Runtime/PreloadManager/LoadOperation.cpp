/*
 * Reads the listed objects in Perform and passes them through a callback into the integration
 * queues, which IntegrateStep drains in slices before IntegrateMainThread frees them.
 */
#include "Runtime/PreloadManager/LoadOperation.h"

#include "Runtime/PreloadManager/IntegrationQueues.h"
#include "Runtime/SerializedData/PersistentManager.h"

LoadOperation::LoadOperation(MemLabelId label)
    : PreloadManagerOperation(label)
    , m_InstanceIDs(label)
    , m_Name(label)
    , m_Queues(NewObjectWithLabel<IntegrationQueues>(label, label))
{
}

LoadOperation::~LoadOperation()
{
    FreeIntegrationQueues();
}

void LoadOperation::Perform()
{
    LoadProgress progress;
    progress.output = GetProgressOutput();
    progress.scale = 0.9f;
    progress.total = static_cast<float>(m_InstanceIDs.size());
    progress.callbacks.push_back({ EnqueueForIntegration, m_Queues });
    PersistentManager& persistent = GetPersistentManager();
    persistent.LoadObjectsThreaded(m_InstanceIDs.data(), static_cast<int32_t>(m_InstanceIDs.size()), &progress, m_KeepOrder ? 0 : 1);
    persistent.QueueAwaitingForIntegration(*m_Queues, kPersistentLockNone);
    m_InstanceIDs.clear();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateStep(float budgetMilliseconds)
{
    // Once the queues are freed there is nothing left to slice, so the step counts as done.
    return m_Queues == nullptr || m_Queues->IntegrateTimeSliced(budgetMilliseconds);
}

void LoadOperation::IntegrateMainThread()
{
    FreeIntegrationQueues();
}

void LoadOperation::FreeIntegrationQueues()
{
    // Reached from IntegrateMainThread and again from the destructor; the null left behind makes
    // the second call do nothing.
    if (m_Queues == nullptr)
        return;
    DeleteObjectWithLabel(m_Queues, GetMemoryLabel());
    m_Queues = nullptr;
}
