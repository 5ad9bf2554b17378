#pragma once
// The fixture of the conversation and line tests: the player's rig of the per-frame tests, with
// the three characters, each with a NavCharacter, a NarrationOverlay and a model, and the
// director's other objects (alternates, wanderers, spawn points, stage props), made inactive.
// Analytics events are kept pending for the test to read.
#include <memory>
#include <string>
#include <vector>

#include "managed/game/story-director/StoryPlayerRigTest.h"

class ScopedAnalyticsClient;
struct NarrationOverlay;
struct NavCharacter;

namespace GameTesting
{
class StoryCharacterSceneTest : public StoryPlayerRigTest
{
protected:
    StoryCharacterSceneTest();
    ~StoryCharacterSceneTest() override;
    void SetUp() override;

    struct Character
    {
        VorelEngine::GameObject* object = nullptr;
        NavCharacter* nav = nullptr;
        NarrationOverlay* overlay = nullptr;
        VorelEngine::GameObject* model = nullptr;
    };

    // Every progress slot back to 0 and the preference journal, captions and cues cleared.
    void ResetStory();
    // The player stands at the character's current position moved along x by the distance.
    void PlacePlayerFrom(int32_t character, float distance);
    void PlacePlayer(VorelEngine::Vector3 position);
    // The overlay's box stands faded in, as while a line shows.
    void ShowBox(int32_t character);
    // Frames until the character's overlay is idle again (a reveal or a fade-out ends).
    void FinishOverlay(int32_t character);
    void RunSeconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // The integer preference writes since the last call, as "set <key> <value>".
    std::vector<std::string> NewSaves();
    static std::string Saved(int32_t slot, int32_t value);
    // The analytics events accepted since the test began, as the client keeps them.
    static std::vector<std::string> Events();
    // The caption posted last, then the request is taken as the fader would; "" when none.
    static std::string TakeCaption();
    static bool Active(VorelEngine::GameObject* object) { return object->get_activeSelf(); }
    bool ModelBool(VorelEngine::GameObject* model, GameLiteral parameter);

    Character characters[3];

private:
    std::unique_ptr<ScopedAnalyticsClient> m_Analytics;
    size_t m_SeenJournal = 0;
};
}
