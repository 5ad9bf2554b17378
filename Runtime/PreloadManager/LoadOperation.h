#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"

class IntegrationQueues;

// Loads a list of objects on the loading thread and integrates them on the main thread, time
// sliced.
class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelId label);
    ~LoadOperation() override;

    void Perform() override;
    bool IntegrateStep(float budgetMilliseconds) override;
    void IntegrateMainThread() override;

    dynamic_array<InstanceID> m_InstanceIDs;  // to load; emptied by Perform
    bool m_KeepOrder = true;                  // clear: read in file order
    core::string m_Name;

protected:
    void FreeIntegrationQueues();
    IntegrationQueues* GetIntegrationQueues() { return m_Queues; }

private:
    IntegrationQueues* m_Queues;  // null once freed
};
