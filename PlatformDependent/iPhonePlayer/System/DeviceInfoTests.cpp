/*
 * Checks the device facts in two ways: tables of inputs go through the pure rules that turn a
 * model, language code, version, memory size or profile into an answer, and direct calls read
 * facts that come from the running host. The host configuration, the kept application facts and
 * the idle timer are shared by the whole process, so a test that changes one of them puts it back
 * before it ends. Expectations inside the table loops do not stop the test, and each failure
 * prints the row it belongs to.
 */
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
TEST(DeviceInfo, GenerationAndDensityOfModels)
{
    // The number after the comma counts too: "iPhone5,2" gives 13 but "iPhone5,3" gives 17. A
    // model of a known family without an entry of its own gets that family's catch-all, 10001 for
    // iPhone, 10002 for iPad and 10003 for iPod, and still has a density. A model outside these
    // families, such as "x86_64", gives 0 for both.
    struct Case { const char* model; int32_t generation; float dpi; };
    const Case cases[] =
    {
        {"iPad6,11", 34, 264}, {"iPhone11,2", 10001, 326}, {"", 0, 0}, {"iPhone2,1", 3, 163}, {"iPhone2,2", 10001, 326},
        {"iPhone5,2", 13, 326}, {"iPhone5,3", 17, 326}, {"iPhone7,1", 22, 401}, {"iPhone10,3", 39, 458},
        {"iPhone10,4", 37, 326}, {"iPod4,1", 9, 326}, {"iPod7,1", 33, 326}, {"iPod9,1", 10003, 326},
        {"iPad2,4", 10, 132}, {"iPad2,5", 15, 163}, {"iPad4,4", 20, 326}, {"iPad4,7", 23, 326}, {"iPad5,2", 28, 326},
        {"iPad6,7", 27, 264}, {"iPad6,3", 30, 264}, {"iPad7,1", 35, 264}, {"iPad7,5", 36, 264}, {"iPad99,1", 10002, 264},
        {"x86_64", 0, 0},
    };
    for (const Case& c : cases)
    {
        const int32_t generation = DeviceGenerationFromModel(c.model);
        EXPECT_EQ(generation, c.generation) << c.model;
        // The density is looked up from the computed generation, not the expected one, so one
        // wrong generation can fail both checks of a row.
        EXPECT_EQ(ScreenDpiFromGeneration(generation), c.dpi) << c.model;
    }
    // Numbers without a density: gaps between known generations, 40 just past the highest specific
    // one in the table, 10000 just below the catch-alls, and a negative value.
    for (int32_t generation : {4, 7, 40, 10000, -1})
        EXPECT_EQ(ScreenDpiFromGeneration(generation), 0.0f) << generation;
    // By the table above, 27 is "iPad6,7" and 34 is "iPad6,11". Both have 264 dots per inch, so
    // density cannot decide stylus support.
    EXPECT_TRUE(IsStylusCapableGeneration(27));
    EXPECT_FALSE(IsStylusCapableGeneration(34));
}

