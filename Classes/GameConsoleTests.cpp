#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Testing/TemporaryFolder.h"

// What a newcomer sees first: the data builder writes the game's Data folder from Content/ and
// the player plays its first 60 frames headless, as scripts/run does.
namespace
{
// Runs the command with its standard output and error into the file; answers its exit status.
int RunInto(const std::string& command, const std::string& outputPath)
{
    return std::system((command + " > '" + outputPath + "' 2>&1 < /dev/null").c_str());
}

// The lines holding any of the texts.
std::vector<std::string> LinesHolding(const std::string& text, const std::vector<std::string>& parts)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        for (const std::string& part : parts)
        {
            if (line.find(part) != std::string::npos)
            {
                found.push_back(line);
                break;
            }
        }
    }
    return found;
}
}

// Every warning and error the console prints carries its file and line; a missing managed class
// or string literal has its own words. None of them arises in the game's own build and data.
TEST(GameConsole, SixtyFramesOfTheGameShowNoErrorOrWarning)
{
    TemporaryFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string builder = std::string("'") + VOREL_DATABUILDER_PATH + "' '" + VOREL_CONTENT_FOLDER + "' '" + folder.Child("Data") + "'";
    ASSERT_EQ(RunInto(builder, folder.Child("builder.log")), 0) << folder.ReadFile("builder.log");
    const std::string built = folder.ReadFile("builder.log");
    EXPECT_EQ(LinesHolding(built, { "Unable to find type", "does not exist" }), std::vector<std::string>()) << built;

    const std::string player = "env LP_NUM_THREADS=2 VOREL_SANDBOX_ROOT='" + folder.Path() + "' '" + VOREL_PLAYER_PATH + "' -headless -frames 60";
    ASSERT_EQ(RunInto(player, folder.Child("player.log")), 0) << folder.ReadFile("player.log");
    const std::string console = folder.ReadFile("player.log");
    EXPECT_NE(console.find("Initialize engine version"), std::string::npos) << console;
    EXPECT_EQ(LinesHolding(console, { "(Filename:", "Unable to find type", "does not exist" }), std::vector<std::string>()) << console;

    // The device log keeps each console line once, as one line.
    const std::string deviceLog = folder.ReadFile("Library/Logs/system.log");
    EXPECT_NE(deviceLog.find("Initialize engine version"), std::string::npos) << deviceLog;
    EXPECT_EQ(deviceLog.find("\n\n"), std::string::npos) << deviceLog;
}
