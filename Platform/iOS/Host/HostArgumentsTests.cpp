#include "Platform/iOS/Host/HostArguments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/iOS/Host/HostScript.h"

namespace
{
TEST(HostArguments, FlagsAreFoundAfterTheProgramWithTheirFirstValue)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool hasFrames;
        const char* frames;  // null: none
    };
    const Case cases[] = {
        { { "player", "-frames", "60" }, true, "60" },
        { { "player", "-frames", "5", "-frames", "9" }, true, "5" },
        { { "player", "-windowed", "-frames" }, true, nullptr },
        { { "-frames", "3" }, false, nullptr },
        { { "player", "-frames-every", "3", "frames" }, false, nullptr },
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> arguments = c.arguments;
        const int count = static_cast<int>(arguments.size());
        EXPECT_EQ(HasHostFlag(count, arguments.data(), kHostFlagFrames), c.hasFrames) << count;
        const char* value = FindHostFlagValue(count, arguments.data(), kHostFlagFrames);
        EXPECT_EQ(value != nullptr ? std::string(value) : "(none)", c.frames != nullptr ? c.frames : "(none)") << count;
    }
    EXPECT_EQ(GetHostFlagName(kHostFlagCount), nullptr);
}

// Whether some row of a table in text names the word in code, alone or with its arguments
// ("`-frames N`", "`touch ID PHASE X Y [TAPS]`").
bool TableRowNames(const std::string& text, const std::string& word)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.empty() || line[0] != '|')
            continue;
        for (const char* ending : { "`", " " })
        {
            if (line.find("`" + word + ending) != std::string::npos)
                return true;
        }
    }
    return false;
}

// The README's tables of the player's flags and of the script's verbs list every one the player
// reads, so a new flag or verb comes with its line.
TEST(HostArguments, ReadmeTablesListEveryFlagAndScriptVerb)
{
    std::ifstream file(VOREL_README_FILE, std::ios::binary);
    const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(readme.empty()) << VOREL_README_FILE;
    for (int flag = 0; flag < kHostFlagCount; ++flag)
    {
        const char* name = GetHostFlagName(static_cast<HostFlag>(flag));
        ASSERT_NE(name, nullptr) << flag;
        EXPECT_TRUE(TableRowNames(readme, name)) << name << " has no row in README.md";
    }
    const std::vector<const char*> verbs = HostScriptVerbNames();
    EXPECT_FALSE(verbs.empty());
    for (const char* verb : verbs)
        EXPECT_TRUE(TableRowNames(readme, verb)) << "the script verb " << verb << " has no row in README.md";
}
}
