/*
 * Builds a scene of three characters on the player's rig and gives tests helpers to place the
 * player, drive the overlays and read what a handler left behind. SetUp wires the objects into the
 * director's fields before it calls Begin and ResetStory. Results come back through shared state:
 * captions and slots in StoryGlobals, and a preference journal that m_SeenJournal marks as read.
 * Taking saves or a caption uses them up, so a test keeps the returned value.
 */
#include "managed/game/story-director/StoryCharacterSceneTest.h"

#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"
#include "managed/engine-api/analytics/AnalyticsTestClient.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"

namespace GameTesting
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

namespace
{
const Vector3 kCharacterPositions[3] = { { 20, 0, 20 }, { 30, 0, 20 }, { 20, 0, 30 } };
}

StoryCharacterSceneTest::StoryCharacterSceneTest()
{
    RegisterVorelAnalyticsBindings();
    m_Analytics = std::make_unique<ScopedAnalyticsClient>();
}

// Defaulted here and not in the header, because unique_ptr can only destroy ScopedAnalyticsClient
// where its full type is known, and the header just declares it.
StoryCharacterSceneTest::~StoryCharacterSceneTest() = default;

void StoryCharacterSceneTest::SetUp()
{
    StoryPlayerRigTest::SetUp();
    auto model = [&](const char* name, GameObject* parent) {
        GameObject* object = MakeObject(name, parent);
        MakeAnimator(object);
        Add<AmbientAnimator>(object);
        return object;
    };
    // Both arrays run parallel to characters: index 1 fills characterB and characterBModel, so the
    // order must stay A, B, C.
    GameObject* StoryDirector::*const objects[] = { &StoryDirector::characterA, &StoryDirector::characterB,
        &StoryDirector::characterC };
    GameObject* StoryDirector::*const models[] = { &StoryDirector::characterAModel, &StoryDirector::characterBModel,
        &StoryDirector::characterCModel };
    for (int32_t n = 0; n < 3; ++n)
    {
        Character& character = characters[n];
        const std::string name = "Character " + std::string(1, static_cast<char>('A' + n));
        character.object = MakeWalker(name.c_str(), kCharacterPositions[n]);
        // The walker stays inactive while its components are added and wired, and is activated
        // once the last reference is set.
        character.object->SetActive(false);
        character.model = model("Model", character.object);
        character.nav = Add<NavCharacter>(character.object);
        character.nav->model = character.model;
        character.nav->startPoint = character.object->get_transform();
        character.nav->waypoint1 = MakeObject("Waypoint 1");
        // For A at (20, 0, 20), waypoint 1 lands at (20, 0, 25) and waypoint 2 at (25, 0, 20).
        character.nav->waypoint1->get_transform()->set_position(kCharacterPositions[n] + Vector3 { 0, 0, 5 });
        character.nav->waypoint2 = MakeObject("Waypoint 2");
        character.nav->waypoint2->get_transform()->set_position(kCharacterPositions[n] + Vector3 { 5, 0, 0 });
        NarrationOverlay* overlay = Add<NarrationOverlay>(character.object);
        overlay->box = MakeObject("Box", UiRoot());
        overlay->box->SetActive(false);
        overlay->anchor = MakeObject("Anchor");
        // Box and fade object are one object, so the CanvasGroup added next is the one ShowBox
        // finds through fadeObject.
        overlay->fadeObject = overlay->box;
        Add<VorelEngine::CanvasGroup>(overlay->box)->set_alpha(0.0f);
        overlay->headerLabel = MakeLabel("Header");
        overlay->lineLabel = MakeLabel("Line");
        overlay->panel = MakeObject("Panel");
        overlay->panel->SetActive(false);
        overlay->lineObject = MakeObject("Line object");
        overlay->lineObject->SetActive(false);
        character.overlay = overlay;
        character.object->SetActive(true);
        director->*objects[n] = character.object;
        director->*models[n] = character.model;
    }

    GameObject* StoryDirector::*const others[] = { &StoryDirector::altCharacterA, &StoryDirector::altCharacterB,
        &StoryDirector::altCharacterC, &StoryDirector::altCharacterAModel, &StoryDirector::wandererA,
        &StoryDirector::wandererB, &StoryDirector::wandererC, &StoryDirector::wandererD, &StoryDirector::spawnPoint3,
        &StoryDirector::spawnPoint5, &StoryDirector::spawnPoint6, &StoryDirector::spawnPoint7, &StoryDirector::stageProp3,
        &StoryDirector::stageProp4, &StoryDirector::stageProp5, &StoryDirector::routeProp, &StoryDirector::switchObject };
    int32_t n = 0;
    for (GameObject* StoryDirector::*field : others)
    {
        director->*field = MakeObject(("Scene object " + std::to_string(n++)).c_str());
        (director->*field)->SetActive(false);
    }
    director->animatedProp->SetActive(false);
    // Begin comes after the director's fields are set; ResetStory follows it so that progress,
    // saves and captions left by Begin don't reach the test.
    Begin();
    ResetStory();
}

