#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "Runtime/Testing/TemporaryFolder.h"

// The data builder as the build runs it: the game's content with a scene description of the
// test's own, written into a Data folder that appears only when the whole build succeeds.
namespace
{
const char* const kGame =
    "builtinfont /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n"
    "assembly VorelEngine.dll 0\n"
    "assembly VorelEngine.CoreModule.dll 2\n"
    "assembly VorelEngine.IMGUIModule.dll 2\n"
    "assembly VorelEngine.TextRenderingModule.dll 2\n"
    "assembly Assembly-CSharp.dll 0\n"
    "scene Assets/Scenes/First.scene\n"
    "objects Scenes/First.txt\n"
    "scene Assets/Scenes/Second.scene\n"
    "objects Scenes/Second.txt\n";

class DataBuilderRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        std::filesystem::copy(VOREL_CONTENT_FOLDER, m_Folder.Child("Content"), std::filesystem::copy_options::recursive);
        m_Folder.WriteFile("Content/SampleGame.txt", kGame);
        m_Folder.WriteFile("Content/Scenes/First.txt", "empty First\n");
    }

    // The builder's exit code; output receives what it printed.
    int Build(std::string& output)
    {
        const std::string log = m_Folder.Child("build.log");
        const std::string command = std::string("'") + VOREL_DATABUILDER_PATH + "' '" + m_Folder.Child("Content") + "' '" + m_Folder.Child("Data") +
            "' > '" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        output = m_Folder.ReadFile("build.log");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool Exists(const char* name) const { return std::filesystem::exists(m_Folder.Child(name)); }

    TemporaryFolder m_Folder;
};
}

// A refused description of the second scene fails the build naming its file and line, and leaves
// neither a Data folder nor the half-written one, although the first scene was already written.
TEST_F(DataBuilderRun, RefusedDescriptionLeavesNoDataFolder)
{
    m_Folder.WriteFile("Content/Scenes/Second.txt", "empty A\nempty B\nglow 1\n");
    std::string output;
    EXPECT_EQ(Build(output), 1);
    EXPECT_NE(output.find(m_Folder.Child("Content/Scenes/Second.txt") + ":3: unknown line glow"), std::string::npos) << output;
    EXPECT_FALSE(Exists("Data"));
    EXPECT_FALSE(Exists("Data.partial"));
}

// The story's content checks run across the scenes once all are read, against the game's own exit
// table and texts; any failure fails the build and leaves no Data folder.
TEST_F(DataBuilderRun, StoryContentCheckFailsTheBuild)
{
    m_Folder.WriteFile("Content/Scenes/Second.txt", "empty Player\ncomponent StoryDirector stage 4\nempty Gate\ncomponent SceneExitTrigger exitCode 12\n");
    std::string output;
    EXPECT_EQ(Build(output), 1);
    const std::string path = m_Folder.Child("Content/Scenes/Second.txt");
    EXPECT_NE(output.find(path + ":2: StoryDirector.routeProp is empty, which closing step 29 uses in stage 4"), std::string::npos) << output;
    EXPECT_NE(output.find(path + ":4: exit 12 leads to Stage02, which the build does not hold"), std::string::npos) << output;
    EXPECT_FALSE(Exists("Data"));
    EXPECT_FALSE(Exists("Data.partial"));
}

// The game's hub with one part of its figures' rig bound to a bone past the skeleton: the build
// fails at that line and leaves no Data folder.
TEST_F(DataBuilderRun, HubRigBoneBeyondTheSkeletonFailsTheBuild)
{
    std::filesystem::copy_file(VOREL_CONTENT_FOLDER "/SampleGame.txt", m_Folder.Child("Content/SampleGame.txt"), std::filesystem::copy_options::overwrite_existing);
    std::string hub = m_Folder.ReadFile("Content/Scenes/Stage03.txt");
    const size_t part = hub.find("\npart ");
    ASSERT_NE(part, std::string::npos);
    const size_t weights = hub.find(" low 0 ", part);
    ASSERT_NE(weights, std::string::npos);
    hub.replace(weights, 7, " low 15 ");
    m_Folder.WriteFile("Content/Scenes/Stage03.txt", hub);
    const int64_t line = std::count(hub.begin(), hub.begin() + int64_t(part) + 1, '\n') + 1;
    std::string output;
    EXPECT_EQ(Build(output), 1);
    EXPECT_NE(output.find(m_Folder.Child("Content/Scenes/Stage03.txt") + ":" + std::to_string(line) + ": bone 15 is beyond the skeleton of 15 bones (0 to 14)"),
        std::string::npos) << output;
    EXPECT_FALSE(Exists("Data"));
    EXPECT_FALSE(Exists("Data.partial"));
}

