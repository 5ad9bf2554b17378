/*
 * Answers the engine's questions about the device, its system, the application bundle and the way
 * it was installed. Answers come from the host configuration, system calls, Info.plist values or
 * fixed tables, and several are kept in statics, so a later configuration change does not reach
 * those. Where a number is derived, as with generation, dpi, version or language, a separate
 * function works from its argument alone and the cached getter feeds it. Install mode takes the
 * longest path: profile bytes, a small property-list reader, collected facts, then a number in the
 * shared ApplicationInfo.
 */
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"

#include <link.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>

#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Network/NSURL.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/UIKit/FontDescriptor.h"
#include "PlatformDependent/iPhonePlayer/System/iPhoneFolders.h"

namespace
{
bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A property-list value reduced to what the install mode reads: booleans, dictionaries and how
// many elements an array holds.
struct PlistReader
{
    // Not owned: the buffer must outlive the reader and the tags and keys it hands out.
    std::string_view text;
    // Offset of the first unread byte. It only moves forward, so elements are read once, in
    // document order.
    size_t at = 0;

    // The next tag, "<name>", "</name>" or "<name/>", skipping text, comments and declarations.
    bool NextTag(std::string_view& tag)
    {
        for (;;)
        {
            const size_t open = text.find('<', at);
            if (open == std::string_view::npos)
                return false;
            // Handled before the search for '>', because a comment may contain that character. An
            // unclosed comment moves to the end of the text, where the next search fails.
            if (text.compare(open, 4, "<!--") == 0)
            {
                const size_t end = text.find("-->", open);
                at = end == std::string_view::npos ? text.size() : end + 3;
                continue;
            }
            const size_t close = text.find('>', open);
            if (close == std::string_view::npos)
                return false;
            at = close + 1;
            tag = text.substr(open, close - open + 1);
            if (tag.size() > 1 && (tag[1] == '?' || tag[1] == '!'))
                continue;
            return true;
        }
    }

    static std::string_view Name(std::string_view tag)
    {
        // The name starts after the slash of a closing tag and ends at '>', '/' or a space, so
        // opening, closing and self-closing forms give the same name.
        size_t start = tag[1] == '/' ? 2 : 1;
        size_t end = start;
        while (end < tag.size() && tag[end] != '>' && tag[end] != '/' && tag[end] != ' ')
            ++end;
        return tag.substr(start, end - start);
    }

    // Skips the rest of the element whose opening tag was just read.
    void SkipElement()
    {
        // Counts open elements, starting with the one already read. For a dictionary holding one
        // integer it goes 1, 2, 1, 0; self-closing tags leave it alone.
        int depth = 1;
        std::string_view tag;
        while (depth > 0 && NextTag(tag))
        {
            if (tag[1] == '/')
                --depth;
            else if (tag[tag.size() - 2] != '/')
                ++depth;
        }
    }

