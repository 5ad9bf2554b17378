/*
 * Logs each assertion failure and keeps it in a growing list until the list is cleared.
 */
#include "Platform/iOS/Foundation/AssertionHandler.h"

#include "Platform/iOS/Foundation/Foundation.h"

namespace
{
std::vector<AssertionReport> s_Reports;
}

void HandleAssertionFailure(const char* source, const char* message)
{
    // Null becomes empty text, since neither %s nor std::string may be given a null pointer.
    const char* where = source != nullptr ? source : "";
    const char* what = message != nullptr ? message : "";
    NSLog("*** Assertion failure in %s: %s", where, what);
    s_Reports.push_back(AssertionReport { where, what });
}

const std::vector<AssertionReport>& GetAssertionReports()
{
    return s_Reports;
}

void ClearAssertionReports()
{
    s_Reports.clear();
}
