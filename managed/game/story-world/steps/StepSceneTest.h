#pragma once
// The fixture of the story-step tests: the manager object, a player named ObjectPlayer at the
// origin whose director plays cues on it, and the props the steps drive: animated actors, held
// waypoint movers, characters on a flat navigation mesh and plain objects, with the one-shots
// played read back as clip numbers.
#include <vector>

#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/MoverSceneTest.h"
#include "managed/game/story-world/movers/WaypointMover.h"

namespace GameTesting
{
class StepSceneTest : public MoverSceneTest
{
protected:
    void SetUp() override
    {
        MoverSceneTest::SetUp();
        BoolParameters().push_back(AnimParamActionA);
        BoolParameters().push_back(AnimParamActionB);
        BoolParameters().push_back(AnimParamActionH);
        globals = MakeGlobals();
        player = MakeAt(Lit(ObjectPlayer).c_str(), VorelEngine::Vector3 {});
        director = Add<StoryDirector>(player);
        director->globalsObject = globals->get_gameObject();
        // The player's director only routes cues here; its per-frame step and restore stay off.
        director->set_enabled(false);
    }
    // An object held at the origin by a waypoint mover that waits for StartRoute and never moves.
    VorelEngine::GameObject* MakeRouteObject(const char* name, VorelEngine::Vector3 position = {})
    {
        VorelEngine::GameObject* stop = MakeAt("Stop", position);
        return Make<WaypointMover>(name, position, [&](WaypointMover* m) {
            m->waitForStart = true;
            m->waypoint1 = stop;
        })->get_gameObject();
    }
    static bool RouteStarted(VorelEngine::GameObject* object) { return !object->GetComponent<WaypointMover>()->waitForStart; }
    // An object whose AmbientAnimator holds an animator with the game's parameters.
    VorelEngine::GameObject* MakeActor(const char* name, VorelEngine::Vector3 position = {})
    {
        VorelEngine::GameObject* actor = MakeAt(name, position);
        actorAnimator = MakeAnimator(actor);
        Add<AmbientAnimator>(actor);
        return actor;
    }
    // A character standing on the flat navigation mesh (loaded on first use), its model animated.
    NavCharacter* MakeCharacter(const char* name, VorelEngine::Vector3 position)
    {
        if (!m_NavMeshLoaded)
            LoadFlatNavMesh();
        m_NavMeshLoaded = true;
        NavCharacter* character = MakeNavCharacter(name, position);
        characterAnimator = character->model->GetComponent<AmbientAnimator>()->animator;
        return character;
    }
    static bool Shown(VorelEngine::GameObject* object) { return object->get_activeSelf(); }
    // Frames until the seconds have passed since `since`.
    void RunUntil(float since, float seconds)
    {
        while (Time() - since < seconds)
            Frame();
    }
    static std::string Caption() { return StoryGlobals::captionPending ? Utf8(StoryGlobals::pendingCaption) : std::string(); }

    StoryGlobals* globals = nullptr;
    VorelEngine::GameObject* player = nullptr;
    StoryDirector* director = nullptr;
    VorelEngine::Animator* actorAnimator = nullptr;      // of the last actor made
    VorelEngine::Animator* characterAnimator = nullptr;  // of the last character made

private:
    bool m_NavMeshLoaded = false;
};
}
