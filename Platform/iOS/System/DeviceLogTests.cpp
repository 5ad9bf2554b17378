/*
 * Logs through NSLog and compares the exact text that reaches the log file, standard error or a
 * capture. The fixture points the process-wide sandbox root at a fresh temporary folder, and the
 * tests then read the file under that root directly. Between them they cover a change of root, the
 * echo, the fallback to standard error, concurrent writers and the return to the file after a
 * capture.
 */
#include "Platform/iOS/System/DeviceLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/System/DeviceLogCapture.h"
#include "Platform/iOS/System/Sandbox.h"

namespace
{
std::string ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so a missing log fails the comparison
    // instead of stopping the test.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each test logs under a sandbox root of its own.
class DeviceLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousRoot = GetSandboxRoot();
        std::string pattern = (std::filesystem::temp_directory_path() / "vorel-device-log-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so it needs a writable string,
        // which afterwards holds the folder's real name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        SetSandboxRoot(m_Folder);
    }

    void TearDown() override
    {
        // The echo is process-wide: switching it off here keeps it from later tests even when an
        // assertion ends this one early.
        SetDeviceLogEcho(false);
        SetSandboxRoot(m_PreviousRoot);
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    std::string LogFile(const std::string& root) const { return ReadWholeFile(root + "/Library/Logs/system.log"); }

    std::string m_PreviousRoot;
    std::string m_Folder;
};

TEST_F(DeviceLogTest, LinesGoToTheSandboxesLogFileAndNotToStandardError)
{
    EXPECT_EQ(DeviceLogPath(), m_Folder + "/Library/Logs/system.log");
    const std::string longText(3000, 'x');
    testing::internal::CaptureStderr();
    NSLog("first line %d", 1);
    NSLog("%s", longText.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(LogFile(m_Folder), "first line 1\n" + longText + "\n");

    // A new root takes the next line to its own file.
    const std::string other = m_Folder + "/other";
    // This root lies inside the first one's folder, so the fixture's removal takes it away too.
    std::filesystem::create_directories(other);
    SetSandboxRoot(other);
    NSLog("after the move");
    EXPECT_EQ(LogFile(other), "after the move\n");
    EXPECT_EQ(LogFile(m_Folder), "first line 1\n" + longText + "\n");
}

// Console lines come with their newline; the log adds none of its own to them, short or long.
TEST_F(DeviceLogTest, ATextEndingWithANewlineIsOneLine)
{
    const std::string longText(3000, 'x');
    NSLog("Renderer: %s\n", "soft");
    NSLog("%s\n", longText.c_str());
    // An empty text still makes a line: its newline is the second of the two after the long text
    // in the expected file.
    NSLog("%s", "");
    NSLog("plain");
    EXPECT_EQ(LogFile(m_Folder), "Renderer: soft\n" + longText + "\n\nplain\n");
}

TEST_F(DeviceLogTest, EchoAlsoWritesEachLineToStandardError)
{
    SetDeviceLogEcho(true);
    testing::internal::CaptureStderr();
    NSLog("echoed %s", "line");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "echoed line\n");
    EXPECT_EQ(LogFile(m_Folder), "echoed line\n");
}

TEST_F(DeviceLogTest, WithoutARootOrAnOpenableFileLinesGoToStandardError)
{
    // A root whose "Library" is a file: no log folder can be made there.
    std::ofstream(m_Folder + "/Library") << "not a folder";
    struct Case
    {
        std::string root;
        std::string logged;
    };
    // The empty root gives no path, so no open is tried and nothing is reported. In the second
    // case the open fails, and its report comes once before two lines because later lines under
    // the same root do not retry.
    const Case cases[] = {
        { "", "kept\nkept\n" },
        { m_Folder, "device log: " + m_Folder + "/Library/Logs/system.log cannot be opened (Not a directory); its lines go to standard error\nkept\nkept\n" },
    };
    for (const Case& c : cases)
    {
        SetSandboxRoot(c.root);
        testing::internal::CaptureStderr();
        NSLog("kept");
        NSLog("kept");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.logged) << c.root;
    }
}

TEST_F(DeviceLogTest, LinesFromManyThreadsStayWhole)
{
    const int kThreads = 4;
    const int kLinesEach = 200;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
    {
        // The thread number is captured by value, since the loop variable changes while the
        // threads run; kLinesEach is a constant and needs no capture.
        threads.emplace_back([thread] {
            for (int line = 0; line < kLinesEach; ++line)
                NSLog("thread %d line %03d of a text long enough to be written in pieces if it were split", thread, line);
        });
    }
    // All writers must finish before the file is read, or the count could fall short.
    for (std::thread& thread : threads)
        thread.join();
    std::istringstream lines(LogFile(m_Folder));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line.find(" of a text long enough to be written in pieces if it were split"), 17u) << line;
    EXPECT_EQ(count, kThreads * kLinesEach);
}

TEST_F(DeviceLogTest, ACaptureTakesTheLinesInsteadOfTheFile)
{
    {
        // The capture ends with this block, so the next line reaches the file, which must hold
        // nothing of the captured one.
        DeviceLogCapture capture;
        NSLog("captured %d", 7);
        EXPECT_EQ(capture.Text(), "captured 7\n");
        EXPECT_TRUE(capture.Contains("ured 7"));
    }
    NSLog("written");
    EXPECT_EQ(LogFile(m_Folder), "written\n");
}
}
