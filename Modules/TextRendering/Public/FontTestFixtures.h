/*
 * Builds fonts in memory and supplies the glyph texture they pack into. ScopedFont owns one font
 * from creation to scope end; MakeBitmapFont and MakeDynamicFont fill such a font, one with fixed
 * glyphs, the other with the bytes of a font file. FontTextureTest adds a texture that the fonts
 * of one test share: MakeFont has to bind it and wake the font before Prepare can place glyphs.
 */
#pragma once

// Fonts made in code for the font tests, and a fixture whose dynamic fonts pack their glyphs into
// a texture on the texture test device.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontFaces.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Platform/iOS/UIKit/FontDescriptor.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Stored/StoredRect.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace FontTesting
{
using namespace TextRendering;

const char* const kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

inline Font* NewFont()
{
    Font* font = static_cast<Font*>(Object::Produce(&Font::s_TypeRecord, &Font::s_TypeRecord, 0, kMemFont, kCreateObjectDefault));
    font->Reset();
    return font;
}

// A font made in code, destroyed through the object registry at scope end.
struct ScopedFont
{
    ScopedFont() : font(NewFont()) {}
    ~ScopedFont() { Object::DestroySingleObject(font); }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
    Font* operator->() const { return font; }
    FontCore& Core() const { return font->GetCore(); }

    Font* font;
};

// Gives an empty array when the file cannot be opened; MakeDynamicFont turns that into a test
// failure.
inline dynamic_array<char> ReadFontFile(const char* path)
{
    dynamic_array<char> bytes;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return bytes;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        for (size_t i = 0; i < read; ++i)
            bytes.push_back(buffer[i]);
    std::fclose(file);
    return bytes;
}

// A bitmap font of size 16 whose glyphs 'a' to 'd' advance 10 pixels.
inline void MakeBitmapFont(Font& font)
{
    font.SetFontSize(16);
    for (char c = 'a'; c <= 'd'; ++c)
        font.AddGlyph(Rectf(0.1f * (c - 'a'), 0, 0.1f, 0.1f), Rectf(0, 0, 8, -16), static_cast<uint32_t>(c), false, 0, 0, 10.0f, 1.0f);
}

inline void MakeDynamicFont(Font& font, const char* path, int32_t size)
{
    FontCore& core = font.GetCore();
    // -2 marks the font as dynamic: its glyphs are rendered on demand at the size and style asked
    // for.
    core.convertCase = -2;
    core.fontData = ReadFontFile(path);
    // ASSERT_FALSE returns from this helper alone: after a failure the font size stays unset and
    // the calling test runs on.
    ASSERT_FALSE(core.fontData.empty()) << path << " comes with fonts-dejavu-core";
    font.SetFontSize(size);
}

class FontTextureTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (m_Device == nullptr)
            return;
        // Well above 4096, the largest glyph texture RefusedClearKeepsPackingInTheRealTexture
        // expects, so the device's limit is not the one that decides.
        GetGraphicsCaps().maxTextureSize = 16384;
        m_Texture = std::make_unique<ScopedTexture<Texture2D> >();
    }
    void TearDown() override
    {
        // Released before the base class tears down, in the reverse order of SetUp.
        m_Texture.reset();
        TextureDeviceTest::TearDown();
    }

    // A dynamic DejaVu Sans font of the size over this test's texture, awake and cleared.
    void MakeFont(ScopedFont& font, int32_t size)
    {
        MakeDynamicFont(*font.font, kRegularFontPath, size);
        font.Core().fontNames.push_back(core::string("DejaVu Sans"));
        font->SetTexture((*m_Texture)->GetInstanceID());
        // Waking comes last, once the font data, the name and the texture are in place, since it
        // clears that texture for packing.
        font->AwakeFromLoad(2);
    }

    bool Prepare(Font& font, const std::u16string& text, int32_t size = 0, int32_t style = 0)
    {
        return font.PrepareGlyphs(text.data(), int32_t(text.size()), size, style, nullptr, 0, 1.0f);
    }

    std::unique_ptr<ScopedTexture<Texture2D> > m_Texture;
};
}
