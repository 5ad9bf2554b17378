/*
 * Holds a curve and the mode that says when it applies; the constructor leaves both at
 * ResetDefaults' values.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class InheritVelocityModule : public ParticleSystemModule
{
public:
    explicit InheritVelocityModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve m_Curve;
    int32_t m_Mode = 0;  // 0 at birth, 1 over the lifetime
};
