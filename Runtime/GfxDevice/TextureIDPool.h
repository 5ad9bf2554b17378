#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/IndexedArrayPool.h"

// The process-wide pool of texture ids shared by every device: ids start at 11 (the ones below
// are never handed out). Any thread may create and free ids.
class TextureIDPool
{
public:
    TextureIDPool() = default;
    TextureIDPool(const TextureIDPool&) = delete;
    TextureIDPool& operator=(const TextureIDPool&) = delete;

    // 0 when the pool cannot grow.
    TextureID Create();
    // 0 is ignored; an id below the first is logged and ignored, since it maps to no index.
    void Free(TextureID id);

private:
    SimpleLock m_Lock;
    IndexedArrayPool m_Pool;
};

TextureIDPool& GetTextureIDPool();