TEST(DeviceInfo, LanguageIndexOfCodes)
{
    // Chinese is split by script or region: "zh-Hant-TW" and "zh-HK" give 41, "zh-Hans-CN" gives
    // 40, and a bare "zh" gives 6. Codes that are unknown, empty or a single letter fall to 42.
    struct Case { const char* code; int32_t index; };
    const Case cases[] =
    {
        {"zh-Hant-TW", 41}, {"zh-Hans-CN", 40}, {"zh-HK", 41}, {"zh", 6}, {"pt-BR", 28}, {"en-GB", 10}, {"iw", 17},
        {"nb-NO", 26}, {"hr", 31}, {"xx", 42}, {"", 42}, {"e", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageIndexFromCode(c.code), c.index) << c.code;
    EXPECT_EQ(LanguageIndexFromCode(nullptr), 42);
}

TEST(DeviceInfo, FallbackFontsPutTheLanguagesFamiliesFirst)
{
    // Korean brings its own family to the front and moves the usual first one to second place;
    // Chinese puts both Heiti families ahead. No language at all gives the same order as Japanese.
    struct Case { const char* language; const char* first; const char* second; };
    const Case cases[] =
    {
        {"ko-KR", "Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN"}, {"zh-Hans", "Heiti TC", "Heiti SC"},
        {"ja-JP", "Hiragino Kaku Gothic ProN", "Heiti TC"}, {nullptr, "Hiragino Kaku Gothic ProN", "Heiti TC"},
    };
    for (const Case& c : cases)
    {
        const char* names[4] = {};
        OrderFallbackFontNames(c.language, names);
        EXPECT_STREQ(names[0], c.first) << (c.language ? c.language : "none");
        EXPECT_STREQ(names[1], c.second) << (c.language ? c.language : "none");
    }
    // The order of this list depends on the preferred language at its first call, so the test
    // checks what no language changes: the length and the last entry. The loop relies on the
    // closing null.
    const char* const* list = GetSystemFallbackFontNames();
    int count = 0;
    while (list[count] != nullptr)
        ++count;
    EXPECT_EQ(count, 18);
    EXPECT_STREQ(list[17], ".LastResort");
}

TEST(DeviceInfo, VersionNumbersAndMemory)
{
    EXPECT_EQ(OSVersionNumberFromText("11.4.1"), 110401);
    // A missing patch counts as 0: 12 × 10000 + 1 × 100 + 0 = 120100.
    EXPECT_EQ(OSVersionNumberFromText("12.1"), 120100);
    EXPECT_EQ(OSVersionNumberFromText("13"), 130000);
    EXPECT_EQ(OSVersionNumberFromText(""), 0);
    EXPECT_EQ(OSVersionNumberFromText(nullptr), 0);

    // 2880 rounds up to 4096, a quarter of which is 1024. 2048 is already a power of two and
    // stays, giving 512. For 1 the quarter is lost in whole-number division and gives 0.
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(2880), 1024);
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(2048), 512);
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(1), 0);
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(0), 0);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_EQ(GetGraphicsMemoryMB(), GraphicsMemoryMBFromPhysical(GetPhysicalMemoryMB()));
    EXPECT_EQ(GetProcessorFrequency(), 0);
    EXPECT_STRNE(GetProcessorArchitectureName().c_str(), "");
}

TEST(DeviceInfo, InstallModeOfProvisioningProfiles)
{
    // A signed profile: binary bytes, then the property list, then more binary bytes.
    auto profile = [](const std::string& body) {
        // The length is given because the bytes hold a zero, at which a plain C string would end.
        // The same goes for the two bytes after the list.
        std::string bytes("\x30\x82\x00\x01", 4);
        bytes += "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>";
        bytes += std::string("\x00\xA0", 2);
        return bytes;
    };
    // The nested array stands before "get-task-allow", so the reader has to step over it correctly
    // to find the flag that makes a profile with devices a development one.
    const std::string entitlements = "<key>Entitlements</key><dict><key>keychain</key><array><string>a</string></array>"
        "<key>get-task-allow</key><true/></dict>";
    const std::string adHocEntitlements = "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>";
    // Listed devices give 2 or 3, depending on whether "get-task-allow" is true, but an empty list
    // gives 1 even with the flag set. "ProvisionsAllDevices" counts when it is true and at the top
    // level. The last two rows start with "xx" so that they do not give 1 merely for having
    // nothing before the list, as the row above them does.
    struct Case { const char* name; std::string text; int32_t mode; };
    const Case cases[] =
    {
        {"empty device list", profile("<key>ProvisionedDevices</key><array/>" + entitlements), 1},
        {"empty device array", profile("<key>ProvisionedDevices</key>\n<array>\n</array>" + entitlements), 1},
        {"development", profile("<key>Name</key><string>x</string><key>ProvisionedDevices</key><array><string>00a</string>"
            "<string>00b</string></array>" + entitlements), 2},
        {"ad hoc", profile(adHocEntitlements + "<key>ProvisionedDevices</key><array><string>00a</string></array>"), 3},
        {"all devices", profile("<key>ProvisionsAllDevices</key><true/>" + entitlements), 4},
        {"all devices off", profile("<key>ProvisionsAllDevices</key><false/>"), 1},
        {"nested key is not the top one", profile("<key>Other</key><dict><key>ProvisionsAllDevices</key><true/></dict>"), 1},
        {"no profile", std::string(), 1},
        {"nothing before the list", "<plist><dict><key>ProvisionsAllDevices</key><true/></dict></plist>", 1},
        {"no end", "xx<plist><dict><key>ProvisionsAllDevices</key><true/></dict>", 1},
        {"cut inside", "xx<plist><dict><key>ProvisionedDevices</key><array><str</plist>", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstallModeFromProfileText(c.text), c.mode) << c.name;
}

TEST(DeviceInfo, NoBackupFlagFollowsTheMaskAndValues)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/file";
    // The temporary stream closes at the end of the statement, so the file exists before its mark
    // is set.
    std::ofstream(path) << "x";

    EXPECT_TRUE(SetNoBackupFlag(path.c_str(), 0x1, 0x1));
    EXPECT_TRUE(SandboxIsExcludedFromBackup(path.c_str()));
    // Mask 2 does not concern the mark: nothing happens.
    EXPECT_TRUE(SetNoBackupFlag(path.c_str(), 0x2, 0x0));
    EXPECT_TRUE(SandboxIsExcludedFromBackup(path.c_str()));
    // Mask 1 with the bit clear names no change either.
    EXPECT_TRUE(SetNoBackupFlag(path.c_str(), 0x1, 0x0));
    EXPECT_TRUE(SandboxIsExcludedFromBackup(path.c_str()));
    // Bit 3 in the mask acts even when the values leave it clear, and then removes the mark. With
    // bit 0 a clear value changes nothing, as the step before shows.
    EXPECT_TRUE(SetNoBackupFlag(path.c_str(), 0x8, 0x0));
    EXPECT_FALSE(SandboxIsExcludedFromBackup(path.c_str()));
    // A mask that acts reports failure when the path does not exist.
    EXPECT_FALSE(SetNoBackupFlag((folder.Path() + "/missing").c_str(), 0x8, 0x8));
}

