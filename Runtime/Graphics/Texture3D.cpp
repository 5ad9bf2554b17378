/*
 * Defines the type record passed to Object::Produce for Texture3D and registers the class as
 * concrete.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord Texture3D::s_TypeRecord {};

void RegisterTexture3DType()
{
    RegisterObjectClass<Texture3D>({ "Texture3D", "", "Core", 117, kConcreteClass }, {}, kNoVisitClassAttributes);
}
