#pragma once

#include "Runtime/SerializedData/PersistentManager.h"

// The persistent manager whose files are named by path. Paths compare without regard to ASCII
// letter case; each keeps the spelling it was first given.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(MemLabelId label);
    ~PathNamePersistentManager() override;

    int32_t PathToFileIndex(const char* path, bool create) override;
    core::string FileIndexToPath(int32_t fileIndex) override;

private:
    struct Paths;
    Paths* m_Paths;  // guarded by the main mutex
};
