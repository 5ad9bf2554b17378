#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/Player/PlayerFramePng.h"
#include "Runtime/Testing/Player/SampleGameFile.h"
#include "Runtime/Testing/TemporaryFolder.h"

// The harness itself, run as the command line runs it, on Data folders the data builder writes
// from the sample content (with a scene of the test's own) or from the game's content.
namespace
{
// The sample's objects, and one behind the camera.
const char kScene[] =
    "camera \"Main Camera\" position 0 3.5 -8 rotation 20 0 0 background 0.192 0.302 0.475 1 fov 60\n"
    "light Sun directional rotation 50 -30 0 color 1 1 1 1 intensity 1\n"
    "material Green Vorel/Lit 0.15 0.7 0.2 1\n"
    "object Ground Plane.fbx Green scale 2 1 2\n"
    "object \"Green Sphere\" Sphere.fbx Green position 0 0.6 0.5\n"
    "object Behind Cube.fbx Green position 0 0.5 -20\n";

// Where the title frame (750 x 1334) shows the lantern's flame, with room for its noise.
struct FrameBox
{
    uint32_t left, top, right, bottom;
    bool Holds(uint32_t x, uint32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};
const FrameBox kTitleFlame = { 60, 330, 340, 640 };

// The box's pixels of an RGBA frame of that width, row by row.
std::vector<uint8_t> Crop(const std::vector<uint8_t>& frame, uint32_t width, const FrameBox& box)
{
    std::vector<uint8_t> pixels;
    const size_t rowBytes = size_t(box.right - box.left) * 4;
    for (uint32_t y = box.top; y < box.bottom; ++y)
    {
        const size_t start = (size_t(y) * width + box.left) * 4;
        if (start + rowBytes <= frame.size())
            pixels.insert(pixels.end(), frame.begin() + start, frame.begin() + start + rowBytes);
    }
    return pixels;
}

// The box's ember-coloured pixels: red well above green and blue, as the flame's orange to red
// draws them; the lantern's yellow does not count.
size_t EmberPixels(const std::vector<uint8_t>& frame, uint32_t width, const FrameBox& box)
{
    size_t embers = 0;
    for (uint32_t y = box.top; y < box.bottom; ++y)
        for (uint32_t x = box.left; x < box.right && (size_t(y) * width + x) * 4 + 2 < frame.size(); ++x)
        {
            const uint8_t* rgb = &frame[(size_t(y) * width + x) * 4];
            embers += rgb[0] > rgb[1] + 60 && rgb[0] > rgb[2] + 60 ? 1 : 0;
        }
    return embers;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The files the legs' "png" lines name.
std::vector<std::string> PngsTheLegsWrite(const std::string& legs)
{
    std::istringstream lines(legs);
    std::vector<std::string> pngs;
    std::string word;
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        if (words >> word && word == "png" && words >> word)
            pngs.push_back(word);
    }
    return pngs;
}

class PlaythroughRun : public testing::Test
{
protected:
    // Builds the test's own Data folder from the content folder, the one the test plays; false
    // when the builder fails.
    bool BuildData(const std::string& content)
    {
        m_Data = m_Folder.Child("Data");
        return BuildDataFolder(content, m_Data);
    }

    // Plays the Data folder of the game's content as it stands, built once in the test process
    // and shared by its tests: launches only read it (each writes to its own output folder).
    bool UseGameData()
    {
        static const TemporaryFolder s_Folder;
        static const bool s_Built = BuildDataFolder(VOREL_CONTENT_FOLDER, s_Folder.Child("Data"));
        m_Data = s_Folder.Child("Data");
        return s_Built;
    }

    bool BuildSampleData()
    {
        std::filesystem::copy(VOREL_CONTENT_FOLDER, m_Folder.Child("Content"), std::filesystem::copy_options::recursive);
        m_Folder.WriteFile("Content/SampleGame.txt", GameWithTheTestSceneAlone(m_Folder.ReadFile("Content/SampleGame.txt")));
        m_Folder.WriteFile("Content/Scenes/Sample.txt", kScene);
        return BuildData(m_Folder.Child("Content"));
    }