TEST(DeviceInfo, LoadedImagesLeaveOutTheExecutable)
{
    const std::vector<core::string> images = LoadedImageList();
    ASSERT_FALSE(images.empty());
    bool hasC = false;
    for (const core::string& name : images)
    {
        EXPECT_FALSE(name.empty());
        // A substring match, so a folder in front or a version suffix such as "libc.so.6" still
        // counts.
        hasC = hasC || std::strstr(name.c_str(), "libc.so") != nullptr;
    }
    EXPECT_TRUE(hasC);
    EXPECT_FALSE(IsARKitAvailable());
}

TEST(DeviceInfo, SystemFontsOfAFamily)
{
    // Needs the DejaVu fonts on the machine, with the bold face in its own file.
    const FontInformation bold = MatchInstalledFont("DejaVu Sans", true, false);
    EXPECT_STREQ(bold.familyName.c_str(), "DejaVu Sans");
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_NE(std::strstr(bold.path.c_str(), "DejaVuSans-Bold"), nullptr);
    EXPECT_STRNE(bold.fontName.c_str(), "");

    // The family name matches without regard to case, and the plain face must come from another
    // file than the bold one.
    const FontInformation regular = MatchInstalledFont("dejavu sans", false, false);
    EXPECT_FALSE(regular.bold);
    EXPECT_STRNE(regular.path.c_str(), bold.path.c_str());

    // An unknown family gives empty facts rather than a similar font, and the requested traits are
    // not echoed back: bold stays false although it was asked for.
    const FontInformation missing = MatchInstalledFont("No Such Family Anywhere", true, true);
    EXPECT_TRUE(missing.familyName.empty());
    EXPECT_TRUE(missing.path.empty());
    EXPECT_FALSE(missing.bold);
    EXPECT_TRUE(MatchInstalledFont("", false, false).fontName.empty());
    EXPECT_TRUE(MatchInstalledFont(nullptr, false, false).fontName.empty());
}

