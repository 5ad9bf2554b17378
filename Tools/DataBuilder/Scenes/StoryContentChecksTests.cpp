#include "Tools/DataBuilder/Scenes/StoryContentChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Scenes/SceneTextWriter.h"

// Small scenes described as text, read by the data builder's reader and checked as a build's
// scenes: the first is the title, the play scenes name the hub "Hub" in a table of three exits.
namespace
{
// Every object field of the director; a play scene sets each to an object of the field's name.
const char* const kDirectorObjects[] = { "spawnPoint1", "spawnPoint2", "spawnPoint3", "spawnPoint4", "spawnPoint5", "spawnPoint6", "spawnPoint7",
    "walkerModelA", "walkerModelB", "stageProp1", "stageProp2", "stageProp3", "stageProp4", "stageProp5", "stageProp6", "stageProp7",
    "destinationMarker", "revealObject1", "revealObject2", "revealObject3", "reactionTemplate09", "reactionTemplate08", "reactionTemplate06",
    "reactionTemplate05", "reactionTemplate10", "reactionTemplate11", "reactionTemplate12", "reactionTemplate13", "respawnPrefab",
    "reactionTemplate03", "reactionTemplate04", "spawnPrefab", "characterA", "characterC", "characterAModel", "characterBModel", "characterCModel",
    "flaggedFollowUpA", "flaggedFollowUpB", "randomFollowUp0", "randomFollowUp1", "randomFollowUp2", "randomFollowUp3", "randomFollowUp4",
    "randomFollowUp5", "randomFollowUp6", "randomFollowUp7", "switchObject", "animatedProp", "routeProp", "altCharacterA", "altCharacterB",
    "altCharacterC", "altCharacterAModel", "altCharacterBModel", "altCharacterCModel", "wandererA", "wandererB", "wandererC", "wandererD",
    "spawnCompanion", "visitVariant0", "visitVariant1", "visitVariant2", "menuPanel", "mixerPanel" };

// A play scene of the stage: line 1 the player, line 2 its director with every field set but
// those omitted; characterB's line object is a lift unless "NavAgentPlacer" is omitted. The
// extra lines follow.
std::string PlayScene(int32_t stage, const std::set<std::string>& omitted = {}, const std::string& extra = "")
{
    std::string director = "component StoryDirector stage " + std::to_string(stage);
    std::string objects;
    for (const char* field : kDirectorObjects)
    {
        if (omitted.count(field) != 0)
            continue;
        director += std::string(" ") + field + " " + field;
        objects += std::string("empty ") + field + "\n";
    }
    for (const char* slider : { "mixerSliderA", "mixerSliderB" })
    {
        if (omitted.count(slider) == 0)
        {
            director += std::string(" ") + slider + " " + slider;
            objects += std::string("ui ") + slider + "\ncomponent Slider\n";
        }
    }
    director += " characterB characterB";
    objects += "empty characterB\ncomponent NarrationOverlay lineObject Lift\nempty Lift\n";
    if (omitted.count("NavAgentPlacer") == 0)
        objects += "component NavAgentPlacer\n";
    return "empty Player\n" + director + "\n" + objects + extra;
}

struct SceneText
{
    const char* name;
    std::string text;
};

class StoryContentChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<std::string> userTags;
        AddSceneTextTags(VOREL_CONTENT_FOLDER "/GameLiterals.txt", m_References, userTags);
        m_Rules.playerName = "Player";
        m_Rules.exits = { { 11, 2, "Hub" }, { 91, 1, "Hub" }, { 53, 1, "Title" } };
    }

    // The scenes read into records; empty, with a test failure, when the reader refuses one.
    std::vector<StoryScene> Read(const std::vector<SceneText>& texts)
    {
        std::vector<StoryScene> scenes;
        for (const SceneText& text : texts)
        {
            StoryScene& scene = scenes.emplace_back();
            scene.name = text.name;
            scene.path = m_Folder.WriteFile(std::string("Content/") + text.name + ".txt", text.text);
            SceneTextFile file;
            file.levelPath = m_Folder.Child(std::string(text.name) + ".level");
            SceneTextObjects objects;
            std::string error;
            EXPECT_TRUE(ReadSceneText(scene.path, m_References, file, objects, error)) << error;
            DestroySceneTextObjects(objects.made);
            scene.record = std::move(objects.record);
        }
        return scenes;
    }

    std::vector<std::string> Check(const std::vector<SceneText>& texts) { return CheckStoryContent(Read(texts), m_Rules); }

    std::string PathOf(const char* scene) const { return m_Folder.Child(std::string("Content/") + scene + ".txt"); }

    ScopedFixtureMonoManager m_Scripting { { "VorelEngine.UI.dll" } };
    TemporaryFolder m_Folder;
    SceneTextReferences m_References;
    StoryContentRules m_Rules;
};
}

