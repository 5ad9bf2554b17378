/*
 * Defines the type record passed to Object::Produce for Texture2D and registers the class as
 * concrete.
 */
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord Texture2D::s_TypeRecord {};

void RegisterTexture2DType()
{
    RegisterObjectClass<Texture2D>({ "Texture2D", "", "Core", 28, kConcreteClass }, {}, kNoVisitClassAttributes);
}
