/*
 * Looks up an installed font by family name and bold or italic traits through fontconfig. The
 * request is built as a pattern, completed by fontconfig's substitutions and matched, and the
 * result is then checked against the family asked for. The caller's descriptor is written only on
 * a true match, so it keeps its old contents on failure.
 */
#include "Platform/iOS/FontDescriptor.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace
{
std::string PatternText(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    // The text belongs to the pattern, so it is copied before the pattern is destroyed.
    return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr
        ? std::string(reinterpret_cast<const char*>(value)) : std::string();
}

// Whether any of the pattern's family names is the one asked for.
bool HasFamily(FcPattern* pattern, const char* familyName)
{
    FcChar8* value = nullptr;
    // A font may carry several family names, for instance one per language, so the index runs
    // until fontconfig reports no more.
    for (int index = 0; FcPatternGetString(pattern, FC_FAMILY, index, &value) == FcResultMatch; ++index)
    {
        if (value != nullptr && strcasecmp(reinterpret_cast<const char*>(value), familyName) == 0)
            return true;
    }
    return false;
}
}

bool MatchFontDescriptor(const char* familyName, uint32_t symbolicTraits, MatchedFontDescriptor& match)
{
    if (familyName == nullptr || familyName[0] == '\0' || !FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, (symbolicTraits & 0x2) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (symbolicTraits & 0x1) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch: the first applies the configuration's rules,
    // the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr)
        return false;
    // The match always names some font; only one of the asked family counts.
    const bool matches = result == FcResultMatch && HasFamily(found, familyName);
    if (matches)
    {
        match.fontName = PatternText(found, FC_POSTSCRIPT_NAME);
        // A font without a PostScript name is given its full name instead.
        if (match.fontName.empty())
            match.fontName = PatternText(found, FC_FULLNAME);
        match.familyName = PatternText(found, FC_FAMILY);
        match.styleName = PatternText(found, FC_STYLE);
        match.filePath = PatternText(found, FC_FILE);
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        // The traits describe the font found, not the request. A semi-bold weight lies below
        // FC_WEIGHT_BOLD and gets no bold bit, while an oblique slant counts as italic.
        match.symbolicTraits = (weight >= FC_WEIGHT_BOLD ? 0x2u : 0u) | (slant != FC_SLANT_ROMAN ? 0x1u : 0u);
    }
    FcPatternDestroy(found);
    return matches;
}
