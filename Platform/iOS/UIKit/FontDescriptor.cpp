/*
 * Finds an installed font through fontconfig and accepts it only if it belongs to the requested
 * family. A request becomes a pattern of family, weight and slant, matched in either the machine's
 * configuration or a cached one for the host's font folder. The cached configuration is shared
 * under a mutex, and each match holds its own reference to it while it works.
 */
#include "Platform/iOS/UIKit/FontDescriptor.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <atomic>
#include <mutex>

#include "Platform/iOS/Host/HostConfiguration.h"

namespace
{
std::atomic<uint32_t> s_MatchCount { 0 };

// A configuration holding only the fonts of one folder, made again when the folder changes.
struct FolderConfiguration
{
    std::mutex mutex;
    std::string folder;
    FcConfig* config = nullptr;
};
FolderConfiguration s_Folder;

// The configuration to match in (null: the machine's), referenced for the caller.
FcConfig* AcquireConfiguration()
{
    const std::string& folder = GetHostConfiguration().installedFontFolder;
    if (folder.empty())
        return nullptr;
    std::lock_guard<std::mutex> lock(s_Folder.mutex);
    // Scanning a folder is costly, so the configuration is reused until the folder's name changes;
    // files added to the same folder later do not cause a rebuild.
    if (s_Folder.config == nullptr || s_Folder.folder != folder)
    {
        // Drops only the cache's reference; a match still running on the old configuration keeps
        // it alive through its own.
        if (s_Folder.config != nullptr)
            FcConfigDestroy(s_Folder.config);
        s_Folder.config = FcConfigCreate();
        s_Folder.folder = folder;
        if (s_Folder.config != nullptr)
            FcConfigAppFontAddDir(s_Folder.config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    }
    // Taken under the lock, so another thread cannot replace and free the configuration before the
    // caller owns a reference.
    if (s_Folder.config != nullptr)
        FcConfigReference(s_Folder.config);
    return s_Folder.config;
}

std::string PatternText(FcPattern* pattern, const char* object)
{
    // The string belongs to the pattern, so it is copied out before the pattern is destroyed.
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr
        ? std::string(reinterpret_cast<const char*>(value)) : std::string();
}

// Whether any of the pattern's family names is the one asked for.
bool HasFamily(FcPattern* pattern, const char* familyName)
{
    FcChar8* value = nullptr;
    // A font can list several family names, such as localised ones; the loop ends when the index
    // runs past the last.
    for (int index = 0; FcPatternGetString(pattern, FC_FAMILY, index, &value) == FcResultMatch; ++index)
    {
        if (value != nullptr && strcasecmp(reinterpret_cast<const char*>(value), familyName) == 0)
            return true;
    }
    return false;
}
}

uint32_t GetFontDescriptorMatchCount()
{
    return s_MatchCount.load();
}

bool MatchFontDescriptor(const char* familyName, uint32_t symbolicTraits, MatchedFontDescriptor& match)
{
    // Counted before the checks, so a call with an empty name counts as well.
    ++s_MatchCount;
    if (familyName == nullptr || familyName[0] == '\0' || !FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcConfig* config = AcquireConfiguration();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, (symbolicTraits & 0x2) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (symbolicTraits & 0x1) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // fontconfig expects both substitutions, in this order, before FcFontMatch.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    // Gives back the reference from AcquireConfiguration; null stood for the machine's
    // configuration and has nothing to give back.
    if (config != nullptr)
        FcConfigDestroy(config);
    if (found == nullptr)
        return false;
    // The match always names some font; only one of the asked family counts.
    const bool matches = result == FcResultMatch && HasFamily(found, familyName);
    if (matches)
    {
        match.fontName = PatternText(found, FC_POSTSCRIPT_NAME);
        if (match.fontName.empty())
            match.fontName = PatternText(found, FC_FULLNAME);
        match.familyName = PatternText(found, FC_FAMILY);
        match.styleName = PatternText(found, FC_STYLE);
        match.filePath = PatternText(found, FC_FILE);
        // These values stand when the font names no weight or slant, because a failed lookup
        // leaves them unchanged.
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        // The traits describe the font found, not the request: a regular font found for a bold
        // request reports 0. An oblique slant counts as italic.
        match.symbolicTraits = (weight >= FC_WEIGHT_BOLD ? 0x2u : 0u) | (slant != FC_SLANT_ROMAN ? 0x1u : 0u);
    }
    FcPatternDestroy(found);
    return matches;
}