    // Runs the harness on the legs with its output folder (PNGs, logs, sandbox); answers its exit
    // status, what it printed in output.
    int Play(const std::string& legsPath, std::string& output, const std::string& outputFolder = "")
    {
        const std::string outputPath = m_Folder.Child("harness.txt");
        const std::string run = "env LP_NUM_THREADS=2 '" + std::string(VOREL_PLAYTHROUGH_PATH) + "' '" + legsPath + "' '" + m_Data + "' '" +
            (outputFolder.empty() ? m_Folder.Child("out") : outputFolder) + "' > '" + outputPath + "' 2>&1 < /dev/null";
        const int status = std::system(run.c_str());
        output = ReadWholeFile(outputPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A failed test keeps its folder: the legs, the harness's output folders with each launch's
    // log, PNGs and sandbox, and a Data folder of its own stay at the paths its messages name.
    void TearDown() override
    {
        if (!HasFailure())
            return;
        m_Folder.Keep();
        std::printf("%s%s\n", kKeptFolderNote, m_Folder.Path().c_str());
    }

    static constexpr const char* kKeptFolderNote = "the failed test's folder is kept: ";
    TemporaryFolder m_Folder;
    // The Data folder the launches play.
    std::string m_Data = m_Folder.Child("Data");

private:
    static bool BuildDataFolder(const std::string& content, const std::string& data)
    {
        std::filesystem::create_directories(data);
        const std::string build = std::string("'") + VOREL_DATABUILDER_PATH + "' '" + content + "' '" + data + "' > /dev/null";
        return std::system(build.c_str()) == 0;
    }
};
}

class Playthrough : public PlaythroughRun
{
};

// Two launches over one sandbox: the first a new install, the second finding what the first
// left; a frame drawn for the PNG; the state read from the child at each leg.
TEST_F(Playthrough, LegsThatHoldPassAndThePngIsWritten)
{
    ASSERT_TRUE(BuildSampleData());
    const std::string legs = m_Folder.WriteFile("legs.txt",
        "launch fresh\n"
        "leg first\n"
        "  wait 0.5\n"
        "  expect scene Sample\n"
        "  expect slot 107 3\n"
        "  expect area 0\n"
        "  expect pref progress0 none\n"
        "  expect active \"Green Sphere\"\n"
        "  expect absent Lantern\n"
        "  mark \"Green Sphere\"\n"
        "  tap \"Green Sphere\"\n"
        "  hold Ground 0.25\n"
        "  expect still \"Green Sphere\"\n"
        "  expect near \"Green Sphere\" Ground 1\n"
        "  expect no-writes\n"
        "  expect sounds none\n"
        "  png sample.png\n"
        "launch\n"
        "leg second\n"
        "  wait 0.1\n"
        "  expect scene Sample\n"
        "  expect no-log Exception\n");
    std::string output;
    EXPECT_EQ(Play(legs, output), 0) << output;
    EXPECT_NE(output.find("playthrough passed"), std::string::npos) << output;
    const std::string png = ReadWholeFile(m_Folder.Child("out/sample.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Child("out/launch2.log")));
}

// Each failed expectation is reported with the legs file, line and leg, the run goes on, and
// the harness fails; an object behind the camera cannot be tapped.
TEST_F(Playthrough, FailedExpectationsAreNamedWithFileLineAndLeg)
{
    ASSERT_TRUE(BuildSampleData());
    const std::string legs = m_Folder.WriteFile("legs.txt",
        "launch fresh\n"
        "leg checks\n"
        "  wait 0.2\n"
        "  expect scene Title\n"
        "  tap Behind\n"
        "  expect stage 3\n"
        "  expect journal has progress0\n"
        "  expect event story_16 area=0\n"
        "  expect near \"Green Sphere\" Ground 0.5\n"
        "  expect mixer effectsVolume -20\n"
        "  expect snapshot SnapshotA\n"
        "  expect walks\n"
        "  expect count Ground 2\n"
        "  expect tag Ground Spent\n"
        "  expect mesh Nowhere 24 12\n"
        "  await scene Stage03 0.5\n");
    std::string output;
    EXPECT_EQ(Play(legs, output), 1) << output;
    const std::string prefix = m_Folder.Child("legs.txt");
    for (const std::string& line : {
             prefix + ":4: leg checks: the active scene is 'Sample'",
             prefix + ":5: leg checks: cannot tap: 'Behind' is off screen (behind the camera)",
             prefix + ":6: leg checks: storyStage is 0, not 3",
             prefix + ":7: leg checks: the preference calls were (none)",
             prefix + ":8: leg checks: event story_16 did not arrive",
             prefix + ":9: leg checks: 'Green Sphere' and 'Ground' are 0.78",
             prefix + ":10: leg checks: the story mixer has no parameter effectsVolume",
             prefix + ":11: leg checks: the snapshots were (none)",
             prefix + ":12: leg checks: no active Player with a StoryDirector",
             prefix + ":13: leg checks: active objects named Ground is 1, not 2",
             prefix + ":14: leg checks: 'Ground' is tagged Untagged",
             prefix + ":15: leg checks: no active 'Nowhere' with a mesh",
             prefix + ":16: leg checks: scene Stage03 did not load within 0.500000 s; the active scene is 'Sample'",
             prefix + ":1: launch 1 failed (exit 1)",
         })
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_NE(output.find("playthrough failed"), std::string::npos) << output;
}

// A launch that ends in a kill dies of SIGKILL as expected: what it checked before counts, the
// next launch goes on over the same sandbox. Bytes put in place of the preference file are the
// store's one warning.
TEST_F(Playthrough, KilledLaunchEndsAsExpectedAndItsChecksCount)
{
    ASSERT_TRUE(BuildSampleData());
    const std::string passing = m_Folder.WriteFile("passing.txt",
        "launch fresh\n"
        "preset-bytes no store file\\n\\x00\n"
        "leg damaged\n"
        "  wait 0.2\n"
        "  expect log-once is damaged; starting with empty defaults\n"
        "  kill\n"
        "launch\n"
        "leg after\n"
        "  wait 0.2\n"
        "  expect scene Sample\n"
        "  expect no-log is damaged\n");
    std::string output;
    EXPECT_EQ(Play(passing, output), 0) << output;
    EXPECT_NE(output.find("launch 1 (line 1): "), std::string::npos) << output;
    EXPECT_NE(output.find(" s wall time, killed"), std::string::npos) << output;
    EXPECT_NE(output.find("playthrough passed"), std::string::npos) << output;

    // The checks of a resumed game fail on a game that was not resumed.
    const std::string failing = m_Folder.WriteFile("failing.txt",
        "launch fresh\n"
        "preset progress0 2\n"
        "leg checks\n"
        "  expect scene Title\n"
        "  expect saved\n"
        "  expect slot 121 4\n"
        "  expect font-size Nowhere 8\n"
        "  expect enabled Ground ProximityAnimator\n"
        "  kill\n");
    EXPECT_EQ(Play(failing, output), 1) << output;
    const std::string prefix = m_Folder.Child("failing.txt");
    for (const std::string& line : {
             prefix + ":4: leg checks: the active scene is 'Sample'",
             prefix + ":5: leg checks: the preference file differs: progress0 2 (slot 0)",
             prefix + ":6: leg checks: slot 121 is 0, not 4",
             prefix + ":7: leg checks: no active UI text 'Nowhere'",
             prefix + ":8: leg checks: no active 'Ground' with a ProximityAnimator",
             prefix + ":1: launch 1 failed (killed)",
         })
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_NE(output.find("playthrough failed"), std::string::npos) << output;
}

// The child of the test below: a launch on a Data folder without global managers fails at its
// start-up, and so does the test.
TEST_F(Playthrough, DISABLED_ChildLaunchThatFails)
{
    if (!IsChildTestProcess())
        return;
    std::filesystem::create_directories(m_Folder.Child("Data"));
    const std::string legs = m_Folder.WriteFile("legs.txt", "launch fresh\nleg start\n  wait 0.1\n  expect scene Title\n");
    std::string output;
    EXPECT_EQ(Play(legs, output), 0) << output;
}

// A failed test keeps its folder: the failed launch's log is still where the harness's message
// names it, below the folder the test names as kept.
TEST_F(Playthrough, AFailedTestKeepsTheLaunchLogItsMessageNames)
{
    const ChildProcessResult child = RunTestInChildProcess("Playthrough.DISABLED_ChildLaunchThatFails");
    EXPECT_NE(child.exitCode, 0) << child.output;
    const auto lineAfter = [&](const std::string& marker) {
        const size_t at = child.output.find(marker);
        return at == std::string::npos ? std::string() : child.output.substr(at + marker.size(), child.output.find('\n', at) - at - marker.size());
    };
    const std::string log = lineAfter("failed (exit 1); its log: ");
    const std::string kept = lineAfter(kKeptFolderNote);
    ASSERT_EQ(kept.rfind((std::filesystem::temp_directory_path() / "vorel-test-").string(), 0), 0u) << child.output;
    EXPECT_EQ(log, kept + "/out/launch1.log") << child.output;
    EXPECT_NE(ReadWholeFile(log).find("No GlobalGameManagers file was found"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::is_directory(kept + "/out/sandbox")) << kept;
    std::error_code ignored;
    std::filesystem::remove_all(kept, ignored);
}

// The hub's level file cut in half: the lantern's tap loads nothing, the log names the damaged
// file and what is wrong with it beside the load error, and the title plays on: its flame moves
// and the compass answers a later tap. Nothing is saved.
TEST_F(Playthrough, AHubCutInHalfLeavesTheTitlePlaying)
{
    ASSERT_TRUE(BuildData(VOREL_CONTENT_FOLDER));
    const std::string level = m_Data + "/level1";
    const uintmax_t size = std::filesystem::file_size(level);
    std::filesystem::resize_file(level, size / 2);
    const std::string damaged = "Scene 'Stage03' was not loaded: file 'level1' is damaged: truncated: header says " + std::to_string(size) +
        " bytes, file has " + std::to_string(size / 2) + "; the scenes already loaded play on.";
    const std::string legs = m_Folder.WriteFile("legs.txt",
        "launch fresh\n"
        "leg the lantern's tap finds the hub damaged\n"
        "  wait 6.5\n"
        "  tap Lantern\n"
        "  wait 2\n"
        "  expect scene Title\n"
        "  expect sounds clip41\n"
        "  expect log-once Unknown error occurred while loading 'level1'.\n"
        "  expect log-once " + damaged + "\n"
        "  expect no-writes\n"
        "leg the title plays on and answers\n"
        "  png before.png\n"
        "  wait 0.5\n"
        "  png after.png\n"
        "  expect particles LanternFlame\n"
        "  mark ViewRig\n"
        "  tap Compass\n"
        "  wait 1\n"
        "  expect moved ViewRig\n"
        "  expect sounds clip41\n"
        "  expect scene Title\n"
        "  expect no-writes\n");
    std::string output;
    EXPECT_EQ(Play(legs, output), 0) << output;
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> before = DecodePlayerFramePng(m_Folder.Child("out/before.png"), width, height);
    const std::vector<uint8_t> after = DecodePlayerFramePng(m_Folder.Child("out/after.png"), width, height);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.size(), after.size());
    EXPECT_GE(EmberPixels(after, width, kTitleFlame), 1000u);
    EXPECT_LT(FrameAgreement(Crop(before, width, kTitleFlame), Crop(after, width, kTitleFlame), 3), 0.99) << "the flame stood still";
}

// A malformed legs file stops the harness before any player starts.
TEST_F(Playthrough, MalformedLegsFileFailsBeforeAnyLaunch)
{
    const std::string legs = m_Folder.WriteFile("legs.txt", "launch fresh\nleg a\n  tap\n");
    std::string output;
    EXPECT_EQ(Play(legs, output), 2) << output;
    EXPECT_NE(output.find(m_Folder.Child("legs.txt") + ":3: tap takes an object, then optionally FX FY"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Child("out/launch1.log")));
}

class GamePlaythrough : public PlaythroughRun
{
protected:
    // Plays the game's legs file on the Data folder of the game's content, once its title scene is
    // in the build. The PNGs, logs and sandbox stay in the build tree's "playthrough" folder (in
    // its subfolder when one is named: suites that run side by side keep their sandboxes apart) to
    // be looked at.
    void PlayGameLegs(const std::string& fileName, const std::string& subfolder = "")
    {
        ASSERT_TRUE(UseGameData());
        // The build settings in the global managers list the scenes by path.
        if (ReadWholeFile(m_Data + "/globalgamemanagers").find("Assets/Scenes/Title.scene") == std::string::npos)
            GTEST_SKIP() << "the Data folder has no Title scene yet: the game's legs wait for it";
        std::string output;
        const std::string kept = std::string(VOREL_PLAYTHROUGH_OUTPUT) + (subfolder.empty() ? "" : "/" + subfolder);
        const std::string legs = std::string(VOREL_CONTENT_FOLDER) + "/Playthrough/" + fileName;
        const std::vector<std::string> pngs = PngsTheLegsWrite(ReadWholeFile(legs));
        for (const std::string& png : pngs)
            std::filesystem::remove(kept + "/" + png);
        EXPECT_EQ(Play(legs, output, kept), 0) << output;
        for (const std::string& png : pngs)
            EXPECT_TRUE(std::filesystem::exists(kept + "/" + png)) << png;
    }
};

class HubPlaythrough : public GamePlaythrough
{
};

TEST_F(HubPlaythrough, HubLegsHold)
{
    PlayGameLegs("hub.txt");
}

class MetalPlaythrough : public GamePlaythrough
{
};

// The title and the hub on the Metal device, the suns casting their shadows, its legs holding as
// on OpenGL ES; its frames agree with the OpenGL ES ones (within 3/255 on all but a few edge
// pixels, which the two rasterisers may cover differently) and with each other bit for bit
// whether the device runs directly, through the threaded client or on the render thread. The
// lantern's flame emits from a seed of its own, so its embers fall alike in every launch: it
// draws on both devices, and its box agrees with OpenGL ES as the frames do.
TEST_F(MetalPlaythrough, TitleAndHubFramesMatchOpenGLESInEveryDeviceMode)
{
    PlayGameLegs("metal.txt", "metal");
    const std::string kept = std::string(VOREL_PLAYTHROUGH_OUTPUT) + "/metal/";
    for (const std::string scene : { "title", "hub" })
    {
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> gles = DecodePlayerFramePng(kept + scene + "-gles.png", width, height);
        const std::vector<uint8_t> direct = DecodePlayerFramePng(kept + scene + "-metal-direct.png", width, height);
        ASSERT_FALSE(gles.empty()) << scene;
        const double agreement = FrameAgreement(gles, direct, 3);
        EXPECT_GE(agreement, 0.99) << scene;
        std::printf("%s: %.4f of the Metal frame's pixels agree with OpenGL ES within 3/255\n", scene.c_str(), agreement);
        if (scene == "title")
        {
            const double flame = FrameAgreement(Crop(gles, width, kTitleFlame), Crop(direct, width, kTitleFlame), 3);
            EXPECT_GE(flame, 0.99) << "the flame";
            EXPECT_GE(EmberPixels(gles, width, kTitleFlame), 1000u) << "the flame on OpenGL ES";
            EXPECT_GE(EmberPixels(direct, width, kTitleFlame), 1000u) << "the flame on Metal";
            std::printf("title: %.4f of the flame's box agrees, %zu ember pixels on Metal, %zu on OpenGL ES\n", flame,
                EmberPixels(direct, width, kTitleFlame), EmberPixels(gles, width, kTitleFlame));
        }
        for (const char* mode : { "st", "mt" })
        {
            const std::vector<uint8_t> threaded = DecodePlayerFramePng(kept + scene + "-metal-" + mode + ".png", width, height);
            EXPECT_TRUE(threaded == direct) << scene << " on Metal differs with force-gfx-" << mode;
        }
    }
}

class ResumePlaythrough : public GamePlaythrough
{
};

// A saved game resumed from the title, and the preference file damaged, missing, odd or cut
// short by a killed player.
TEST_F(ResumePlaythrough, ResumeLegsHold)
{
    PlayGameLegs("resume.txt", "resume");
}

class FirstTimePlaythrough : public GamePlaythrough
{
};

// The game as a first-time player meets it, each step one tap or one held finger.
TEST_F(FirstTimePlaythrough, FirstTimeLegsHold)
{
    PlayGameLegs("firsttime.txt", "firsttime");
}

class BranchPlaythrough : public GamePlaythrough
{
};

// Saved games put in place key by key reach each variant stage through the lantern.
TEST_F(BranchPlaythrough, BranchLegsHold)
{
    PlayGameLegs("branches.txt", "branches");
}

class MainPlaythrough : public PlaythroughRun
{
};

// The main run: a new install through every scene of the build and home to the hub, where the
// host ends the game. Its PNGs, logs and sandbox stay in the build tree's "playthrough/main".
TEST_F(MainPlaythrough, EverySceneFromANewInstallHomeToTheHub)
{
    ASSERT_TRUE(UseGameData());
    std::string output;
    const std::string kept = std::string(VOREL_PLAYTHROUGH_OUTPUT) + "/main";
    const std::string legs = std::string(VOREL_CONTENT_FOLDER) + "/Playthrough/main.txt";
    const std::vector<std::string> pngs = PngsTheLegsWrite(ReadWholeFile(legs));
    for (const std::string& png : pngs)
        std::filesystem::remove(kept + "/" + png);
    EXPECT_EQ(Play(legs, output, kept), 0) << output;
    for (const std::string& png : pngs)
        EXPECT_TRUE(std::filesystem::exists(kept + "/" + png)) << png;
    // Each scene's load beside the hub's and beside reading its bytes, and its frames' median
    // beside the median frame of the sample scene, played for five seconds in the same way.
    std::printf("%s", output.c_str());
    ASSERT_TRUE(BuildSampleData());
    const std::string sampleLegs = m_Folder.WriteFile("sample.txt", "launch fresh\nleg the sample scene's frames\n  wait 5\n");
    std::string sample;
    EXPECT_EQ(Play(sampleLegs, sample), 0) << sample;
    std::istringstream lines(sample);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("playthrough scene Sample:", 0) == 0)
            std::printf("%s (the baseline)\n", line.c_str());
    }
}

namespace
{
// Each scene's own legs, with its variant stages and side exits, resumed from preset saved games;
// a third of them by name, so that three test processes share them.
std::vector<std::string> SceneLegsFiles(size_t third)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VOREL_CONTENT_FOLDER) + "/Playthrough/scenes"))
    {
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path().stem().string());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> part;
    for (size_t index = third; index < files.size(); index += 3)
        part.push_back(files[index]);
    return part;
}

