#pragma once
// Runtime-internal records behind the opaque domain, assembly and image handles, and the
// start-up settings the engine hands over before orvane_init.
#include <string>

struct OrvaneAssembly;

struct OrvaneImage
{
    std::string fileName;           // "VorelEngine.CoreModule.dll"
    std::string assemblyName;       // the file name without its extension
    OrvaneAssembly* assembly;
};

struct OrvaneAssembly
{
    OrvaneImage* image;
};

struct OrvaneDomain
{
    std::string friendlyName;
};

// The image of a file name, made on first use by a registering class.
OrvaneImage* OrvaneImageNamed(const char* fileName);
// The image whose file name matches the last path component of `path`; null when none.
OrvaneImage* OrvaneFindImage(const char* path);
OrvaneImage* OrvaneCorlibImage();
OrvaneDomain* OrvaneRootDomain();
// The data folder given by orvane_set_data_dir; empty when none was.
std::string OrvaneDataFolder();
