#pragma once

#include <cstdint>
#include <string>

// The system's font descriptors: the installed font that matches a family and symbolic traits.
// Symbolic traits: bit 0 italic, bit 1 bold.
struct MatchedFontDescriptor
{
    std::string fontName;      // the PostScript name, else the full name
    std::string familyName;
    std::string styleName;
    std::string filePath;      // empty when the font has no file
    uint32_t symbolicTraits = 0;
};

// Whether an installed font of the family (the one attribute a match must have, compared without
// case) matches; the best such font for the traits is described in match. The installed fonts are
// those of the host configuration's font folder when it names one.
bool MatchFontDescriptor(const char* familyName, uint32_t symbolicTraits, MatchedFontDescriptor& match);
// How many matches have been asked for since the process started.
uint32_t GetFontDescriptorMatchCount();
