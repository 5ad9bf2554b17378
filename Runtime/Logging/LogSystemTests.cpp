/*
 * Drives log calls and checks both ends of the path: what the handlers receive, recorded by
 * RecordEntry into m_Handled, and what the console prints, read back through ConsoleCapture. The
 * fixture registers the recorder around its tests, and a fake stack-trace callback takes the place
 * of the script runtime. Policies, hook, callback and counters are shared by the whole process, so
 * tests that change them put them back or reset them first. The last tests report job exceptions
 * with and without a jump buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/ScopedStackTracePolicies.h"

namespace
{
// Owns its texts, because the pointers in a LogEntry may not outlive the dispatch: a script trace
// lives in strings local to DispatchWithScriptStackTrace.
struct HandledEntry
{
    std::string message;
    std::string stacktrace;
    std::string file;
    int32_t errorNum;
    int32_t line;
    int32_t mode;
    int32_t instanceID;
    int32_t secondValue;
    uint64_t identifier;
    LogType type;
    bool isMainThread;
};

// Runs on the thread that logs and appends without a lock, so a test with a worker thread must
// join it before reading the vector.
void RecordEntry(void* userData, const LogEntry& entry, LogType type, bool isMainThread)
{
    static_cast<std::vector<HandledEntry>*>(userData)->push_back(HandledEntry{ entry.message, entry.stacktrace, entry.file,
        entry.errorNum, entry.line, entry.mode, entry.instanceID, entry.secondValue, entry.identifier, type, isMainThread });
}

int s_StackTraceCalls = 0;

// Stands in for the scripting layer: a trace, and a location of its own.
void FakeScriptStackTrace(const core::string& message, core::string& strippedStacktrace, core::string& stacktrace,
    int32_t, core::string& file, int32_t& line, int32_t, int32_t)
{
    ++s_StackTraceCalls;
    if (!(message == "msg"))
        return;
    stacktrace.assign("trace");
    strippedStacktrace.assign("stripped");
    file.assign("Script.cs");
    line = 42;
}

class LogSystem : public testing::Test
{
protected:
    void SetUp() override
    {
        s_StackTraceCalls = 0;
        GetGlobalCallbacks().logHandlers.Register(nullptr, RecordEntry, &m_Handled);
    }

    void TearDown() override
    {
        // m_Handled ends with the fixture; a recorder left registered would append to a destroyed
        // vector.
        GetGlobalCallbacks().logHandlers.Unregister(RecordEntry, &m_Handled);
        SetStackTraceCallback(nullptr);
    }

    static LogEntry MakeEntry(int32_t mode, const char* message = "msg")
    {
        LogEntry entry;
        entry.message = message;
        entry.errorNum = 0;
        entry.file = "f";
        entry.line = 7;
        entry.mode = mode;
        return entry;
    }

    std::vector<HandledEntry> m_Handled;
    ScopedStackTracePolicies m_SavedPolicies;
};

TEST_F(LogSystem, ConsoleTextLevelAndTypeFollowModeAndPolicy)
{
    // The policy is set for the type named in the row, which must be the one the mode maps to, or
    // the row would run under another type's policy.
    const struct
    {
        const char* name;
        int32_t mode;
        int32_t errorNum;
        const char* message;
        const char* givenStacktrace;
        LogType policyType;
        int32_t policy;
        bool scriptCallback;
        const char* expectedText;
        // The console level as a digit, '0' for error up to '3' for log.
        char expectedLevel;
        LogType expectedType;
        int expectedCallbackCalls;
    } cases[] = {
        { "error, ScriptOnly without callback", 0x1, 5, "msg", "", kLogTypeError, 1, false,
          "msg (Error: 5 Filename: f Line: 7)\n", '0', kLogTypeError, 0 },
        { "script trace and location", 0x1, 5, "msg", "", kLogTypeError, 1, true,
          "msg\ntrace \n(Error: 5 Filename: Script.cs Line: 42)\n\n", '0', kLogTypeError, 1 },
        { "plain message", 0x4, 0, "msg", "", kLogTypeLog, 0, true, "msg\n", '3', kLogTypeLog, 0 },
        { "warning bit forces the detailed line", 0x200, 0, "msg", "", kLogTypeWarning, 0, false,
          "msg (Filename: f Line: 7)\n", '2', kLogTypeWarning, 0 },
        { "full policy", 0x1, 0, "msg", "", kLogTypeError, 2, false,
          "msg\nStacktrace is not supported on this platform. \n(Filename: f Line: 7)\n\n", '0', kLogTypeError, 0 },
        { "exception wins", 0x20001, 0, "msg", "", kLogTypeException, 0, false, "msg\n", '0', kLogTypeException, 0 },
        { "warning printed as error", 0x1000, 0, "msg", "", kLogTypeWarning, 1, false,
          "msg (Filename: f Line: 7)\n", '0', kLogTypeWarning, 0 },
        { "error printed as log", 0x405, 0, "msg", "", kLogTypeError, 1, false,
          "msg (Filename: f Line: 7)\n", '3', kLogTypeError, 0 },
        { "multi-line message", 0x1, 0, "a\nb", "", kLogTypeError, 1, false,
          "a\nb \n(Filename: f Line: 7)\n\n", '0', kLogTypeError, 0 },
        { "no stack trace bit", 0x40001, 0, "msg", "given", kLogTypeError, 1, true,
          "msg (Filename: f Line: 7)\n", '0', kLogTypeError, 0 },
        { "post-processed entry goes out unchanged", 0x400001, 0, "msg", "given", kLogTypeError, 1, true,
          "msg\ngiven \n(Filename: f Line: 7)\n\n", '0', kLogTypeError, 0 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        SetStackTraceLogType(row.policyType, row.policy);
        SetStackTraceCallback(row.scriptCallback ? FakeScriptStackTrace : nullptr);
        s_StackTraceCalls = 0;
        m_Handled.clear();

        LogEntry entry = MakeEntry(row.mode, row.message);
        entry.errorNum = row.errorNum;
        // Given to show which modes keep it: 0x40001 drops the text, 0x400001 prints it.
        entry.stacktrace = row.givenStacktrace;
        {
            ConsoleCapture console;
            LogMessage(entry);
            EXPECT_EQ(console.Text(), row.expectedText);
            EXPECT_EQ(console.Levels(), std::string(1, row.expectedLevel));
        }
        // The plain-message row installs the callback and expects no call, as its policy is none;
        // so do the two rows whose mode bits bypass the policy.
        EXPECT_EQ(s_StackTraceCalls, row.expectedCallbackCalls);
        ASSERT_EQ(m_Handled.size(), 1u);
        EXPECT_EQ(m_Handled[0].type, row.expectedType);
        EXPECT_TRUE(m_Handled[0].isMainThread);
        // Undoes the row's policy with the saved one, so that the next row starts from the usual
        // policies.
        SetStackTraceLogType(row.policyType, m_SavedPolicies.Saved(row.policyType));
    }
}

TEST_F(LogSystem, HandlersSeeEntriesOnlyWhenAskedAndKnowTheThread)
{
    ConsoleCapture console;
    LogEntry quiet = MakeEntry(0x4);
    quiet.passToHandlers = false;
    LogMessage(quiet);
    EXPECT_TRUE(m_Handled.empty());

    std::thread worker([] { LogMessage(MakeEntry(0x4)); });
    worker.join();
    ASSERT_EQ(m_Handled.size(), 1u);
    EXPECT_FALSE(m_Handled[0].isMainThread);
}

TEST_F(LogSystem, NullTextsPrintAsEmpty)
{
    ConsoleCapture console;
    LogEntry entry = MakeEntry(0x1, nullptr);
    entry.file = nullptr;
    entry.stacktrace = nullptr;
    // The post-processed bit sends the null stack trace on to DispatchLogEntry, which turns it
    // into an empty text; with 0x1 alone, LogMessage would already have replaced it.
    entry.mode = 0x400001;
    LogMessage(entry);
    EXPECT_EQ(console.Text(), " (Filename:  Line: 7)\n");
}

TEST_F(LogSystem, LogStringPassesEveryFieldToTheHandlers)
{
    ConsoleCapture console;
    core::string message("engine text");
    // The values all differ, so that two swapped fields cannot pass unnoticed; 0x200 is the
    // warning bit the type check relies on.
    LogString(message, 3, "file.cpp", 11, 0x200, 1234, 56, 0x123456789ull);
    ASSERT_EQ(m_Handled.size(), 1u);
    const HandledEntry& handled = m_Handled[0];
    EXPECT_EQ(handled.message, "engine text");
    EXPECT_EQ(handled.stacktrace, "");
    EXPECT_EQ(handled.file, "file.cpp");
    EXPECT_EQ(handled.errorNum, 3);
    EXPECT_EQ(handled.line, 11);
    EXPECT_EQ(handled.mode, 0x200);
    EXPECT_EQ(handled.instanceID, 1234);
    EXPECT_EQ(handled.secondValue, 56);
    EXPECT_EQ(handled.identifier, 0x123456789ull);
    EXPECT_EQ(handled.type, kLogTypeWarning);
}

std::string* s_HookText = nullptr;
int s_HookCalls = 0;

// A console hook that logs from inside itself every time it prints.
bool LoggingHook(int32_t, const char* format, va_list arguments)
{
    char text[256];
    vsnprintf(text, sizeof(text), format, arguments);
    s_HookText->append(text);
    // The limit of 5 ends the recursion if the depth guard in DispatchLogEntry does not.
    if (++s_HookCalls < 5)
        LogFormatted(kLogModeLog, 0, __LINE__, "nested %d", s_HookCalls);
    return false;
}

TEST_F(LogSystem, LoggingFromInsideLoggingGoesOneLevelDeep)
{
    // With policy none the console line is the message alone, and the line number passed to
    // LogFormatted stays out of the text.
    ScopedStackTracePolicies::SetAll(kStackTraceLogNone);
    std::string text;
    s_HookText = &text;
    s_HookCalls = 0;
    SetConsoleOutputHook(LoggingHook);
    LogFormatted(kLogModeLog, 0, __LINE__, "outer");
    SetConsoleOutputHook(nullptr);

    // The outer entry runs at depth 1 and the one logged from its hook at depth 2. The hook's
    // second call then logs nested 2, which is dropped before it reaches the hook, so two calls
    // are counted.
    EXPECT_EQ(text, "outer\nnested 1\n");
    EXPECT_EQ(s_HookCalls, 2);

    // The depth is back to zero afterwards.
    ConsoleCapture console;
    LogFormatted(kLogModeLog, 0, __LINE__, "after");
    EXPECT_EQ(console.Text(), "after\n");
}

TEST_F(LogSystem, ForcedPolicySurvivesSettingAllTypes)
{
    // The forced 2 survives the later 0, because the setter skips a type whose forced entry is not
    // -1.
    ForceStackTraceLogType(kLogTypeError, 2);
    SetStackTraceLogTypeForAll(0);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceLogFull);
    for (LogType type : { kLogTypeAssert, kLogTypeWarning, kLogTypeLog, kLogTypeException, kLogTypeDebug })
        EXPECT_EQ(GetStackTraceLogType(type), kStackTraceLogNone) << GetLogTypeName(type);

    // Releasing alone leaves policy 2 in place; the set that follows is what brings it to 1.
    ForceStackTraceLogType(kLogTypeError, -1);
    SetStackTraceLogType(kLogTypeError, 1);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceLogScriptOnly);

    // 6 is one past the table and -1 one before it: both writes are ignored, and reading gives
    // none.
    SetStackTraceLogType(static_cast<LogType>(6), 2);
    ForceStackTraceLogType(static_cast<LogType>(-1), 2);
    EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(6)), kStackTraceLogNone);
}

std::vector<size_t> PieceLengths(const std::string& text)
{
    std::vector<size_t> lengths;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
    {
        lengths.push_back(end - start);
        start = end + 1;
    }
    return lengths;
}

TEST(PrintTextByLines, SkipsLineBreaksAndCutsLongLines)
{
    // 2500 characters exceed twice the default piece of 1023, leaving 454. A limit of 3000 takes
    // the heap buffer and keeps the line whole.
    const std::string longLine(2500, 'x');
    const struct
    {
        std::string text;
        int32_t longestPiece;
        std::vector<size_t> expectedLengths;
    } cases[] = {
        { "\r\n\r\nab\r\ncd", -1, { 2, 2 } },
        { longLine, -1, { 1023, 1023, 454 } },
        { longLine, 3000, { 2500 } },
        { longLine + "\n\n" + "tail", 1000, { 1000, 1000, 500, 4 } },
        { "abc", 0, { 3 } },
        { "\r\n", -1, {} },
    };
    for (const auto& row : cases)
    {
        ConsoleCapture console;
        PrintTextByLines(row.text.c_str(), row.longestPiece);
        EXPECT_EQ(PieceLengths(console.Text()), row.expectedLengths) << row.longestPiece;
        EXPECT_EQ(console.Levels(), std::string(row.expectedLengths.size(), '5'));
    }

    ConsoleCapture console;
    PrintTextByLines("\r\n\r\nab\r\ncd");
    EXPECT_EQ(console.Text(), "ab\ncd\n");
}

TEST_F(LogSystem, JobCompilerExceptionWithoutJumpBufferReportsAndReturns)
{
    ConsoleCapture console;
    SetJobCompilerJumpBufferIndex(-1);
    ReportJobCompilerException("InvalidOperationException", "boom");

    EXPECT_TRUE(console.Contains("InvalidOperationException: boom\n"));
    EXPECT_TRUE(console.Contains("job compiler"));
    EXPECT_TRUE(console.Contains("(Filename:  Line: -1)\n\n"));
    ASSERT_EQ(m_Handled.size(), 1u);
    // 0x400000, 0x40000, 0x20000 and 0x100 together. The exception bit outranks the scripting
    // error bit for the type, while the latter brings the location line.
    EXPECT_EQ(m_Handled[0].mode, 0x460100);
    EXPECT_EQ(m_Handled[0].type, kLogTypeException);
}

TEST_F(LogSystem, JobCompilerExceptionLeavesTheJobThroughItsJumpBuffer)
{
    ConsoleCapture console;
    // A local changed after setjmp has an indeterminate value after the jump unless it is
    // volatile, and the checks below would then prove nothing.
    volatile bool returned = false;
    volatile bool jumped = false;
    std::jmp_buf* buffer = GetJobCompilerJumpBuffer(5);
    ASSERT_NE(buffer, nullptr);
    if (setjmp(*buffer) == 0)
    {
        // Set only after setjmp has filled the buffer; the reverse order would offer the report a
        // buffer not yet valid.
        SetJobCompilerJumpBufferIndex(5);
        ReportJobCompilerException("IndexOutOfRangeException", "index 9");
        returned = true;
    }
    else
    {
        jumped = true;
    }
    EXPECT_TRUE(jumped);
    EXPECT_FALSE(returned);
    EXPECT_EQ(GetJobCompilerJumpBufferIndex(), -1);
    EXPECT_TRUE(console.Contains("IndexOutOfRangeException: index 9\n"));
    EXPECT_EQ(m_Handled.size(), 1u);

    // The pool ends at 127, so 128 is the first index refused.
    EXPECT_EQ(GetJobCompilerJumpBuffer(kJobCompilerJumpBufferCount), nullptr);
    SetJobCompilerJumpBufferIndex(kJobCompilerJumpBufferCount);
    EXPECT_EQ(GetJobCompilerJumpBufferIndex(), -1);
}
}
