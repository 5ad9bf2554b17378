#pragma once
// The item inside an openable object: made from a prefab and parented to the object when it
// opens, then risen, turned and grown by value tweens on the item whose steps come back here; on
// closing it is released and faded or destroyed. Only the step callbacks are addressed to this
// object; the start and done messages go to the item itself.
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/GameScript.h"

struct TweenColliderHelper;

struct TweenTransformHelper : VorelEngine::MonoBehaviour
{
    TweenColliderHelper* colliderHelper;
    VorelEngine::GameObject* itemPrefab;  // none: no item
    VorelEngine::GameObject* item;        // the current item, from spawn to dismissal
    int32_t riseState;                    // 0 none, 1 rising, 2 risen
    int32_t riseEase;
    VorelEngine::Vector3 itemOffset;      // start offset
    VorelEngine::Vector3 riseOffset;      // rise at progress 1
    float riseProgress;
    float riseDelay;                      // seconds
    float riseTime;
    int32_t turnMode;                     // 1 spin through a fader, 2 turn tween, others none
    int32_t turnEase;
    VorelEngine::Vector3 turnAxis;        // in spin mode the degrees per frame
    float turnProgress;                   // turns done
    int32_t turns;
    float turnDelay;
    float secondsPerTurn;
    int32_t growMode;                     // 1 runs the grow tween
    int32_t growState;                    // 0 none, 1 growing, 2 grown
    int32_t growEase;
    VorelEngine::Vector3 growFrom;        // local scale at progress 0 and 1
    VorelEngine::Vector3 growTo;
    float growProgress;
    float growDelay;
    float growTime;
    bool dismissOnClose;
    bool fadeOnDismiss;                   // fade flag given to the item's fader
    float fadeTime;
    float dismissDelay;                   // 0 or less destroys at once

    void ctor();
    void SetUp();
    void SpawnItem();
    void AnimateItem(float riseDelayNow, float turnDelayNow, float growDelayNow);
    // Fades the item after the delay (destroys it at once without one) and forgets it.
    void DismissItem(float delay);
    void SetRiseProgress(float value);
    void SetTurnProgress(float value);
    void SetGrowProgress(float value);
    void EventHandler2();
    void EventHandler4();
    void EventHandler5() { turnProgress = 0.0f; }
    void EventHandler7();
    void EventHandler8();
    void EventHandler10();
    void EventHandler3() { SetRiseProgress(riseProgress); }
    void EventHandler6() { SetTurnProgress(turnProgress); }
    void EventHandler9() { SetGrowProgress(growProgress); }
    void EventHandler11() { DismissItem(dismissDelay); }
    void EventHandler12() { AnimateItem(riseDelay, turnDelay, growDelay); }
    bool EventHandler13() { return riseState == 1 || growState == 1; }
    VorelEngine::GameObject* EventHandler14() { return itemPrefab; }
    VorelEngine::GameObject* EventHandler15() { return item; }
};
