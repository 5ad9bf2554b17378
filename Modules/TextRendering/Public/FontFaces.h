#pragma once

#include <cstdint>

#include "Modules/TextRendering/Public/FontImpl.h"

// The font library of the process and the faces of fonts: embedded files and installed fonts,
// found by (family, style) and by the characters they map. Main thread only.
namespace TextRendering
{
// 0 on success; creates the one library with engine memory callbacks.
int32_t InitializeFontLibrary();
void ShutdownFontLibrary();
bool IsFontLibraryInitialized();

// "Arial", ... , the platform's fallback families, "LastResort"; built on first use.
const dynamic_array<core::string>& GetFallbackFontNames();

// Library load flags of a rendering mode (0 and 3 no hinting, 1 default, 2 monochrome).
int32_t FontRenderingModeToLoadFlags(int32_t mode);

FontFace FindFace(FontFaceTable& faces, const FontFaceKey& key, const dynamic_array<PPtr<Font> >& fallbacks);
FontFace FindFaceWithCharacter(FontFaceTable& faces, const FontFaceKey& key, const dynamic_array<PPtr<Font> >& fallbacks, uint32_t code);
FontFace FindFaceForCharacter(FontFaceTable& faces, const dynamic_array<core::string>& names, const dynamic_array<PPtr<Font> >& fallbacks,
    uint32_t style, uint32_t code);
// An installed face of the key, opened into faces; the platform is asked at most once per key.
FontFace OpenSystemFace(FontFaceTable& faces, const FontFaceKey& key);
void ScanSystemFontFile(const core::string& path);
void RegisterSystemFace(const FontFaceKey& key, const core::string& path, int32_t faceIndex);

// Ascent and line spacing in pixels of the first named face found at the pixel size; false
// (outputs unchanged) when no name has a face.
bool ComputeFaceMetrics(FontFaceTable& faces, const dynamic_array<core::string>& names, int32_t pixelSize,
    const dynamic_array<PPtr<Font> >& fallbacks, float& ascent, float& lineSpacing);

void CloseFontFaces(FontFaceTable& faces);
// The built-in "Arial.ttf", or null.
Font* GetDefaultFont();
}