// The game's own content builds: the title first, then the hub and the other play scenes, the
// epilogue last.
TEST(DataBuilderContent, GameContentBuilds)
{
    TemporaryFolder folder;
    const std::string log = folder.Child("build.log");
    const std::string command = std::string("'") + VOREL_DATABUILDER_PATH + "' '" + VOREL_CONTENT_FOLDER + "' '" + folder.Child("Data") + "' > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << folder.ReadFile("build.log");
    for (const char* file : { "Data/level0", "Data/level1", "Data/level17", "Data/sharedassets1.assets", "Data/Metadata/global-metadata.dat" })
        EXPECT_TRUE(std::filesystem::exists(folder.Child(file))) << file;
    EXPECT_FALSE(std::filesystem::exists(folder.Child("Data/level18")));
}

// A good build replaces what an earlier one left, stale files included.
TEST_F(DataBuilderRun, GoodBuildReplacesTheOldDataFolder)
{
    m_Folder.WriteFile("Content/Scenes/Second.txt", "empty Second\n");
    m_Folder.WriteFile("Data/level7", "stale");
    std::string output;
    ASSERT_EQ(Build(output), 0) << output;
    for (const char* file : { "Data/boot.config", "Data/globalgamemanagers", "Data/level0", "Data/level1", "Data/sharedassets1.assets" })
        EXPECT_TRUE(Exists(file)) << file;
    EXPECT_FALSE(Exists("Data/level7"));
    EXPECT_FALSE(Exists("Data.partial"));
    EXPECT_FALSE(Exists("Data.old"));
}

// The builder's engine starts from the content's boot configuration, which the Data folder gets
// byte for byte, and names it; only without one does it warn, and the Data folder then has none.
TEST_F(DataBuilderRun, NamesTheBootConfigItReadAndWarnsOnlyWithoutOne)
{
    m_Folder.WriteFile("Content/Scenes/Second.txt", "empty Second\n");
    const std::string bootConfig = m_Folder.Child("Content/boot.config");
    const std::string text = m_Folder.ReadFile("Content/boot.config");
    ASSERT_FALSE(text.empty());
    for (const bool present : { true, false })
    {
        if (!present)
            std::filesystem::remove(bootConfig);
        std::string output;
        ASSERT_EQ(Build(output), 0) << present << "\n" << output;
        EXPECT_EQ(output.find("vorel-databuilder: boot config " + bootConfig + "\n") != std::string::npos, present) << output;
        EXPECT_EQ(output.find("no boot config - using default values") != std::string::npos, !present) << output;
        EXPECT_EQ(Exists("Data/boot.config"), present) << output;
        EXPECT_EQ(m_Folder.ReadFile("Data/boot.config"), present ? text : "");
    }
}

// A malformed shadows line of the game file fails the build naming the file, its line and the
// cause, and leaves no Data folder.
TEST_F(DataBuilderRun, MalformedShadowsLineLeavesNoDataFolder)
{
    m_Folder.WriteFile("Content/Scenes/Second.txt", "empty Second\n");
    m_Folder.WriteFile("Content/SampleGame.txt", std::string("shadows soft 3 60\n") + kGame);
    std::string output;
    EXPECT_EQ(Build(output), 1);
    EXPECT_NE(output.find(m_Folder.Child("Content/SampleGame.txt") + ":1: shadow cascades are 1, 2 or 4"), std::string::npos) << output;
    EXPECT_FALSE(Exists("Data"));
}