    // Reads the text of the element whose opening tag was just read, up to its closing tag.
    std::string_view ElementText()
    {
        const size_t end = text.find('<', at);
        // If no further tag follows, the text counts as empty instead of running to the end of the
        // buffer.
        const std::string_view content = text.substr(at, end == std::string_view::npos ? 0 : end - at);
        std::string_view tag;
        // Consumes the closing tag, so the caller's next read starts at the following element.
        NextTag(tag);
        return content;
    }
};

struct ProfileFacts
{
    // All facts start false, so a missing key has the same effect as a false one.
    bool allDevices = false;
    bool devicesListed = false;
    bool getTaskAllow = false;
};

// Which dictionary of the profile is being read: only the top one and its "Entitlements" hold
// facts of the install mode.
enum class ProfileDictionary { Top, Entitlements, Other };

// Reads a dictionary up to its closing tag; booleans and whether arrays hold any element are kept.
void ReadDictionary(PlistReader& reader, ProfileFacts& facts, ProfileDictionary kind)
{
    const bool top = kind == ProfileDictionary::Top;
    const bool entitlements = kind == ProfileDictionary::Entitlements;
    std::string_view tag;
    std::string_view key;
    while (reader.NextTag(tag))
    {
        const std::string_view name = PlistReader::Name(tag);
        // Keys and values consume their own closing tags below, so a closing tag seen here is that
        // of this dictionary.
        if (tag[1] == '/')
            return;
        const bool empty = tag[tag.size() - 2] == '/';
        if (name == "key")
        {
            key = empty ? std::string_view() : reader.ElementText();
            continue;
        }
        if (name == "true" || name == "false")
        {
            const bool value = name == "true";
            if (top && key == "ProvisionsAllDevices")
                facts.allDevices = value;
            if (entitlements && key == "get-task-allow")
                facts.getTaskAllow = value;
            // A boolean written as an opening and closing pair still has its closing tag ahead,
            // which the loop would otherwise take for the end of the dictionary.
            if (!empty)
                reader.SkipElement();
        }
        else if (name == "dict" && !empty)
            ReadDictionary(reader, facts, top && key == "Entitlements" ? ProfileDictionary::Entitlements : ProfileDictionary::Other);
        else if (name == "array" && !empty)
        {
            std::string_view element;
            // The first tag inside is either an element or the array's own closing tag; in the
            // second case the array is already consumed.
            const bool hasElement = reader.NextTag(element) && element[1] != '/';
            if (top && key == "ProvisionedDevices")
                facts.devicesListed = hasElement;
            if (hasElement)
            {
                // Two skips may be needed: this one finishes a first element that has a body, the
                // next runs to the end of the array.
                if (element[element.size() - 2] != '/')
                    reader.SkipElement();
                reader.SkipElement();
            }
        }
        else if (!empty)
            reader.SkipElement();
        // A key serves one value, so a value without a key is not filed under the previous one.
        key = std::string_view();
    }
}

std::string ReadFileBytes(const std::string& path)
{
    // Binary mode keeps the bytes as they are; an unreadable file gives an empty string, which the
    // install mode treats like a missing profile.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string();
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
}

int GetProcessorCount()
{
    static const int s_ProcessorCount = GetHostProcessorCount();
    return s_ProcessorCount;
}

int GetPhysicalMemoryMB()
{
    static int s_MemoryMB = 0;
    // Zero means not known yet, so a failed query is tried again on the next call.
    if (s_MemoryMB != 0)
        return s_MemoryMB;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Widened before multiplying, so the byte count fits even where long has 32 bits: 1048576
    // pages of 4096 bytes give 4096 MB.
    if (pages > 0 && pageSize > 0)
        s_MemoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    struct sysinfo info;
    // Asked only when sysconf gave no size; totalram counts units of mem_unit bytes, not always
    // single bytes.
    if (s_MemoryMB == 0 && sysinfo(&info) == 0)
        s_MemoryMB = static_cast<int>(static_cast<unsigned long long>(info.totalram) * info.mem_unit / (1024 * 1024));
    return s_MemoryMB;
}

int GraphicsMemoryMBFromPhysical(int physicalMemoryMB)
{
    if (physicalMemoryMB <= 0)
        return 0;
    // Rounds up to a power of two and takes a quarter: 3000 becomes 4096 and gives 1024, while
    // 2048 stays and gives 512. The wide type matters above 1073741824, where the rounded value no
    // longer fits an int.
    long long rounded = 1;
    while (rounded < physicalMemoryMB)
        rounded <<= 1;
    return static_cast<int>(rounded / 4);
}

int GetGraphicsMemoryMB()
{
    return GraphicsMemoryMBFromPhysical(GetPhysicalMemoryMB());
}

int GetProcessorFrequency()
{
    return 0;
}

core::string GetProcessorArchitectureName()
{
    struct utsname names;
    if (uname(&names) != 0 || names.machine[0] == '\0')
        return core::string("UNKNOWN");
    return core::string(names.machine);
}

const char* DeviceModelString()
{
    static std::string s_Model;
    // The copy keeps returned pointers valid when the configuration changes; an empty model is
    // looked up again on the next call.
    if (s_Model.empty())
        s_Model = GetHostConfiguration().deviceModel;
    return s_Model.c_str();
}

core::string GetDeviceModel()
{
    return core::string(DeviceModelString());
}

bool IsIPhoneModel()
{
    // Settled by the first call, so the model must be configured before then.
    static const bool s_IsIPhone = BeginsWith(DeviceModelString(), "iPhone");
    return s_IsIPhone;
}

int32_t DeviceGenerationFromModel(const char* model)
{
    if (model == nullptr)
        return 0;
    const char* comma = std::strchr(model, ',');
    // The number after the comma separates variants of one family: "iPad4,5" gives 5 and so
    // generation 20 below. Without a comma it is 0.
    const int n = comma != nullptr ? std::atoi(comma + 1) : 0;
    auto begins = [model](const char* prefix) { return BeginsWith(model, prefix); };

    if (std::strcmp(model, "iPhone2,1") == 0) return 3;
    if (begins("iPhone3,")) return 8;
    if (begins("iPhone4,")) return 11;
    // The comma in the prefix closes the family number, so "iPhone5," cannot match a longer number
    // that starts with 5.
    if (begins("iPhone5,")) return n < 3 ? 13 : 17;
    if (begins("iPhone6,")) return 18;
    if (begins("iPhone7,2")) return 21;
    if (begins("iPhone7,1")) return 22;
    if (begins("iPhone8,1")) return 25;
    if (begins("iPhone8,2")) return 26;
    if (begins("iPhone8,4")) return 29;
    if (begins("iPhone9,1") || begins("iPhone9,3")) return 31;
    if (begins("iPhone9,2") || begins("iPhone9,4")) return 32;
    if (begins("iPhone10,1") || begins("iPhone10,4")) return 37;
    if (begins("iPhone10,2") || begins("iPhone10,5")) return 38;
    if (begins("iPhone10,3") || begins("iPhone10,6")) return 39;
    if (std::strcmp(model, "iPod4,1") == 0) return 9;
    if (begins("iPod5,")) return 14;
    if (begins("iPod7,")) return 33;
    if (begins("iPad2,")) return n < 5 ? 10 : 15;
    if (begins("iPad3,")) return n < 4 ? 12 : 16;
    if (begins("iPad4,")) return n < 4 ? 19 : (n < 7 ? 20 : 23);
    if (begins("iPad5,")) return n == 1 || n == 2 ? 28 : 24;
    if (begins("iPad6,")) return n == 7 || n == 8 ? 27 : (n == 3 || n == 4 ? 30 : 34);
    if (begins("iPad7,")) return n == 1 || n == 2 ? 35 : 36;
    // These general prefixes must stay below the specific ones, which they would otherwise hide.
    // "iPhone12,1" matches nothing above and gives 10001.
    if (begins("iPhone")) return 10001;
    if (begins("iPad")) return 10002;
    if (begins("iPod")) return 10003;
    return 0;
}

int32_t DeviceGeneration()
{
    static int32_t s_Generation = 0;
    // Generation 0, the answer for an unrecognised model, is not kept and is worked out again on
    // each call.
    if (s_Generation == 0)
        s_Generation = DeviceGenerationFromModel(DeviceModelString());
    return s_Generation;
}

bool IsStylusCapableGeneration(int32_t generation)
{
    // In the table above, these numbers come from iPad6,3, iPad6,4, iPad6,7, iPad6,8 and every
    // iPad7 model.
    return generation == 27 || generation == 30 || generation == 35 || generation == 36;
}

float ScreenDpiFromGeneration(int32_t generation)
{
    switch (generation)
    {
        case 3: case 15: return 163.0f;
        case 10: return 132.0f;
        case 12: case 16: case 19: case 24: case 27: case 30: case 34: case 35: case 36: case 10002: return 264.0f;
        case 22: case 26: case 32: case 38: return 401.0f;
        case 39: return 458.0f;
        case 10001: case 10003: return 326.0f;
        default: break;
    }
    // Numbers from 8 to 39 without a case share 326, for example 25. Zero and other unlisted
    // numbers give 0, so a new generation above 39 needs a case of its own.
    return generation >= 8 && generation <= 39 ? 326.0f : 0.0f;
}

float GetScreenDpi()
{
    static const float s_Dpi = ScreenDpiFromGeneration(DeviceGeneration());
    return s_Dpi;
}

const char* DeviceName()
{
    static struct utsname s_Names;
    // The static buffer keeps the returned pointer valid; uname runs again only while the name is
    // still empty.
    if (s_Names.nodename[0] == '\0' && uname(&s_Names) != 0)
        return nullptr;
    return s_Names.nodename[0] != '\0' ? s_Names.nodename : nullptr;
}

const char* GetDeviceName()
{
    return DeviceName();
}

const char* DeviceVendorIdentifier()
{
    const std::string& identifier = GetHostConfiguration().vendorIdentifier;
    // Points into the configuration's own string, so it must not be kept across a change of the
    // identifier. An empty one becomes null here, whereas GetDeviceUniqueIdentifier returns it as
    // empty text.
    return identifier.empty() ? nullptr : identifier.c_str();
}

core::string systeminfo::GetDeviceUniqueIdentifier()
{
    const std::string& identifier = GetHostConfiguration().vendorIdentifier;
    return core::string(identifier.data(), identifier.size(), kMemString);
}

bool IsWideColorGamut()
{
    return GetHostConfiguration().wideColorGamut;
}

bool IsIdleTimerEnabled()
{
    return !IsIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled)
{
    SetIdleTimerDisabled(!enabled);
}

const char* DeviceSystemName()
{
    return "iOS";
}

const char* DeviceSystemVersion()
{
    return GetHostConfiguration().systemVersion.c_str();
}

const char* GetSystemName()
{
    return DeviceSystemName();
}

const char* GetSystemVersion()
{
    return DeviceSystemVersion();
}

core::string GetOperatingSystemString()
{
    char text[128];
    // snprintf cuts the text at 127 characters and still terminates it.
    std::snprintf(text, sizeof(text), "%s %s", DeviceSystemName(), DeviceSystemVersion());
    return core::string(text);
}

int32_t OSVersionNumberFromText(const char* version)
{
    int major = 0, minor = 0, patch = 0;
    // Parts that are absent keep their zeros, and so does everything for a null or non-numeric
    // text.
    if (version != nullptr)
        std::sscanf(version, "%d.%d.%d\n", &major, &minor, &patch);
    // Minor and patch get two decimal digits each: "10.3.1" gives 100301 and "9" gives 90000.
    // Comparing such numbers orders versions only while both parts stay below 100.
    return major * 10000 + minor * 100 + patch;
}

int32_t GetOSVersionNumber()
{
    static int32_t s_Version = 0;
    if (s_Version == 0)
        s_Version = OSVersionNumberFromText(DeviceSystemVersion());
    return s_Version;
}

const char* PreferredLanguage()
{
    const std::vector<std::string>& languages = GetHostConfiguration().preferredLanguages;
    return languages.empty() ? nullptr : languages.front().c_str();
}

int32_t LanguageIndexFromCode(const char* code)
{
    if (code == nullptr)
        return 42;
    // The longer Chinese codes go first, because the two-letter comparison below would turn them
    // all into 6. "zh-Hans-CN" gives 40, plain "zh" gives 6.
    if (BeginsWith(code, "zh-Hans"))
        return 40;
    if (BeginsWith(code, "zh-Hant") || BeginsWith(code, "zh-HK") || BeginsWith(code, "zh-TW"))
        return 41;
    static const struct { char code[3]; int32_t index; } kLanguages[] =
    {
        {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"hr", 31}, {"cs", 7},
        {"da", 8}, {"nl", 9}, {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
        {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
        {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
        {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    for (const auto& language : kLanguages)
    {
        // Only the first two letters count, so "en-GB" gives 10. Older codes share the index of
        // their successors, as "iw" and "he" do with 17.
        if (std::strncmp(code, language.code, 2) == 0)
            return language.index;
    }
    return 42;
}

int32_t GetSystemLanguageIndex()
{
    static int32_t s_Index = -1;
    // -1 marks an index not worked out yet; results start at 0, and 42 stands for no match or no
    // preferred language.
    if (s_Index == -1)
    {
        const char* language = PreferredLanguage();
        s_Index = language != nullptr ? LanguageIndexFromCode(language) : 42;
    }
    return s_Index;
}

void OrderFallbackFontNames(const char* language, const char* names[4])
{
    static const char* const kJapaneseFirst[4] = {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"};
    static const char* const kKoreanFirst[4] = {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"};
    static const char* const kChineseFirst[4] = {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"};
    const char* const* order = kJapaneseFirst;
    if (language != nullptr && BeginsWith(language, "zh"))
        order = kChineseFirst;
    else if (language != nullptr && BeginsWith(language, "ko"))
        order = kKoreanFirst;
    // Fills exactly four places, which the caller must provide; a null or other language gets the
    // Japanese order.
    std::copy(order, order + 4, names);
}

const char* const* GetSystemFallbackFontNames()
{
    static const char* s_Names[] =
    {
        "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo", ".Sukhumvit Set UI", "AppleGothic",
        "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew", "Kohinoor Devanagari", "Kohinoor Bangla",
        "Kohinoor Telugu", "Lao Sangam MN", "Geeza Pro", "Kailasa", ".PhoneFallback", ".LastResort", nullptr,
    };
    static std::once_flag s_Ordered;
    // Rewrites only the first four names, leaving the rest and the closing null in place. The
    // order follows the language at the first call, and concurrent first callers wait until it is
    // set.
    std::call_once(s_Ordered, [] { OrderFallbackFontNames(PreferredLanguage(), s_Names); });
    return s_Names;
}

FontInformation MatchInstalledFont(const char* familyName, bool bold, bool italic)
{
    FontInformation information;
    MatchedFontDescriptor match;
    // Without a match the caller gets the default-constructed information. Bit 0x1 is italic and
    // 0x2 bold, so asking for both passes 0x3.
    if (!MatchFontDescriptor(familyName, (italic ? 0x1u : 0u) | (bold ? 0x2u : 0u), match))
        return information;
    information.fontName = core::string(match.fontName.c_str());
    information.familyName = core::string(match.familyName.c_str());
    information.styleName = core::string(match.styleName.c_str());
    // A path of 256 characters or more is left out while the names and traits are still reported.
    if (match.filePath.size() < 256)
        information.path = core::string(match.filePath.c_str());
    // Taken from the font found, so the style can differ from the one asked for.
    information.bold = (match.symbolicTraits & 0x2) != 0;
    information.italic = (match.symbolicTraits & 0x1) != 0;
    return information;
}

std::vector<core::string> LoadedImageList()
{
    std::vector<core::string> names;
    // The C interface takes a plain function pointer, so the lambda captures nothing and receives
    // the vector through data.
    dl_iterate_phdr([](struct dl_phdr_info* info, size_t, void* data) {
        auto& list = *static_cast<std::vector<core::string>*>(data);
        // The first object is the executable itself, listed without a name.
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
            list.emplace_back(info->dlpi_name);
        // Any value other than zero would end the walk early.
        return 0;
    }, &names);
    return names;
}

bool IsARKitAvailable()
{
    for (const core::string& name : LoadedImageList())
    {
        if (std::strstr(name.c_str(), "ARKit") != nullptr)
            return true;
    }
    return false;
}

int32_t InstallModeFromProfileText(std::string_view text)
{
    const size_t start = text.find("<plist");
    const size_t end = text.find("</plist>");
    // The property list must sit behind some leading bytes: one at offset 0 gives 1, as does empty
    // text.
    if (start == std::string_view::npos || start == 0 || end == std::string_view::npos || end < start)
        return 1;
    // Ends the view before the closing plist tag, so bytes that follow the list are never read as
    // tags.
    PlistReader reader{text.substr(start, end - start)};
    std::string_view tag;
    ProfileFacts facts;
    // The property list's root element, then its top dictionary.
    if (reader.NextTag(tag) && reader.NextTag(tag) && PlistReader::Name(tag) == "dict" && tag[tag.size() - 2] != '/')
        ReadDictionary(reader, facts, ProfileDictionary::Top);
    // Covering all devices outranks a device list. With listed devices, get-task-allow decides
    // between 2 and 3; with neither fact the mode is 1.
    if (facts.allDevices)
        return 4;
    if (facts.devicesListed)
        return facts.getTaskAllow ? 2 : 3;
    return 1;
}

int32_t InstallMode()
{
    static std::once_flag s_Read;
    // The profile is read once per process, and the result is stored in the shared information
    // that the return below reads.
    std::call_once(s_Read, [] {
        const std::string bundle = SandboxBundlePath();
        const std::string profile = bundle.empty() ? std::string() : ReadFileBytes(bundle + "/embedded.mobileprovision");
        GetApplicationInfo().installMode = InstallModeFromProfileText(profile);
    });
    return GetApplicationInfo().installMode;
}

ApplicationInfo& GetApplicationInfo()
{
    static ApplicationInfo s_Info;
    return s_Info;
}

core::string BundleIdentifier()
{
    // A reference into the shared information, so the assignment below is also the cache. A value
    // placed there earlier wins, and an empty one is looked up again.
    core::string& identifier = GetApplicationInfo().bundleIdentifier;
    if (identifier.empty())
    {
        const char* value = GetInfoPlistValue("CFBundleIdentifier");
        identifier = core::string(value != nullptr ? value : "");
    }
    return identifier;
}

core::string BundleVersion()
{
    core::string& version = GetApplicationInfo().bundleVersion;
    if (version.empty())
    {
        const char* value = GetInfoPlistValue("CFBundleShortVersionString");
        // The short version has priority; the build version is used only when the first key is
        // missing.
        if (value == nullptr)
            value = GetInfoPlistValue("CFBundleVersion");
        version = core::string(value != nullptr ? value : "");
    }
    return version;
}

const char* LaunchStoryboardName()
{
    static const char* const s_Name = GetInfoPlistValue("UILaunchStoryboardName");
    return s_Name;
}

core::string ExecutablePath()
{
    char path[4096];
    // readlink adds no terminator, so the length goes along with the bytes. Failure gives an empty
    // path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? core::string(path, size_t(length)) : core::string();
}

core::string InstallerName()
{
    core::string& name = GetApplicationInfo().installerName;
    // A name already set avoids reading the profile; modes other than 1 leave the name empty.
    if (name.empty() && InstallMode() == 1)
        name = core::string("Apple Store");
    return name;
}

bool SetNoBackupFlag(const char* path, uint32_t mask, uint32_t values)
{
    const uint32_t backupBits = 0x1 | 0x8;
    // Nothing to do unless the mask selects a backup bit, and a mask of 0x1 alone acts only when
    // values has one set. Mask 0x1 with values 0 returns true untouched; mask 0x8 with values 0
    // goes on and lifts the exclusion.
    if ((mask & backupBits) == 0 || ((values & backupBits) == 0 && (mask & 0x8) == 0))
        return true;
    return VorelExcludeFromBackup(path, (values & backupBits) != 0) > 0;
}

void OpenURL(const core::string& url)
{
    NSURL parsed;
    // Parsing serves only as a check; the host receives the original text.
    if (!NSURLFromString(url.c_str(), parsed))
        return;
    UIApplicationOpenURL(url.c_str());
}

const char* EngineBranchString()
{
    return VOREL_ENGINE_BRANCH;
}

const char* EngineVersionString()
{
    return VOREL_ENGINE_VERSION;
}

bool ViewMultipleTouchEnabled()
{
    return true;
}

bool TouchCapabilityFlag()
{
    return false;
}

bool AdvertisingInfo(core::string& identifier, bool& trackingEnabled)
{
    // Both outputs are reset even though the call reports failure, so callers never see stale
    // values.
    identifier = core::string();
    trackingEnabled = false;
    return false;
}
