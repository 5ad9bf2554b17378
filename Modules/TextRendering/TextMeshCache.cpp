#include "Modules/TextRendering/Public/Font.h"

namespace TextRendering
{
namespace
{
TextMeshRefreshHook s_RefreshHook = nullptr;
void* s_RefreshHookData = nullptr;
}

void SetTextMeshRefreshHook(TextMeshRefreshHook hook, void* userData)
{
    s_RefreshHook = hook;
    s_RefreshHookData = userData;
}

// The immediate-mode GUI keeps no cached text meshes yet, and no text-mesh component exists, so
// a refresh has nothing of its own to rebuild.
void RefreshAllTextMeshes()
{
    if (s_RefreshHook != nullptr)
        s_RefreshHook(s_RefreshHookData);
}
}
