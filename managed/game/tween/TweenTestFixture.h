#pragma once
// The tween tests' fixture: the game scene fixture with an empty tween registry, and a listener
// script that records the messages tweens send it.
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/game/testing/GameSceneTest.h"
#include "managed/game/tween/TweenArgsAccess.h"

namespace TweenTestScripts
{
// "Began", "Ended" and "Stepped <value>" lines, in the order received.
std::vector<std::string>& Received();

struct Listener : VorelEngine::MonoBehaviour
{
    void Began();
    void Ended();
    void Stepped(OrvaneObject* value);
};
}

class TweenTest : public GameTesting::GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        GameTween::Tweener::Registry()->Clear();
        TweenTestScripts::Received().clear();
    }
    void TearDown() override
    {
        GameTween::Tweener::Registry()->Clear();
        GameSceneTest::TearDown();
    }

    static OrvaneString* Text(const char* text) { return OrvaneNewString(text); }
    static std::string Utf8(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : std::string("<null>"); }
    static bool Logged(const ConsoleCapture& console, GameLiteral message) { return console.Contains(Utf8(GameTween::Lit(message)).c_str()); }
    static GameTween::TweenArgs* Entry(int32_t index) { return GameTween::Tweener::RegistryEntry(index); }
    static VorelEngine::Vector3 Position(VorelEngine::GameObject* gameObject) { return gameObject->get_transform()->get_position(); }
    static GameTween::Tweener* TweenOn(VorelEngine::GameObject* gameObject) { return gameObject->GetComponent<GameTween::Tweener>(); }
};
