/*
 * Defines the type record that creation code hands to Object::Produce and registers Texture2DArray
 * as concrete.
 */
#include "Runtime/Graphics/Texture2DArray.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord Texture2DArray::s_TypeRecord {};

void RegisterTexture2DArrayType()
{
    RegisterObjectClass<Texture2DArray>({ "Texture2DArray", "", "Core", 187, kConcreteClass }, {}, kNoVisitClassAttributes);
}
