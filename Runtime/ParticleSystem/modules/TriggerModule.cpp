/*
 * Starts the module disabled, with inside at 1 and the others at 0.
 */
#include "Runtime/ParticleSystem/modules/TriggerModule.h"

TriggerModule::TriggerModule(MemLabelId label)
{
    (void)label;
    ResetDefaults();
}

void TriggerModule::ResetDefaults()
{
    enabled = false;
    inside = 1;
    outside = 0;
    enter = 0;
    exit = 0;
}
