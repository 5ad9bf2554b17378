#pragma once

#include "Runtime/PreloadManager/PreloadManagerOperation.h"

// Closes the serialized files nothing is loaded from on the loading thread, then destroys the
// unreachable assets on the main thread. The loading thread waits for that integration, so no
// load runs while assets are collected.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    UnloadUnusedAssetsOperation(MemLabelId label, bool traverseManaged, bool keepRunTimeObjects);

    // A new operation, already queued; one reference for the caller.
    static UnloadUnusedAssetsOperation* Create(bool traverseManaged, bool keepRunTimeObjects);

    void Perform() override;
    bool IntegrateStep(float) override { return true; }
    void IntegrateMainThread() override;
    bool MayContinueWithoutIntegration() override { return false; }

private:
    bool m_TraverseManaged;
    bool m_KeepRunTimeObjects;
};
