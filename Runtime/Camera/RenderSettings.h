#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// A scene's fog, ambient light and skybox.
class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
public:
    explicit RenderSettings(MemLabelId label) : LevelGameManager(label) {}

    // Halo and flare strengths that lights hand to their halo and flare entries.
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }

private:
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
};

void RegisterRenderSettingsType();

struct ShaderTextureRecord;

// Fills a texture binding: the texture and its dimension, then the second handle and the flag
// (set when flag is 1). A texture whose dimension does not suit the record's declared one (1
// accepts any) is reported with the property's name and stored all the same.
void SetTexturePropertyChecked(ShaderTextureRecord& record, int32_t textureID, int32_t dimension, int32_t secondHandle, int32_t flag, int32_t propertyName);
