#pragma once
// Sample scripts of the tween library: two starters that each start one tween on their own
// object when set up, and a GUI panel with a button that opens a web address.
#include "managed/engine-api/EngineObjects.h"

namespace GameTween
{
struct TweenSampleStarterA : VorelEngine::MonoBehaviour
{
    void SetUp();
};

struct TweenSampleStarterB : VorelEngine::MonoBehaviour
{
    void SetUp();
};

struct SampleGuiPanel : VorelEngine::MonoBehaviour
{
    void DrawGui();
};
}
