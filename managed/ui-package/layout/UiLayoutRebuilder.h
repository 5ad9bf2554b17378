#pragma once
// Turns the news that a rectangle's layout changed into one queued layout pass for its layout
// root: the highest ancestor reached through parents that each carry a live layout group driver.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct RectTransform;
}

namespace VorelEngine::UI
{
struct UiLayoutRebuilder : OrvaneObject
{
    // Nothing for a null or destroyed rectangle.
    static void MarkForRebuild(RectTransform* rect);
};
}
