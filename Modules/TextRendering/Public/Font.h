#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

namespace TextRendering
{
// A font asset and its glyph texture.
class Font : public NamedObject
{
    DECLARE_OBJECT_CLASS(Font, NamedObject)
public:
    explicit Font(MemLabelId label) : NamedObject(label) {}
};
}

void RegisterFontType();
