/*
 * Holds the trail settings as two curves, two gradients and plain values. The curves and gradients
 * get their starting values from the constructor, while the plain fields repeat here what
 * ResetDefaults assigns, so a changed default belongs in both places.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class TrailModule : public ParticleSystemModule
{
public:
    explicit TrailModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve lifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverLifetime;
    MinMaxGradient colorOverTrail;
    int32_t mode = 0;  // 0 particles, 1 ribbon
    int32_t ribbonCount = 1;
    bool worldSpace = false;
    bool dieWithParticles = true;
    bool sizeAffectsWidth = true;
    bool sizeAffectsLifetime = false;
    bool inheritParticleColor = true;
    bool generateLightingData = false;
    bool splitSubEmitterRibbons = false;
    int32_t textureMode = 0;
    float minVertexDistance = 0.2;
};
