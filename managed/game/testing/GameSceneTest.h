#pragma once
// The test fixture the game's scripts share: game objects built in memory, the game's literal
// table loaded as the runtime's string literals, a clock held at exactly 60 frames a second, the
// engine's random generator seeded, gizmo lines counted, and frames stepped as the player loop
// steps them (fixed steps, update and routines, late update, deferred destruction). Addresses
// that script code opens are recorded by the headless host (GetOpenedURLs), never fetched. Each
// test has a preference store of its own, as a fresh install has, and the integer preference
// calls of script code are journalled in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/game/testing/GameFrameClock.h"

namespace VorelEngine
{
struct GUILayoutGroup;
}

namespace GameTesting
{
constexpr double kFrameSeconds = GameFrameClock::kFrameSeconds;
constexpr uint32_t kRandomSeed = 12345;

// One finger of a scripted touch frame, in points of the main view (origin top-left).
struct GameTouch
{
    uint64_t finger;      // the same number while the finger is down; not 0
    int32_t phase;        // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    float x;
    float y;
    float previousX;
    float previousY;
};

// The integer preference calls of script code since the test began, in order: "set <key> <value>",
// "get <key>", "has <key>" and "save". The calls reach the store as usual.
std::vector<std::string>& PrefsJournal();
// The scenes script code asked to load since the test began, by name ("" for a load by index),
// in order. The requests reach the engine as usual, which loads only scenes of the build list.
std::vector<std::string>& SceneLoads();

class GameSceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new active game object with a transform, under the parent when one is given.
    VorelEngine::GameObject* MakeObject(const char* name, VorelEngine::GameObject* parent = nullptr);
    // An engine component of the named type on the object, or a script component of class T.
    template<class T>
    T* Add(VorelEngine::GameObject* gameObject)
    {
        return gameObject->AddComponent<T>();
    }

    // One frame of exactly 1/60 s; the first call is the first frame of the scene.
    void Frame();
    void Frames(int count);
    // Runs every root object's immediate-mode GUI handlers for one event, as the engine's GUI pass
    // does (a layout event first); the mouse in GUI points.
    void GuiPass(int32_t eventType, float mouseX = 0.0f, float mouseY = 0.0f);
    // A press and release at the point.
    void GuiClick(float mouseX, float mouseY);
    // The automatic-layout tree the object's last layout event recorded; null when none.
    static VorelEngine::GUILayoutGroup* GuiLayoutOf(VorelEngine::GameObject* gameObject);
    // One frame of the given length.
    void LongFrame(double seconds);
    // The touches arrive as one platform event, are published as the frame's touches, and the
    // frame runs. The main view is 320 x 480 points on a screen of 640 x 960 pixels.
    void TouchFrame(const std::vector<GameTouch>& touches);
    // Gizmo lines asked for since the test began.
    uint64_t GizmoLines() const;
    float Time() const;
    // Destroys the objects made so far, before the test takes down managers they need.
    void DestroyObjects();

private:
    ScopedFixtureMonoManager m_Manager;
    ScopedPreferencesSandbox m_Preferences;
    TemporaryFolder m_DataFolder;
    std::unique_ptr<GameFrameClock> m_Clock;
    std::vector<int32_t> m_Roots;   // instance ids of the objects made at the root
    std::set<int32_t> m_RootsAtStart;   // the root objects the test found
    uint64_t m_GizmoLinesAtStart = 0;
    std::unique_ptr<ScopedScreenManager> m_Screen;  // a 640 x 960 screen, made by the first touch frame
};
}
