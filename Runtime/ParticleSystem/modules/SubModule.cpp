#include "Runtime/ParticleSystem/modules/SubModule.h"

SubModule::SubModule(MemLabelId label) : subEmitters(label)
{
    Clear();
}

void SubModule::Clear()
{
    subEmitters.clear_dealloc();
}
