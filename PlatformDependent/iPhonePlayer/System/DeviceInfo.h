#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Runtime/Containers/CoreString.h"

// Facts about the device, the operating system and the installed application. Each query keeps
// its answer once read (some only once it is non-zero), as the device cannot change under the
// running player; the *From* functions are the pure rules behind them.

// Number of processors the operating system reports.
int GetProcessorCount();
// Physical memory in MB; 0 when the platform does not report it. Kept once non-zero.
int GetPhysicalMemoryMB();
// The physical memory rounded up to a power of two, a quarter of it: the video-memory estimate.
int GetGraphicsMemoryMB();
int GraphicsMemoryMBFromPhysical(int physicalMemoryMB);
// 0: the platform gives no frequency.
int GetProcessorFrequency();
// The local architecture's name ("x86_64" and the like), "UNKNOWN" when there is none.
core::string GetProcessorArchitectureName();

// The device model ("iPhone9,1" and the like) and the device generation it gives; 0 for a model
// of no known family.
const char* DeviceModelString();
core::string GetDeviceModel();
bool IsIPhoneModel();
int32_t DeviceGenerationFromModel(const char* model);
int32_t DeviceGeneration();
// The generations whose touches may come from a stylus.
bool IsStylusCapableGeneration(int32_t generation);
// Screen dots per inch of a generation; 0 for generations of no known screen.
float ScreenDpiFromGeneration(int32_t generation);
// The screen density of this device's generation, kept after the first answer.
float GetScreenDpi();

// The device's user-visible name (the host's name); null when there is none.
const char* DeviceName();
const char* GetDeviceName();

// The device's identifier for this vendor as UUID text (the host's, by default the machine's
// identifier); null while there is none.
const char* DeviceVendorIdentifier();

// Whether the main screen shows the wide (P3) colour gamut.
bool IsWideColorGamut();
// Whether the system may dim and lock the screen while the player runs; the player turns it off.
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// The operating system's name and version ("iOS", "12.1"); the string is "%s %s" of both.
const char* DeviceSystemName();
const char* DeviceSystemVersion();
const char* GetSystemName();
const char* GetSystemVersion();
core::string GetOperatingSystemString();
// major × 10000 + minor × 100 + patch of a version text ("11.4.1" → 110401); missing parts 0.
int32_t OSVersionNumberFromText(const char* version);
int32_t GetOSVersionNumber();

// The user's first preferred language code ("en-US"), or null while there is none.
const char* PreferredLanguage();
// The engine's language index of a language code; 42 (unknown) when none matches.
int32_t LanguageIndexFromCode(const char* code);
int32_t GetSystemLanguageIndex();
// The null-terminated list of fallback font family names, with the Korean or Chinese families
// first for those languages (decided by the preferred language at the first call).
const char* const* GetSystemFallbackFontNames();
// The fallback list's order for a language code.
void OrderFallbackFontNames(const char* language, const char* names[4]);

// An installed font: names, file and traits; all empty and false when no font of the family exists.
struct FontInformation
{
    core::string fontName;
    core::string familyName;
    core::string styleName;
    core::string path;        // at most 256 bytes, else empty
    bool bold = false;
    bool italic = false;
};
// The installed font of the family that best matches bold and italic.
FontInformation MatchInstalledFont(const char* familyName, bool bold, bool italic);

// Names of the loaded shared objects in load order, the executable left out.
std::vector<core::string> LoadedImageList();
bool IsARKitAvailable();

// The application's bundle facts, each filled on the first request that finds it empty.
struct ApplicationInfo
{
    core::string bundleIdentifier;
    core::string bundleVersion;
    core::string installerName;
    int32_t installMode = 0;     // 0 until read
};
ApplicationInfo& GetApplicationInfo();
// The Info.plist "CFBundleIdentifier".
core::string BundleIdentifier();
// "CFBundleShortVersionString", else "CFBundleVersion".
core::string BundleVersion();
// The Info.plist "UILaunchStoryboardName", read once; null when absent.
const char* LaunchStoryboardName();
// The running executable's path.
core::string ExecutablePath();

// Install modes: 1 store, 2 development, 3 ad hoc, 4 all devices.
// The mode a provisioning profile's bytes give (the property list between "<plist" and
// "</plist>"); 1 without a profile or a readable property list.
int32_t InstallModeFromProfileText(std::string_view profile);
// The bundle's "embedded.mobileprovision", read once.
int32_t InstallMode();
// "Apple Store" for a store install, else empty.
core::string InstallerName();

// Sets or clears the do-not-back-up mark as the file system's set-file-flags operation asks:
// only a mask with bit 0 or 3 and values (or a mask bit 3) that name one of them act.
bool SetNoBackupFlag(const char* path, uint32_t mask, uint32_t values);

namespace systeminfo
{
// The device's vendor identifier text; empty when the platform gives none.
core::string GetDeviceUniqueIdentifier();
}

// Asks the platform to open the address.
void OpenURL(const core::string& url);

// The engine's source branch and full version text, fixed at build time.
const char* EngineBranchString();
const char* EngineVersionString();

// The game view takes several touches at once (the shell's view always enables them).
bool ViewMultipleTouchEnabled();
// The shell reports touches with their pressure (the stand-in screens do not).
bool TouchCapabilityFlag();

// The advertising identifier and whether advertising tracking is allowed; false when the
// platform gives none (the stand-in host has no advertising identifier).
bool AdvertisingInfo(core::string& identifier, bool& trackingEnabled);
