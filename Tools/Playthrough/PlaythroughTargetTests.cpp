#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Tools/Playthrough/PlaythroughTarget.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/game/testing/StorySceneTest.h"

using VorelEngine::GameObject;
using VorelEngine::Vector3;

// A 640 x 960 screen; the main camera 10 units before the origin, looking along +z.
class PlaythroughTarget : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        StorySceneTest::SetUp();
        MakeMainCamera()->get_transform()->set_position(Vector3 { 0, 0, -10 });
        Place("Front", Vector3 { 0, 0, 0 }, true);
    }

    GameObject* Place(const char* name, Vector3 position, bool withCollider)
    {
        GameObject* object = MakeObject(name);
        object->get_transform()->set_position(position);
        if (withCollider)
            Add<VorelEngine::BoxCollider>(object);
        return object;
    }

    ScopedScreenManager screen { 640, 960 };
    ScopedManager<PhysicsManager, kPhysicsManagerSlot> physics;
};

// The collider's centre (or the position) through the camera, in pixels from the top left.
TEST_F(PlaythroughTarget, ObjectInViewIsTappedWhereItsCentreProjects)
{
    GameObject* above = Place("Above", Vector3 { 0, 2, 0 }, false);
    GameObject* label = MakeObject("Label", above);
    label->get_transform()->set_position(Vector3 { 0, 2, 0 });
    Frame();
    PlaythroughTapPoint point;
    std::string error;
    ASSERT_TRUE(FindPlaythroughTapPoint("Front", 0.5f, 0.5f, point, error)) << error;
    EXPECT_NEAR(point.x, 320.0f, 1.0f);
    EXPECT_NEAR(point.y, 480.0f, 1.0f);
    // tan 30 at 10 units is 5.77 units for half the screen's height: 2 units are 166 pixels.
    ASSERT_TRUE(FindPlaythroughTapPoint("Above", 0.5f, 0.5f, point, error)) << error;
    EXPECT_NEAR(point.x, 320.0f, 1.0f);
    EXPECT_NEAR(point.y, 480.0f - 166.3f, 2.0f);
    // A child is named after its parent.
    ASSERT_TRUE(FindPlaythroughTapPoint("Above > Label", 0.5f, 0.5f, point, error)) << error;
    EXPECT_NEAR(point.y, 480.0f - 166.3f, 2.0f);
    EXPECT_EQ(FindPlaythroughObject("Front > Label"), nullptr);
}

// What cannot be tapped is refused with a cause naming it, and a blocking collider by name.
TEST_F(PlaythroughTarget, ObjectThatCannotBeTappedIsNamed)
{
    Place("Behind", Vector3 { 0, 0, -20 }, true);
    Place("Aside", Vector3 { 40, 0, 0 }, true);
    Place("Back", Vector3 { 0, 0, 5 }, true);
    Place("Hidden", Vector3 { 0, 0, 8 }, false);
    Place("Shown", Vector3 { 0, 0, -5 }, false);
    GameObject* inactive = Place("Inactive", Vector3 { 1, 0, 0 }, false);
    inactive->SetActive(false);
    Frame();

    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        { "Nobody", "no active object 'Nobody'" },
        { "Inactive", "no active object 'Inactive'" },
        { "Behind", "'Behind' is off screen (behind the camera)" },
        { "Aside", "'Aside' is off screen (at " },
        { "Back", "'Back' is behind another collider, 'Front'" },
        { "Hidden", "'Hidden' is behind another collider, 'Front'" },
    };
    for (const auto& testCase : cases)
    {
        PlaythroughTapPoint point;
        std::string error;
        EXPECT_FALSE(FindPlaythroughTapPoint(testCase.name, 0.5f, 0.5f, point, error)) << testCase.name;
        EXPECT_EQ(error.compare(0, std::strlen(testCase.error), testCase.error), 0) << error;
    }
    // Nearer than the collider it lies before, an object without a collider can be tapped.
    PlaythroughTapPoint point;
    std::string error;
    EXPECT_TRUE(FindPlaythroughTapPoint("Shown", 0.5f, 0.5f, point, error)) << error;
}

// A part of a figure (a bone inside the shape of the object it lies under) is tapped on that
// shape; a point offset from an object is tapped where it projects, refused only when another
// object's collider lies in front of it.
TEST_F(PlaythroughTarget, PartsAndOffsetPointsAreTappedOnTheirOwnShapeOrInFrontOfAnyOther)
{
    GameObject* whole = Place("Whole", Vector3 { 3, 0, 3 }, true);
    GameObject* part = MakeObject("Part", whole);
    part->get_transform()->set_position(Vector3 { 3, 0.3f, 3 });
    Frame();
    PlaythroughTapPoint centre, point;
    std::string error;
    ASSERT_TRUE(FindPlaythroughTapPoint("Whole", 0.5f, 0.5f, centre, error)) << error;
    EXPECT_TRUE(FindPlaythroughTapPoint("Whole > Part", 0.5f, 0.5f, point, error)) << error;
    EXPECT_LT(point.y, centre.y) << "above the centre";

    const struct
    {
        const char* name;
        Vector3 offset;
        const char* error;  // null: tapped
    } cases[] = {
        { "Whole", { 0, 0.4f, 0 }, nullptr },
        { "Whole", { 1.5f, 0, 0 }, nullptr },
        { "Whole", { 0.2f, 0, 2 }, nullptr },
        { "Whole", { -3, 0, 5 }, "'Whole' is behind another collider, 'Front'" },
    };
    for (const auto& testCase : cases)
    {
        const Vector3f offset(testCase.offset.x, testCase.offset.y, testCase.offset.z);
        error.clear();
        const bool tapped = FindPlaythroughTapPoint(testCase.name, 0.5f, 0.5f, point, error, &offset);
        EXPECT_EQ(tapped, testCase.error == nullptr) << testCase.name << " " << error;
        if (testCase.error != nullptr)
        {
            EXPECT_EQ(error, testCase.error);
        }
    }
    const Vector3f beside(1.5f, 0, 0);
    ASSERT_TRUE(FindPlaythroughTapPoint("Whole", 0.5f, 0.5f, point, error, &beside)) << error;
    EXPECT_GT(point.x, centre.x + 50.0f) << "1.5 units to the right at 13 units";
}