std::string SceneTestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}
}

class ScenePlaythroughs : public PlaythroughRun, public testing::WithParamInterface<std::string>
{
};

TEST_P(ScenePlaythroughs, SceneLegsHold)
{
    ASSERT_TRUE(UseGameData());
    std::string output;
    EXPECT_EQ(Play(std::string(VOREL_CONTENT_FOLDER) + "/Playthrough/scenes/" + GetParam() + ".txt", output), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(GameScenesA, ScenePlaythroughs, testing::ValuesIn(SceneLegsFiles(0)), SceneTestName);
INSTANTIATE_TEST_SUITE_P(GameScenesB, ScenePlaythroughs, testing::ValuesIn(SceneLegsFiles(1)), SceneTestName);
INSTANTIATE_TEST_SUITE_P(GameScenesC, ScenePlaythroughs, testing::ValuesIn(SceneLegsFiles(2)), SceneTestName);

namespace
{
// The cave from its mouth, as the cave's legs walk into it: its lamps on the walls and the floor.
const char kCaveLegs[] =
    "launch fresh\n"
    "preset progress0 6\n"
    "preset progress1 1\n"
    "preset stage 9\n"
    "preset progress28 1\n"
    "preset progress70 3\n"
    "preset progress92 1\n"
    "leg the cave from its mouth\n"
    "  wait 1.5\n"
    "  tap Lantern\n"
    "  wait 1.5\n"
    "  expect scene Stage09\n"
    "  tap CaveSpot\n"
    "  wait 3\n"
    "  png frame.png\n"
    "  expect no-log GI\n";

// The lamp room as the player arrives: the great lamp and the lens beside it.
const char kLampRoomLegs[] =
    "launch fresh\n"
    "preset progress0 1\n"
    "preset progress1 1\n"
    "preset stage 18\n"
    "leg the lamp room on arrival\n"
    "  wait 1.5\n"
    "  tap Lantern\n"
    "  wait 1.5\n"
    "  expect scene Stage18\n"
    "  png frame.png\n";

}

// Scenes of the game drawn by the player from Data folders of the game's content with one text of
// a scene's description changed.
class SceneFrames : public PlaythroughRun
{
protected:
    // The frame the legs draw of the scene, its description's first occurrence of from replaced by
    // to (none when from is empty: the game's Data folder as it stands), the built Data folder
    // changed by changeData when given; empty, with the failure added, when the build or the play
    // fails.
    std::vector<uint8_t> SceneFrame(const char* scene, const char* legsText, const std::string& name, const std::string& from, const std::string& to,
        const std::function<void(const std::string& data)>& changeData = nullptr)
    {
        const bool built = from.empty() && !changeData ? UseGameData() : BuildChangedData(scene, from, to);
        if (!built)
            return ADD_FAILURE() << "the data builder failed", std::vector<uint8_t>();
        if (changeData)
            changeData(m_Data);
        std::string output;
        const std::string legs = m_Folder.WriteFile(name + ".txt", legsText);
        if (Play(legs, output, m_Folder.Child(name)) != 0)
            return ADD_FAILURE() << output, std::vector<uint8_t>();
        uint32_t width = 0, height = 0;
        return DecodePlayerFramePng(m_Folder.Child(name + "/frame.png"), width, height);
    }

    // The cave as the game's Data folder draws it on OpenGL ES, played once in the test process for
    // the tests that compare with it: launches are seeded, so each would draw this same frame.
    const std::vector<uint8_t>& CaveAsItStands()
    {
        static std::vector<uint8_t> s_Frame;
        if (s_Frame.empty())
            s_Frame = SceneFrame("Stage09", kCaveLegs, "cave", "", "");
        return s_Frame;
    }

    // Builds the test's own Data folder from the content with the scene's description changed as
    // SceneFrame gives; false, with the failure added, when it cannot.
    bool BuildChangedData(const char* scene, const std::string& from, const std::string& to)
    {
        if (!std::filesystem::exists(m_Folder.Child("Content")))
            std::filesystem::copy(VOREL_CONTENT_FOLDER, m_Folder.Child("Content"), std::filesystem::copy_options::recursive);
        const std::string file = std::string("Content/Scenes/") + scene + ".txt";
        const std::string original = ReadWholeFile(std::string(VOREL_CONTENT_FOLDER) + "/Scenes/" + scene + ".txt");
        std::string description = original;
        const size_t at = from.empty() ? std::string::npos : description.find(from);
        if (!from.empty() && at == std::string::npos)
            return ADD_FAILURE() << scene << "'s description lacks " << from, false;
        if (at != std::string::npos)
            description.replace(at, from.size(), to);
        m_Folder.WriteFile(file, description);
        std::filesystem::remove_all(m_Folder.Child("Data"));
        const bool built = BuildData(m_Folder.Child("Content"));
        m_Folder.WriteFile(file, original);
        return built;
    }
};

// The cave's main camera draws on the deferred path; forced forward, the same view lights within
// 3 of 255 on 99 % of the pixels, within 8 everywhere.
TEST_F(SceneFrames, DeferredCaveLooksAsTheForwardPathDrawsIt)
{
    const std::vector<uint8_t>& deferred = CaveAsItStands();
    const std::vector<uint8_t> forward = SceneFrame("Stage09", kCaveLegs, "forward", " path 3\n", " path 1\n");
    ASSERT_FALSE(deferred.empty());
    EXPECT_GE(FrameAgreement(deferred, forward, 3), 0.99);
    EXPECT_EQ(FrameAgreement(deferred, forward, 8), 1.0);
    // The lamps light the cave: its pixels are not all of one shade.
    const auto [darkest, brightest] = std::minmax_element(deferred.begin(), deferred.end());
    EXPECT_GT(int32_t(*brightest) - int32_t(*darkest), 64);
}

// The cave's deferred camera on the Metal device draws the frame OpenGL ES draws, within 3 of 255 on
// 99.5 % of the pixels: the camera's intermediate reaches the screen the right way up, and the
// probe-lit player (about 1 % of the frame) takes its probes' light on both devices.
TEST_F(SceneFrames, DeferredCaveOnMetalLooksAsOnOpenGLES)
{
    std::string metalLegs = kCaveLegs;
    metalLegs.replace(metalLegs.find("launch fresh"), 12, "launch fresh metal force-gfx-direct");
    const std::vector<uint8_t>& gles = CaveAsItStands();
    const std::vector<uint8_t> metal = SceneFrame("Stage09", metalLegs.c_str(), "metal", "", "");
    ASSERT_FALSE(gles.empty());
    const double agreement = FrameAgreement(gles, metal, 3);
    EXPECT_GE(agreement, 0.995);
    std::printf("cave: %.4f of the Metal frame's pixels agree with OpenGL ES within 3/255\n", agreement);
}

// The cave's lamps reach its walls through real-time GI: the frame with the scene's GI differs
// from the one of the scene without its gi line where the walls show (the rows above the cave
// floor's far edge), and is the lighter there; the log holds no GI error.
TEST_F(SceneFrames, TheCaveWallsShowTheLampsThroughRealtimeGI)
{
    const std::vector<uint8_t>& lit = CaveAsItStands();
    const std::vector<uint8_t> unlit = SceneFrame("Stage09", kCaveLegs, "nogi", "\ngi Cave ", "\n# gi Cave ");
    ASSERT_EQ(lit.size(), size_t(750 * 1334 * 4));
    ASSERT_EQ(lit.size(), unlit.size());
    const size_t walls = size_t(750) * 330 * 4;
    const std::vector<uint8_t> litWalls(lit.begin(), lit.begin() + walls);
    const std::vector<uint8_t> unlitWalls(unlit.begin(), unlit.begin() + walls);
    EXPECT_LT(FrameAgreement(litWalls, unlitWalls, 3), 0.9);
    uint64_t litSum = 0, unlitSum = 0;
    for (size_t at = 0; at < walls; ++at)
    {
        litSum += at % 4 == 3 ? 0 : lit[at];
        unlitSum += at % 4 == 3 ? 0 : unlit[at];
    }
    EXPECT_GT(litSum, unlitSum);
}

// The cave does not pop in: the first frame drawn once it has loaded is within 5 % of the mean
// luma of the tenth after it (the camera still), its floor and walls and the player lit by the
// GI's first solve already.
TEST_F(SceneFrames, TheCavesFirstFrameShowsItsRealtimeGI)
{
    std::string legs = kCaveLegs;
    legs.replace(legs.find("  wait 1.5\n  expect scene Stage09\n  tap CaveSpot\n  wait 3\n"), std::string::npos,
        "  await scene Stage09 4\n"
        "  png frame.png\n"
        "  wait 0.15\n"
        "  png tenth.png\n"
        "  expect no-log GI\n");
    const std::vector<uint8_t> first = SceneFrame("Stage09", legs.c_str(), "first", "", "");
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> tenth = DecodePlayerFramePng(m_Folder.Child("first/tenth.png"), width, height);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), tenth.size());
    const auto meanLuma = [](const std::vector<uint8_t>& rgba) {
        double sum = 0.0;
        for (size_t pixel = 0; pixel + 3 < rgba.size(); pixel += 4)
            sum += 0.299 * rgba[pixel] + 0.587 * rgba[pixel + 1] + 0.114 * rgba[pixel + 2];
        return sum / double(rgba.size() / 4);
    };
    EXPECT_NEAR(meanLuma(first), meanLuma(tenth), 0.05 * meanLuma(tenth));
}

