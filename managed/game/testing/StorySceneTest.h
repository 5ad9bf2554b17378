#pragma once
// The fixture of the story tests: the game scene fixture on a fresh run of the story's global
// block, with the manager object built as the title scene has it (named by ObjectGlobals, its
// StoryGlobals, an audio source and the sound bank) when a test asks for it.
#include <memory>
#include <string>

#include "managed/engine-api/math/Vector3.h"
#include "managed/game/GameLiterals.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/testing/GameAudioKit.h"
#include "managed/game/testing/GameSceneTest.h"

#include <vector>

struct NavCharacter;

namespace VorelEngine
{
struct Animator;
struct Camera;
}
namespace VorelEngine::UI
{
struct Text;
}

namespace GameTesting
{
class StorySceneTest : public GameSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The manager object with all 43 clips (clip n is the kit's clip n), a mixer exposing both
    // mixer parameters with snapshots A ... D as the kit's snapshots 1 ... 4 (snapshot 0 starts),
    // set up as the title scene sets it up.
    StoryGlobals* MakeGlobals();
    GameAudioKit& Audio();
    // The clip numbers of the one-shots that the last made manager played since the last call.
    std::vector<int> NewClips();
    // An overlay canvas at the root, made on first use, for UI objects of the scene.
    VorelEngine::GameObject* UiRoot();
    // A camera tagged as the main one, with a field of view of 60.
    VorelEngine::Camera* MakeMainCamera(const char* name = "Main camera");
    // A UI text on a new object of its own, under the parent (the UI root when none is given).
    VorelEngine::UI::Text* MakeLabel(const char* name, VorelEngine::GameObject* parent = nullptr);
    // An engine animator on the object whose controller has the game's animator parameters, the
    // AnimParamGesture and AnimParamSpeed ones floats, the AnimParamAction ones bools (a test adds
    // its own parameters before its first animator).
    VorelEngine::Animator* MakeAnimator(VorelEngine::GameObject* object);
    std::vector<GameLiteral>& FloatParameters() { return m_FloatParameters; }
    std::vector<GameLiteral>& BoolParameters() { return m_BoolParameters; }
    // A parameter's current value on the animator's controller.
    static float AnimatorFloat(VorelEngine::Animator* animator, GameLiteral name);
    static bool AnimatorBool(VorelEngine::Animator* animator, GameLiteral name);
    // A flat navigation mesh over x and z from 0 to 40 at height 0 (four 20 x 20 polygons), written
    // as the data builder writes it and loaded for the scene; gone with the test. A destination set
    // in another polygon is planned in a later navigation update, and until then the agent reports
    // no remaining distance.
    void LoadFlatNavMesh();
    // An object at the position with an engine navigation agent on it.
    VorelEngine::GameObject* MakeWalker(const char* name, VorelEngine::Vector3 position);
    // A navigation character on a walker at the position, its start point there, with a child
    // model whose AmbientAnimator holds an animator. Its start-up runs in the next frame, so a test
    // sets waypoints and flags before it.
    NavCharacter* MakeNavCharacter(const char* name, VorelEngine::Vector3 position);
    static VorelEngine::Vector3 Position(VorelEngine::GameObject* object);
    // The copies of the source made since the last call; each is destroyed once counted, since the
    // scene keeps copies past the test. Copies of an inactive source are inactive and not found.
    static int NewCopies(VorelEngine::GameObject* source);
    // The text a label shows, as UTF-8.
    static std::string Shown(VorelEngine::UI::Text* label);
    const GameMixer& Mixer() const { return m_Mixer; }

    static std::string Utf8(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : std::string("<null>"); }
    static std::string Lit(GameLiteral entry) { return Utf8(GameText(entry)); }
    static GameLiteral Entry(GameLiteral first, int offset) { return static_cast<GameLiteral>(first + offset); }

private:
    std::unique_ptr<GameAudioKit> m_Audio;
    GameMixer m_Mixer;
    StoryGlobals* m_Globals = nullptr;
    size_t m_SeenShots = 0;
    VorelEngine::GameObject* m_UiRoot = nullptr;
    std::vector<GameLiteral> m_FloatParameters;
    std::vector<GameLiteral> m_BoolParameters;
    std::vector<int32_t> m_Controllers;  // instance ids of the controllers made here
    int32_t m_NavMeshData = 0;            // instance id of the loaded navigation data
};
}