void StoryCharacterSceneTest::ResetStory()
{
    for (int32_t slot = StoryGlobals::kFirstProgressSlot; slot <= StoryGlobals::kLastProgressSlot; ++slot)
        StoryGlobals::Slot(slot) = 0;
    StoryGlobals::captionPending = false;
    // The journal keeps its entries; moving the mark to its end is what hides them from NewSaves.
    m_SeenJournal = PrefsJournal().size();
    NewClips();
}

void StoryCharacterSceneTest::PlacePlayerFrom(int32_t character, float distance)
{
    PlacePlayer(Position(characters[character].object) + Vector3 { distance, 0, 0 });
}

void StoryCharacterSceneTest::PlacePlayer(Vector3 position)
{
    director->agent->Warp(position);
    player->get_transform()->set_position(position);
}

void StoryCharacterSceneTest::ShowBox(int32_t character)
{
    characters[character].overlay->fadeObject->GetComponent<VorelEngine::CanvasGroup>()->set_alpha(1.0f);
}

void StoryCharacterSceneTest::FinishOverlay(int32_t character)
{
    // At the 60 frames a second that RunSeconds assumes, 1200 frames are 20 s; an overlay already
    // done costs no frame.
    for (int frame = 0; frame < 1200 && !characters[character].overlay->done; ++frame)
        Frame();
    // A failed assertion leaves only this helper, so the calling test goes on unless it checks for
    // the failure itself.
    ASSERT_TRUE(characters[character].overlay->done);
}

std::vector<std::string> StoryCharacterSceneTest::NewSaves()
{
    std::vector<std::string> saves;
    const std::vector<std::string>& journal = PrefsJournal();
    for (size_t n = m_SeenJournal; n < journal.size(); ++n)
    {
        // With position 0, rfind matches only at the start, so this is a prefix test; other
        // entries are skipped, yet the mark below passes them too.
        if (journal[n].rfind("set ", 0) == 0)
            saves.push_back(journal[n]);
    }
    m_SeenJournal = journal.size();
    return saves;
}

std::string StoryCharacterSceneTest::Saved(int32_t slot, int32_t value)
{
    return "set " + Utf8(StoryGlobals::PrefKey(slot)) + " " + std::to_string(value);
}

std::vector<std::string> StoryCharacterSceneTest::Events()
{
    return ScopedAnalyticsClient::Pending();
}

std::string StoryCharacterSceneTest::TakeCaption()
{
    // The flag decides, not the text, so a second call without a new caption gives "".
    if (!StoryGlobals::captionPending)
        return "";
    StoryGlobals::captionPending = false;
    return Utf8(StoryGlobals::pendingCaption);
}

bool StoryCharacterSceneTest::ModelBool(GameObject* model, GameLiteral parameter)
{
    return AnimatorBool(model->GetComponent<AmbientAnimator>()->animator, parameter);
}
}
