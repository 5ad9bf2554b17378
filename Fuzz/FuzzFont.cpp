// A font's stored data read as a serialized file hands it over (ReadStoredObjectForFuzzing), its
// glyph index rebuilt, then characters across the code range looked up the ways text layout looks
// them up.
#include "Fuzz/FuzzSupport.h"
#include "Modules/TextRendering/Public/Font.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextRendering::Font* font = static_cast<TextRendering::Font*>(ReadStoredObjectForFuzzing("Font", data, size));
    if (font == nullptr)
        return 0;
    font->RebuildGlyphIndex();
    const uint32_t characters[] = { 0, ' ', 'A', 'a', 0x7F, 0xE9, 0x141, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF };
    for (uint32_t character : characters)
    {
        uint32_t errors = 0;
        font->GetAdvance(character, 0, 0, &errors, 1.0f);
        font->FindGlyph(character, font->GetFontSize(), 1, &errors, 1.0f);
        font->IsGlyphCached(character, 600, 0, &errors, 1.0f);
    }
    const char16_t text[] = u"Ab\u00e9 z";
    font->GetCharacterIndexAtWidth(text, 5, 0, 0, 10.0f);
    Object::DestroySingleObject(font);
    return 0;
}
