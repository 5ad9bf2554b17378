/*
 * Prepares the three response curves with the memory label and seeds the generator with 0, then
 * applies starting values: no dampening, no energy loss and full bounce.
 */
#include "Runtime/ParticleSystem/modules/CollisionModule.h"

CollisionModule::CollisionModule(MemLabelId label)
    : planes(label)
{
    InitCurve(m_Dampen, label);
    InitCurve(m_Bounce, label);
    InitCurve(m_EnergyLossOnCollision, label);
    random.SetSeed(0);
    ResetDefaults();
}

void CollisionModule::ResetDefaults()
{
    enabled = false;
    m_Dampen.Reset(kMinMaxCurveScalar, 0.0f);
    m_Bounce.Reset(kMinMaxCurveScalar, 1.0f);
    m_EnergyLossOnCollision.Reset(kMinMaxCurveScalar, 0.0f);
    type = 0;
    collisionMode = 0;
    quality = 0;
    collisionMessages = false;
}
