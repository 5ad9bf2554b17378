#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The project's graphics settings.
class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    explicit GraphicsSettings(MemLabelId label) : GlobalGameManager(label) {}

    // "m_LightsUseLinearIntensity": light colours are converted to linear before the intensity
    // scales them. A change recomputes every live light's final colour.
    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    void SetLightsUseLinearIntensity(bool linear);

private:
    bool m_LightsUseLinearIntensity = false;
};

void RegisterGraphicsSettingsType();
