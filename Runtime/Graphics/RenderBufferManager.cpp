/*
 * Keeps a pool of temporary render textures as two lists of instance ids, one lent and one free. A
 * request moves a matching id from free to lent, or produces a new texture; a release moves it
 * back. Each id is resolved when needed, so an entry whose object has gone is dropped or skipped.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/RenderTexture.h"

namespace
{
RenderTexture* FindTexture(int32_t instanceID)
{
    return static_cast<RenderTexture*>(Object::IDToPointer(instanceID));
}

bool Remove(dynamic_array<int32_t>& list, int32_t instanceID)
{
    auto found = std::find(list.begin(), list.end(), instanceID);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}
}

RenderBufferManager::RenderBufferManager() : m_Lent(kMemRenderer), m_Free(kMemRenderer)
{
}

RenderTexture* RenderBufferManager::CreateOrReuseTempBuffer(const RenderTextureDescriptor& desc)
{
    for (size_t index = 0; index < m_Free.size();)
    {
        const int32_t instanceID = m_Free[index];
        RenderTexture* texture = FindTexture(instanceID);
        // The object behind this id is gone. The index stays put after the erase because the next
        // id has moved into this slot.
        if (texture == nullptr)
        {
            m_Free.erase(m_Free.begin() + index);
            continue;
        }
        if (memcmp(&texture->GetDescriptor(), &desc, sizeof(desc)) == 0)
        {
            m_Free.erase(m_Free.begin() + index);
            m_Lent.push_back(instanceID);
            return texture;
        }
        ++index;
    }

    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->SetRenderTextureDesc(desc);
    m_Lent.push_back(texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    // Removal from the lent list doubles as the ownership check: a second release finds no id
    // there, so one texture cannot enter the free list twice.
    if (texture == nullptr || !Remove(m_Lent, texture->GetInstanceID()))
        return;
    m_Free.push_back(texture->GetInstanceID());
}

void RenderBufferManager::Cleanup()
{
    for (const dynamic_array<int32_t>* list : { &m_Lent, &m_Free })
    {
        for (int32_t instanceID : *list)
        {
            if (RenderTexture* texture = FindTexture(instanceID))
                Object::DestroySingleObject(texture);
        }
    }
    m_Lent.clear_dealloc();
    m_Free.clear_dealloc();
}

RenderBufferManager& GetRenderBufferManager()
{
    // Constructed on the first call and shared by every caller after that.
    static RenderBufferManager s_RenderBufferManager;
    return s_RenderBufferManager;
}
