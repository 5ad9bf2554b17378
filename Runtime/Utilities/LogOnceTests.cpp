/*
 * Counts how often a text appears in the captured console output to show which LogOnce calls get
 * through. The history is shared by the whole process, so the test clears it before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Utilities/LogOnce.h"

namespace
{
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
}

TEST(LogOnce, LogsOncePerMessageModeAndInstance)
{
    ClearLogOnceHistory();
    ConsoleCapture capture;
    LogOnce("once-only message", kLogModeLog, 7);
    LogOnce("once-only message", kLogModeLog, 7);
    EXPECT_EQ(CountOf(capture.Text(), "once-only message"), 1u);

    LogOnce("once-only message", kLogModeLog, 8);
    LogOnce("once-only message", kLogModeError, 7);
    LogOnce("once-only message!", kLogModeLog, 7);
    // One earlier line plus three new keys makes 4; the text ending in "!" also contains the part
    // counted.
    EXPECT_EQ(CountOf(capture.Text(), "once-only message"), 4u);
    EXPECT_EQ(capture.Levels().back(), '3');

    ClearLogOnceHistory();
    LogOnce("once-only message", kLogModeLog, 7);
    EXPECT_EQ(CountOf(capture.Text(), "once-only message"), 5u);
    ClearLogOnceHistory();
}
