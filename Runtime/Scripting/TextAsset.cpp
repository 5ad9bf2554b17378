#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord TextAsset::s_TypeRecord {};

void RegisterTextAssetType()
{
    RegisterObjectClass<TextAsset>({ "TextAsset", "", "Core", 49, kConcreteClass });
}
