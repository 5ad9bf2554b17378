#include "Runtime/Graphics/LODGroupManager.h"

#include "Runtime/Allocator/Memory.h"

namespace
{
LODGroupManager* g_LODGroupManager = nullptr;
}

void InitializeLODGroupManager()
{
    if (g_LODGroupManager == nullptr)
        g_LODGroupManager = NewObjectWithLabel<LODGroupManager>(kMemRenderer);
}

void CleanupLODGroupManager()
{
    DeleteObjectWithLabel(g_LODGroupManager, kMemRenderer);
    g_LODGroupManager = nullptr;
}

LODGroupManager* GetLODGroupManager()
{
    return g_LODGroupManager;
}