TEST(DeviceInfo, InstalledFontsOfTheHostsFontFolderMatchByTheirOwnNamesAndTraits)
{
    // Files named apart from their faces: only the names inside them can match.
    TemporaryFolder folder;
    const std::string regularPath = folder.Path() + "/first.ttf";
    const std::string boldPath = folder.Path() + "/second.ttf";
    // Both streams are temporaries, so the copy is flushed and closed before any font lookup reads
    // it.
    std::ofstream(regularPath, std::ios::binary) << std::ifstream("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary).rdbuf();
    std::ofstream(boldPath, std::ios::binary) << std::ifstream("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary).rdbuf();
    HostConfiguration& host = GetHostConfiguration();
    const std::string savedFolder = host.installedFontFolder;
    // The lookup has to follow this folder even if an earlier test already matched fonts from
    // another one.
    host.installedFontFolder = folder.Path();

    const FontInformation regular = MatchInstalledFont("DejaVu Sans", false, false);
    EXPECT_STREQ(regular.path.c_str(), regularPath.c_str());
    EXPECT_STREQ(regular.familyName.c_str(), "DejaVu Sans");
    EXPECT_FALSE(regular.bold);
    const FontInformation bold = MatchInstalledFont("DejaVu Sans", true, false);
    EXPECT_STREQ(bold.path.c_str(), boldPath.c_str());
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    // The machine's other fonts are not installed on this host.
    EXPECT_TRUE(MatchInstalledFont("DejaVu Serif", false, false).path.empty());
    host.installedFontFolder = savedFolder;
}

TEST(DeviceInfo, ApplicationFactsComeFromTheBundle)
{
    HostConfiguration& host = GetHostConfiguration();
    const auto savedPlist = host.infoPlist;
    ApplicationInfo& info = GetApplicationInfo();
    // A copy, while info itself refers to the kept facts; restoring it also returns facts that
    // were still unread to that state.
    const ApplicationInfo saved = info;
    // An empty fact is read again on the next request. Without this, values kept by earlier calls
    // would hide the property list entries set below.
    info.bundleIdentifier = core::string();
    info.bundleVersion = core::string();

    host.infoPlist["CFBundleIdentifier"] = "com.vorel.test";
    host.infoPlist["CFBundleVersion"] = "7";
    // With the short version gone, the version has to come from "CFBundleVersion".
    host.infoPlist.erase("CFBundleShortVersionString");
    EXPECT_STREQ(BundleIdentifier().c_str(), "com.vorel.test");
    EXPECT_STREQ(BundleVersion().c_str(), "7");
    // Kept once read.
    host.infoPlist["CFBundleShortVersionString"] = "1.2";
    EXPECT_STREQ(BundleVersion().c_str(), "7");
    // Both version keys are present now, so the fresh read shows that the short one wins.
    info.bundleVersion = core::string();
    EXPECT_STREQ(BundleVersion().c_str(), "1.2");

    // The test bundle has no provisioning profile: a store install.
    EXPECT_EQ(InstallMode(), 1);
    EXPECT_STREQ(InstallerName().c_str(), "Apple Store");

    host.infoPlist = savedPlist;
    info = saved;
}

TEST(DeviceInfo, NamesAndIdentifiers)
{
    EXPECT_NE(std::strstr(ExecutablePath().c_str(), VOREL_TEST_BINARY), nullptr);
    EXPECT_STREQ(GetSystemName(), "iOS");
    EXPECT_STREQ(GetOperatingSystemString().c_str(), (std::string("iOS ") + GetSystemVersion()).c_str());
    // Must stop the test on null, as the string comparison that follows counts null as different
    // from "" and would pass.
    ASSERT_NE(DeviceName(), nullptr);
    EXPECT_STRNE(DeviceName(), "");
    // The host may have no identifier, and then these checks are skipped. UUID text has 32 hex
    // digits and 4 hyphens, 36 characters in all, with the first hyphen after 8 digits.
    if (const char* identifier = DeviceVendorIdentifier())
    {
        EXPECT_EQ(std::strlen(identifier), 36u);
        EXPECT_EQ(identifier[8], '-');
        EXPECT_STREQ(systeminfo::GetDeviceUniqueIdentifier().c_str(), identifier);
    }
}

TEST(DeviceInfo, ScreenAndIdleTimerFacts)
{
    HostConfiguration& host = GetHostConfiguration();
    EXPECT_FALSE(IsWideColorGamut());
    // The answer must follow the host at once, so this query cannot keep its first result.
    host.wideColorGamut = true;
    EXPECT_TRUE(IsWideColorGamut());
    host.wideColorGamut = false;

    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
    // The host holds the opposite sense of the flag, so this confirms that the setter reached it.
    EXPECT_TRUE(IsIdleTimerDisabled());
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(IsIdleTimerEnabled());
}
}
