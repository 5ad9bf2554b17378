#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the host says about the device it stands for: system version, Info.plist values, the main
// screen, processors, the kernel's process record, and which platform methods the system has
// (the capability table: a method marked absent must be supplied by a fallback before use).
// Set before the application starts; read on the main thread.

// The machine's identifier (/etc/machine-id) in UUID grouping, upper case; empty when it has none.
std::string MachineVendorIdentifier();

struct HostConfiguration
{
    std::string systemVersion = "12.1";
    std::string deviceModel = "iPhone10,4";   // the kernel's "hw.machine" value
    std::vector<std::string> preferredLanguages = {"en-US"};  // the user defaults' "AppleLanguages"
    std::map<std::string, std::string> infoPlist;

    int32_t screenWidth = 750;        // main screen in pixels, portrait
    int32_t screenHeight = 1334;
    double screenScale = 2.0;         // pixels per point
    int32_t refreshRate = 60;         // the screen's maximum frames per second
    int32_t processorCount = 0;       // 0: those the process may run on
    bool metalAvailable = false;      // the system has a Metal device; off, the shell falls back to OpenGL ES
    bool wideColorGamut = false;      // the main screen's traits report the P3 display gamut
    std::string vendorIdentifier = MachineVendorIdentifier();  // UUID text; empty: the system gives none

    bool gameKitAvailable = false;    // the game centre framework can be loaded
    bool avKitAvailable = true;       // the player view controller framework can be loaded
    // The folder whose font files are the installed fonts, matched by the faces' own names and
    // traits; empty: the machine's installed fonts.
    std::string installedFontFolder;

    bool processQueryFails = false;   // the kernel's process-record query answers an error
    int32_t processTraced = -1;       // -1: whether a tracer is attached really; 0 or 1: as given

    // The platform code the player reports (8, a device with an on-screen keyboard); tests set one
    // without a keyboard to run the in-place text editing.
    int32_t runtimePlatform = 8;

    bool hasSetPreferredFramesPerSecond = true;  // display link
    bool hasNativeScale = true;                  // screen
    bool hasMaximumFramesPerSecond = true;       // screen
    bool hasPictureInPicturePlayback = true;     // player view controller
};

HostConfiguration& GetHostConfiguration();
// Back to the defaults above.
void ResetHostConfiguration();

// Numeric comparison of version texts ("9.0" < "10.0"): -1 when left is earlier, 0 when equal,
// 1 when later. Missing components count as 0.
int CompareVersionsNumerically(const char* left, const char* right);

// The Info.plist value of key, or null.
const char* GetInfoPlistValue(const char* key);

int32_t GetHostProcessorCount();

// The kernel's process record of pid, reduced to its traced flag. Answers 0, or -1 when the query
// fails (traced is then left as it was).
int QueryProcessTraced(int pid, bool* traced);
