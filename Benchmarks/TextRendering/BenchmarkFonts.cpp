/*
 * Reads a font file into memory and builds a dynamic font from its bytes, paired with a texture
 * for its glyphs. The bytes are copied into the font, so the caller's buffer need not outlive the
 * call. The font knows its texture only by instance id, so destroying the pair means looking the
 * texture up through the font first.
 */
#include "Benchmarks/TextRendering/BenchmarkFonts.h"

#include <algorithm>
#include <cstdio>

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

const char* const kBenchmarkFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<char> ReadBenchmarkFontFile(const char* path)
{
    std::vector<char> bytes;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return bytes;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    std::fclose(file);
    return bytes;
}

TextRendering::Font* NewBenchmarkDynamicFont(const std::vector<char>& file, int32_t size)
{
    using TextRendering::Font;
    Font* font = static_cast<Font*>(Object::Produce(&Font::s_TypeRecord, &Font::s_TypeRecord, 0, kMemFont, kCreateObjectDefault));
    font->Reset();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    TextRendering::FontCore& core = font->GetCore();
    core.convertCase = -2;
    // The array is sized without initialising it because the copy fills every byte.
    core.fontData.resize_uninitialized(file.size());
    std::copy(file.begin(), file.end(), core.fontData.data());
    core.fontNames.push_back(core::string("DejaVu Sans"));
    font->SetFontSize(size);
    font->SetTexture(texture->GetInstanceID());
    font->AwakeFromLoad(2);
    return font;
}

void DestroyBenchmarkFont(TextRendering::Font* font)
{
    // The id has to be read while the font still exists, so the texture is resolved before the
    // font is destroyed.
    Object* texture = Object::IDToPointer(font->GetGlyphTextureID());
    Object::DestroySingleObject(font);
    if (texture != nullptr)
        Object::DestroySingleObject(texture);
}
