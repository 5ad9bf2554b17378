#pragma once

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Allocator/MemoryLabels.h"

// A bitmap font of size 16 for exact layout numbers: ascent 12, descent -4, line spacing 16, and
// every printable ASCII character a glyph 8 wide and 16 tall that advances 10.
struct LayoutTestFont
{
    LayoutTestFont()
        : font(static_cast<TextRendering::Font*>(Object::Produce(&TextRendering::Font::s_TypeRecord, &TextRendering::Font::s_TypeRecord, 0, kMemFont,
              kCreateObjectDefault)))
    {
        font->Reset();
        font->SetFontSize(16);
        font->SetLineSpacing(16.0f);
        font->GetCore().ascent = 12.0f;
        font->GetCore().descent = -4.0f;
        for (uint32_t c = 32; c < 127; ++c)
            font->AddGlyph(Rectf(0, 0, 0.1f, 0.1f), Rectf(0, 12, 8, -16), c, false, 0, 0, 10.0f, 1.0f);
    }
    ~LayoutTestFont() { Object::DestroySingleObject(font); }
    LayoutTestFont(const LayoutTestFont&) = delete;
    LayoutTestFont& operator=(const LayoutTestFont&) = delete;

    TextRendering::Font* font;
};
