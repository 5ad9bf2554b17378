/*
 * Holds RenderTexture's type record, which Object::Produce takes, and registers the class as a
 * concrete one.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord RenderTexture::s_TypeRecord {};

void RegisterRenderTextureType()
{
    RegisterObjectClass<RenderTexture>({ "RenderTexture", "", "Core", 84, kConcreteClass }, {}, kNoVisitClassAttributes);
}
