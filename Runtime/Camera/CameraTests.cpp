#include "Runtime/Camera/Camera.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"

TEST(FindMainCameraTest, SkipsATaggedObjectWhoseCameraIsDisabled)
{
    GameObject* next = CreateGameObject("Next", "Transform", "Camera", nullptr);
    GameObject* first = CreateGameObject("First", "Transform", "Camera", nullptr);
    GameObject* untagged = CreateGameObject("Untagged", "Transform", "Camera", nullptr);
    // Tagging links at the front of the tagged list, so first is met before next.
    next->SetTag(kMainCameraTag);
    first->SetTag(kMainCameraTag);
    Component* firstCamera = first->QueryComponentByType(&Camera::s_TypeRecord);
    Component* nextCamera = next->QueryComponentByType(&Camera::s_TypeRecord);
    ASSERT_NE(firstCamera, nullptr);
    ASSERT_NE(nextCamera, nullptr);

    EXPECT_EQ(FindMainCamera(), firstCamera);
    firstCamera->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nextCamera);
    nextCamera->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);

    for (GameObject* gameObject : { next, first, untagged })
        DestroyObjectImmediate(gameObject);
}
