#pragma once

// The process arguments, stored once at start-up and queried by switch name from anywhere.
// Switches are written with a leading dash and compared without regard to ASCII letter case.

void SetupCommandLine(int argc, const char* const* argv);

bool HasCommandLineArgument(const char* name);
// The first value after the first occurrence of the switch, or null when there is none.
const char* GetCommandLineArgumentFirstValue(const char* name);

bool IsBatchMode();
void SetBatchMode(bool batchMode);
bool IsInteractiveSession();
