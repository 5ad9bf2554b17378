#pragma once

// Facts about the device and the engine build, kept once read.

// Number of processors the operating system reports.
int GetProcessorCount();
// Physical memory in MB; 0 when the platform does not report it.
int GetPhysicalMemoryMB();

// The engine's source branch and full version text, fixed at build time.
const char* EngineBranchString();
const char* EngineVersionString();
