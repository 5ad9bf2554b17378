#include "Runtime/Camera/Lighting/FlareManager.h"

#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
LazyGlobal<FlareManager> s_FlareManager(kMemRenderer, 16, "", "");
}

FlareManager& GetFlareManager()
{
    return *s_FlareManager.Create();
}

int32_t FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].used)
        {
            m_Flares[i] = FlareRecord();
            m_Flares[i].used = 1;
            return static_cast<int32_t>(i);
        }
    }
    FlareRecord record;
    record.used = 1;
    m_Flares.push_back(record);
    return static_cast<int32_t>(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int32_t handle, InstanceID flare, Transform* transform, bool directional, const ColorRGBAf& color, int32_t layerBit,
    int32_t ignoreLayers, float brightness, float fadeSpeed)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    FlareRecord& record = m_Flares[handle];
    record.used = 1;
    record.flare = flare;
    record.transform = transform;
    record.directional = directional ? 1 : 0;
    record.color = color;
    record.layerBit = layerBit;
    record.ignoreLayers = ignoreLayers;
    record.brightness = brightness;
    record.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int32_t handle)
{
    if (handle >= 0 && static_cast<size_t>(handle) < m_Flares.size())
        m_Flares[handle].used = 0;
}

const FlareRecord* FlareManager::GetFlare(int32_t handle) const
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return nullptr;
    return &m_Flares[handle];
}
