#pragma once

#include "Runtime/Containers/CoreString.h"

// Facts about the device and the engine build, kept once read.

// Number of processors the operating system reports.
int GetProcessorCount();
// Physical memory in MB; 0 when the platform does not report it.
int GetPhysicalMemoryMB();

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
