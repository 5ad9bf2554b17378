#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

// The reflection-probe manager: the scene's default reflection that renderers without a probe
// sample. Main thread only.
class ReflectionProbes
{
public:
    // Stores the default reflection texture (0 none) and its intensity, then tells managed code
    // about the new texture.
    void SetDefaultReflection(InstanceID texture, float intensity);

    InstanceID GetDefaultReflectionTexture() const { return m_DefaultReflectionTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }

private:
    InstanceID m_DefaultReflectionTexture = 0;
    float m_DefaultReflectionIntensity = 1.0f;
};

ReflectionProbes& GetReflectionProbes();
