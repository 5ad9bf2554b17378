/*
 * Looks up the model's animator as the object awakes and, when asked, starts an endless routine
 * that raises an action flag after random pauses. ModelAnimator hands that animator to other code,
 * so it gives a result only once the set-up has run.
 */
#include "managed/game/story-world/movers/AmbientAnimator.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/math/Random.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
OrvaneCoroutine RandomActions(AmbientAnimator* self)
{
    for (;;)
    {
        // The upper bound is exclusive for whole numbers: the pause is 2, 3, 4, 5 or 6 s, drawn
        // anew each round.
        co_yield Game::Seconds(static_cast<float>(Random::Range(2, 7)));
        Need(self->animator)->SetBool(GameText(AnimParamActionD), true);
    }
}
}

void AmbientAnimator::SetUp()
{
    animator = GetComponentInChildren<Animator>();
    if (setGestureOnStart)
        Need(animator)->SetFloat(GameText(AnimParamGestureD), 1.0f);
    if (randomActions)
        StartCoroutine(Routine1());
}

System::Collections::IEnumerator* AmbientAnimator::Routine1()
{
    return RandomActions(this);
}

Animator* ModelAnimator(GameObject* model)
{
    // The outer Need also covers a holder whose set-up found no animator.
    return Need(Need(Need(model)->GetComponent<AmbientAnimator>())->animator);
}

ORVANE_CLASS(AmbientAnimator, "", "AmbientAnimator", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(animator, kOrvaneFieldPublic);
    ORVANE_FIELD(setGestureOnStart, kOrvaneFieldPublic);
    ORVANE_FIELD(randomActions, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &AmbientAnimator::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler1", &AmbientAnimator::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &AmbientAnimator::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
