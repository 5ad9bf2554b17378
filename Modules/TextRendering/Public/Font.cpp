#include "Modules/TextRendering/Public/Font.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord TextRendering::Font::s_TypeRecord {};

void RegisterFontType()
{
    RegisterObjectClass<TextRendering::Font>({ "Font", "TextRendering", "TextRendering", 128, kConcreteClass });
}