// The cave without its GI system's core file: the scene loads and is drawn lit by its lamps,
// without GI, and the log says once that the file could not be opened and the system not loaded.
TEST_F(SceneFrames, ACaveWhoseGIDataFileIsMissingIsLitWithoutGIAndSaysSoOnce)
{
    size_t removed = 0;
    const auto removeCore = [&removed](const std::string& data) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data + "/Assets/Scenes/GI/Stage09"))
            removed += entry.path().string().ends_with(".rsc.neo") && std::filesystem::remove(entry.path()) ? 1 : 0;
    };
    std::string legs = kCaveLegs;
    legs.replace(legs.find("  expect no-log GI\n"), std::string::npos,
        "  expect log-once Failed opening GI file at relative path\n"
        "  expect log-once Failed loading Enlighten system data for hash\n");
    const std::vector<uint8_t> frame = SceneFrame("Stage09", legs.c_str(), "missing", "", "", removeCore);
    EXPECT_EQ(removed, 1u);
    ASSERT_FALSE(frame.empty());
    const auto [darkest, brightest] = std::minmax_element(frame.begin(), frame.end());
    EXPECT_GT(int32_t(*brightest) - int32_t(*darkest), 64);
}

// The lamp room's lens mirrors the room through its real-time reflection probe: without the probe
// the lens, where the arriving player's camera shows it (about 490, 450 from the top left), looks
// otherwise; the rest of the room hardly changes (the glow's motes move at random in each launch).
TEST_F(SceneFrames, LampRoomLensShowsTheReflectionProbe)
{
    const std::vector<uint8_t> probed = SceneFrame("Stage18", kLampRoomLegs, "probed", "", "");
    const std::vector<uint8_t> plain = SceneFrame("Stage18", kLampRoomLegs, "plain", "reflectionprobe size", "# reflectionprobe size");
    ASSERT_EQ(probed.size(), size_t(750 * 1334 * 4));
    ASSERT_EQ(probed.size(), plain.size());
    std::vector<uint8_t> probedLens, plainLens;
    for (int32_t y = 410; y < 490; ++y)
    {
        const size_t row = (size_t(y) * 750 + 450) * 4;
        probedLens.insert(probedLens.end(), probed.begin() + row, probed.begin() + row + 80 * 4);
        plainLens.insert(plainLens.end(), plain.begin() + row, plain.begin() + row + 80 * 4);
    }
    EXPECT_LT(FrameAgreement(probedLens, plainLens, 8), 0.9);
    EXPECT_GT(FrameAgreement(probed, plain, 8), 0.98);
}
