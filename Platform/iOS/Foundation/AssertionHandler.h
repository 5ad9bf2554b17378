#pragma once

#include <string>
#include <vector>

// The platform's assertion handler for programming errors: logs the failure through the platform
// log call, keeps it for tests and returns, so the program goes on. Main thread only.
struct AssertionReport
{
    std::string source;
    std::string message;
};

void HandleAssertionFailure(const char* source, const char* message);
const std::vector<AssertionReport>& GetAssertionReports();
void ClearAssertionReports();
