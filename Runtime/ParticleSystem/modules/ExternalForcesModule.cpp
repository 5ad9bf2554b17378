/*
 * Starts the module disabled with a multiplier of 1; the label is not needed.
 */
#include "Runtime/ParticleSystem/modules/ExternalForcesModule.h"

ExternalForcesModule::ExternalForcesModule(MemLabelId label)
{
    (void)label;
    ResetDefaults();
}

void ExternalForcesModule::ResetDefaults()
{
    enabled = false;
    multiplier = 1.0f;
}
