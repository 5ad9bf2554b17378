/*
 * Hands out texture ids by adding a fixed base to the index an array pool gives, and subtracts
 * that base again on free. The lock covers just the pool access.
 */
#include "Runtime/GfxDevice/TextureIDPool.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogSystem.h"

TextureID TextureIDPool::Create()
{
    SimpleLock::AutoLock lock(m_Lock);
    const int32_t index = m_Pool.Allocate();
    if (index < 0)
        return TextureID();
    return TextureID{static_cast<uint32_t>(kFirstTextureID + index)};
}

void TextureIDPool::Free(TextureID id)
{
    if (id.m_ID == 0)
        return;
    if (id.m_ID < kFirstTextureID)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "FreeTextureID: texture id %u was not created by the texture id pool", id.m_ID);
        return;
    }
    SimpleLock::AutoLock lock(m_Lock);
    // With the first id at 11, id 11 goes back as index 0.
    m_Pool.Free(static_cast<int32_t>(id.m_ID - kFirstTextureID));
}

TextureIDPool& GetTextureIDPool()
{
    static TextureIDPool s_Pool;
    return s_Pool;
}
