#pragma once
// The title scene's script: fades the title canvas in, plays idle actions on the title model,
// shows the resume text when a game is saved, and answers taps on two objects of the 3D scene:
// the start object reads the saved progress back and loads the scene of the saved stage (the
// first scene for a new game), the view object swings the view between two orientations.
#include "managed/game/GameScript.h"

namespace VorelEngine::UI
{
struct Text;
}

struct TitleMenu : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* blinkerObject;     // its BlinkMover is recalled when loading starts
    VorelEngine::GameObject* viewRotatorObject; // carries the SlerpRotatorA the view toggle drives
    VorelEngine::Transform* viewA;
    VorelEngine::Transform* viewB;
    VorelEngine::GameObject* titleModel;        // carries an AmbientAnimator and a MaterialSwapper
    VorelEngine::GameObject* titleCanvas;       // carries the CanvasGroup that fades in
    VorelEngine::GameObject* introObject;       // shown at every idle step
    VorelEngine::UI::Text* statusText;
    VorelEngine::GameObject* globalsObject;     // found by name at set-up
    bool loadStarted;                           // never cleared
    bool viewToggled;
    int32_t savedStage;
    int32_t idleStep;                           // 0 or 1
    bool fadeInCanvas;
    bool resumeShown;
    bool tapBlocked;                            // view taps are ignored while set

    void SetUp();
    void Tick();

    System::Collections::IEnumerator* InitialTapBlock();
    System::Collections::IEnumerator* IntroAndIdleLoop();
    System::Collections::IEnumerator* LoadSavedArea();
    System::Collections::IEnumerator* TapCooldown();

    // The scene a saved stage resumes into: the first scene for a stage without one of its own.
    static GameLiteral SceneOfStage(int32_t stage);
};
