#include "managed/game/testing/StorySceneTest.h"

#include "Runtime/UI/Canvas.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/ui-package/text/Text.h"

namespace GameTesting
{
void StorySceneTest::SetUp()
{
    GameSceneTest::SetUp();
    OrvaneEnsureClassInitialized(OrvaneClassOf<StoryGlobals>());
    StoryGlobals::StaticInit();
}

void StorySceneTest::TearDown()
{
    DestroyObjects();
    m_UiRoot = nullptr;
    m_Audio.reset();
    StoryGlobals::StaticInit();
    GameSceneTest::TearDown();
}

GameAudioKit& StorySceneTest::Audio()
{
    if (m_Audio == nullptr)
        m_Audio = std::make_unique<GameAudioKit>();
    return *m_Audio;
}

StoryGlobals* StorySceneTest::MakeGlobals()
{
    VorelEngine::GameObject* object = MakeObject(Lit(ObjectGlobals).c_str());
    Add<VorelEngine::AudioSource>(object);
    // Fields are assigned before the set-up runs, as the scene data does.
    object->SetActive(false);
    StoryGlobals* globals = Add<StoryGlobals>(object);
#define STORY_TEST_CLIP(n) globals->clip##n = Audio().MakeClip();
    STORY_CLIP_NUMBERS(STORY_TEST_CLIP)
#undef STORY_TEST_CLIP
    m_Mixer = Audio().MakeMixer({ Lit(TextMixerParamA), Lit(TextMixerParamB) }, 5);
    globals->mixer = m_Mixer.mixer;
    globals->snapshotA = m_Mixer.snapshots[1];
    globals->snapshotB = m_Mixer.snapshots[2];
    globals->snapshotC = m_Mixer.snapshots[3];
    globals->snapshotD = m_Mixer.snapshots[4];
    object->SetActive(true);
    return globals;
}
}

namespace GameTesting
{
VorelEngine::GameObject* StorySceneTest::UiRoot()
{
    if (m_UiRoot == nullptr)
    {
        m_UiRoot = MakeObject("Canvas");
        Add<VorelEngine::RectTransform>(m_UiRoot);
        auto* canvas = Add<VorelEngine::Canvas>(m_UiRoot);
        static_cast<UI::Canvas*>(canvas->m_CachedPtr)->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    }
    return m_UiRoot;
}

VorelEngine::UI::Text* StorySceneTest::MakeLabel(const char* name, VorelEngine::GameObject* parent)
{
    VorelEngine::GameObject* object = MakeObject(name, parent != nullptr ? parent : UiRoot());
    Add<VorelEngine::RectTransform>(object);
    Add<VorelEngine::CanvasRenderer>(object);
    return Add<VorelEngine::UI::Text>(object);
}

std::string StorySceneTest::Shown(VorelEngine::UI::Text* label)
{
    return Utf8(label->get_text());
}
}
