#include "Modules/Audio/Public/SampleClip.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord SampleClip::s_TypeRecord {};

void RegisterSampleClipType()
{
    RegisterObjectClass<SampleClip>({ "SampleClip", "", "Audio", 271, kConcreteClass });
}
