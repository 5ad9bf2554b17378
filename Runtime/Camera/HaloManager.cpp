/*
 * Hands out the shared halo manager and keeps its records in one array, searched linearly by
 * handle. A caller adds a halo, keeps the returned handle and passes it to later updates, lookups
 * and the deletion.
 */
#include "Runtime/Camera/HaloManager.h"

#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
LazyGlobal<HaloManager> s_HaloManager(kMemRenderer, 16, "", "");
}

HaloManager& GetHaloManager()
{
    return *s_HaloManager.Create();
}

int32_t HaloManager::AddHalo()
{
    HaloRecord record;
    record.color = PackedColorRGBA(0, 0, 0, 255);
    // A new handle is one above the last record's, so handles ascend along the array: with 1 and 4
    // present the next is 5.
    record.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(record);
    return record.handle;
}

void HaloManager::UpdateHalo(int32_t handle, Transform* transform, PackedColorRGBA color, int32_t layerBit, const Light* light, float size)
{
    for (HaloRecord& record : m_Halos)
    {
        if (record.handle != handle)
            continue;
        record.transform = transform;
        record.color = color;
        record.layerBit = layerBit;
        record.light = light;
        record.size = size;
        return;
    }
}

void HaloManager::DeleteHalo(int32_t handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle == handle)
        {
            m_Halos.erase(m_Halos.begin() + i);
            return;
        }
    }
}

// The result points into the array itself, so do not hold it across an add or a delete.
const HaloRecord* HaloManager::FindHalo(int32_t handle) const
{
    for (const HaloRecord& record : m_Halos)
        if (record.handle == handle)
            return &record;
    return nullptr;
}
