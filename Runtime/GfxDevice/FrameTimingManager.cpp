/*
 * Owns the one global frame timing manager: repeated creation keeps the existing object, and
 * destruction resets the pointer so that a later creation starts afresh.
 */
#include "Runtime/GfxDevice/FrameTimingManager.h"

#include "Runtime/Allocator/Memory.h"

namespace
{
FrameTimingManager* s_FrameTimingManager = nullptr;
}

FrameTimingManager* GetFrameTimingManager()
{
    return s_FrameTimingManager;
}

void CreateFrameTimingManager()
{
    if (s_FrameTimingManager == nullptr)
        s_FrameTimingManager = NewObjectWithLabel<FrameTimingManager>(kMemGfxDevice);
}

void DestroyFrameTimingManager()
{
    DeleteObjectWithLabel(s_FrameTimingManager, kMemGfxDevice);
    s_FrameTimingManager = nullptr;
}