// The reader keeps each object's tag and each script component's object, line and field texts.
TEST_F(StoryContentChecksTest, ReaderRecordsObjectsAndComponents)
{
    const std::vector<StoryScene> scenes = Read({ { "Hub", "empty Exit tag TagTappableA\nbox\ncomponent SceneExitTrigger exitCode 91 radius 2.5 blinkerObject Exit\n" } });
    ASSERT_EQ(scenes.size(), 1u);
    const SceneTextRecord& record = scenes[0].record;
    ASSERT_EQ(record.objects.size(), 1u);
    EXPECT_EQ(record.objects[0].name, "Exit");
    EXPECT_EQ(record.objects[0].tag, "TagTappableA");
    EXPECT_EQ(record.objects[0].line, 1);
    ASSERT_EQ(record.components.size(), 1u);
    const SceneTextRecord::ComponentLine& exit = record.components[0];
    EXPECT_EQ(exit.className, "SceneExitTrigger");
    EXPECT_EQ(exit.objectName, "Exit");
    EXPECT_EQ(exit.line, 3);
    const std::map<std::string, std::string> fields { { "exitCode", "91" }, { "radius", "2.5" }, { "blinkerObject", "Exit" } };
    EXPECT_EQ(exit.fields, fields);
}

// Each rule's failure names the scene file, the line and the rule; a build of well-furnished
// scenes passes.
TEST_F(StoryContentChecksTest, EachRuleFailsTheBuildWithFileLineAndRule)
{
    const std::string title = "empty Title\n";
    const std::string scaling =
        "empty Step\ncomponent ScalingStoryStep routeB 1 character Step revealObject Step spawnPoint Step spawnPrefab Step showB Step hideB Step "
        "walkTarget Step walkPointA Step rotatorObject Step\n";
    std::string noReveal = scaling;
    noReveal.erase(noReveal.find("revealObject Step "), std::string("revealObject Step ").size());
    struct Case
    {
        std::vector<SceneText> scenes;
        const char* scene;   // where the failure is
        std::string error;   // after "path:"
    };
    const Case cases[] = {
        // A closing step of the scene's own stage, a line of a variant stage, a tap of a tagged object.
        { { { "Title", title }, { "Hub", PlayScene(4, { "routeProp" }) } }, "Hub", "2: StoryDirector.routeProp is empty, which closing step 29 uses in stage 4" },
        { { { "Title", title }, { "Hub", PlayScene(9, { "spawnPoint5" }) } }, "Hub",
            "2: StoryDirector.spawnPoint5 is empty, which characterB's line 48 uses in stage 23" },
        { { { "Title", title }, { "Hub", PlayScene(3, { "wandererA" }, "empty Lever tag TagStandUse\nbox\n") } }, "Hub",
            "2: StoryDirector.wandererA is empty, which a TagStandUse tap uses in stage 3" },
        { { { "Title", title }, { "Hub", PlayScene(18, { "mixerSliderB" }) } }, "Hub",
            "2: StoryDirector.mixerSliderB is empty, which the set-up and the per-frame step uses in stage 18" },
        { { { "Title", title }, { "Hub", PlayScene(11, { "spawnPoint6" }, "empty Lever tag TagStandUse\nbox\ncomponent FollowerLauncher kind 5\n") } },
            "Hub", "2: StoryDirector.spawnPoint6 is empty, which a TagStandUse tap of a kind 5 launcher uses in stage 11" },
        // A reaction tag whose template is empty, in stage 6 another field than elsewhere.
        { { { "Title", title }, { "Hub", PlayScene(18, { "spawnPrefab" }, "empty Urn tag TagReaction07\nbox\n") } }, "Hub",
            "76: Urn is tagged TagReaction07, whose reaction copies StoryDirector.spawnPrefab, which is empty" },
        { { { "Title", title }, { "Hub", PlayScene(6, { "revealObject1" }, "empty Urn tag TagReaction09\nbox\n") } }, "Hub",
            "76: Urn is tagged TagReaction09, whose reaction copies StoryDirector.revealObject1, which is empty" },
        // Exits: a spawn point missing in the destination, a code outside the table, the title.
        { { { "Title", title }, { "Hub", PlayScene(18, { "spawnPoint2" }) }, { "Yard", "empty Player\nempty Gate\ncomponent SceneExitTrigger exitCode 11\n" } },
            "Yard", "3: exit 11 leads to Hub at spawn point 2, but its StoryDirector.spawnPoint2 is empty" },
        { { { "Title", title }, { "Yard", "empty Player\nempty Gate\ncomponent SceneExitTrigger exitCode 12\n" } }, "Yard",
            "3: exit code 12 leads to no scene" },
        { { { "Title", title }, { "Yard", "empty Player\nempty Gate\ncomponent SceneExitTrigger exitCode 53\n" } }, "Yard",
            "3: exit 53 loads the title scene Title, which only start-up loads" },
        // Scaling steps: no route, an object of a route, the companion route A shows.
        { { { "Title", title }, { "Yard", "empty Player\nempty Step\ncomponent ScalingStoryStep routeA 0 playOnce 1\n" } }, "Yard",
            "3: ScalingStoryStep plays no route: set routeA, routeB or routeC" },
        { { { "Title", title }, { "Yard", "empty Player\n" + noReveal } }, "Yard",
            "3: ScalingStoryStep.revealObject is empty, which its routeB uses" },
        { { { "Title", title }, { "Hub", PlayScene(18, { "spawnCompanion" }, scaling + "component ScalingStoryStep routeA 1 routeB 0 character Step "
                                                                  "propObject Step propPrefab Step revealObject Step scaledSource Step scaledPrefab Step "
                                                                  "walkTarget Step walkPointA Step walkPointB Step\n") } },
            "Hub", "78: ScalingStoryStep's routeA shows StoryDirector.spawnCompanion of the player, which is empty" },
        // Stage 8 without the lift under characterB's line object.
        { { { "Title", title }, { "Hub", PlayScene(8, { "NavAgentPlacer" }) } }, "Hub",
            "74: stage 8 has no lift: line 28 shows characterB's NarrationOverlay.lineObject, which needs a NavAgentPlacer" },
        // A component that finds the player in a scene without one.
        { { { "Title", title }, { "Hub", "empty Floor\n" }, { "Yard", "empty Gate\ncomponent SceneExitTrigger exitCode 91\n" } }, "Yard",
            "2: SceneExitTrigger finds the player Player at set-up, but the scene has none" },
    };
    for (const Case& test : cases)
    {
        const std::vector<std::string> failures = Check(test.scenes);
        ASSERT_EQ(failures.size(), 1u) << test.error << "\n" << (failures.empty() ? std::string() : failures[0]);
        EXPECT_EQ(failures[0], PathOf(test.scene) + ":" + test.error);
    }

    // Every stage furnished, an exit into the hub at a spawn point it has, the lift, a route with
    // its objects, a tap's field left empty without an object of the tap's tag or holder, the
    // template stage 6 does not use, and a bare floor without a director, whose fields nothing
    // checks.
    const std::vector<std::string> failures = Check({ { "Title", title },
        { "Hub", PlayScene(3, {}, "empty Lever tag TagStandUse\nbox\nempty Urn tag TagReaction07\nbox\n") },
        { "Pit", PlayScene(8) },
        { "Ridge", PlayScene(9, {}, "empty Gate\ncomponent SceneExitTrigger exitCode 11\n") },
        { "Yard", "empty Player\n" + scaling },
        { "Den", PlayScene(3, { "wandererA" }) },
        { "Mill", PlayScene(11, { "spawnPoint6" }, "empty Lever tag TagStandUse\nbox\ncomponent FollowerLauncher kind 6\n") },
        { "Orchard", PlayScene(6, { "reactionTemplate09" }, "empty Urn tag TagReaction09\nbox\n") },
        { "Floor", "empty Ground tag TagGround\nbox\n" } });
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// A field naming a scene that holds the title loads it a second time.
TEST(StoryContentChecks, SceneFieldNamingTheTitleFails)
{
    StoryScene title { "Title", "Title.txt", {} };
    StoryScene yard { "Yard", "Yard.txt", {} };
    yard.record.components.push_back({ "SceneLoader", "Door", 4, { { "nextScene", "Title" } } });
    yard.record.components.push_back({ "SceneLoader", "Gate", 5, { { "nextScene", "Hub" }, { "label", "Title" } } });
    const std::vector<std::string> failures = CheckStoryContent({ title, yard }, StoryContentRules { "Player", {} });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Yard.txt:4: SceneLoader.nextScene loads the title scene Title, which only start-up loads");
}
