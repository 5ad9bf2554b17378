/*
 * Three small scripts that show the tween library in use. Each starter builds an argument table
 * when the engine wakes it and hands it to the tweener for its own object; from there the tween
 * runs without the starter. The panel keeps no state and lays out its controls afresh in each GUI
 * call. The registrations at the end tie the methods to the engine's message names.
 */
#include "managed/game/tween/TweenSamples.h"

#include "managed/engine-api/imgui/GUILayout.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/game/tween/TweenArgsAccess.h"

using namespace VorelEngine;

namespace GameTween
{
namespace
{
constexpr const char* kSampleImage = "Assembly-CSharp-firstpass.dll";
}

void TweenSampleStarterA::SetUp()
{
    // Mixed number types are fine here: the table form turns the integer 2 and the double 0.1 into
    // floats.
    TweenArgs* table = BuildTweenArgs(Lit(XKey), int32_t { 2 }, Lit(EasingKeyAlias), Lit(SampleEasingNameA), Lit(SampleOptionKey),
        Lit(SampleOptionValue), Lit(DelayKey), 0.1);
    Tweener::MoveBy(get_gameObject(), table);
}

void TweenSampleStarterB::SetUp()
{
    // Rotation amounts are fractions of a full turn, so 0.25 swings the object by 90 degrees.
    TweenArgs* table = BuildTweenArgs(Lit(XKey), 0.25, Lit(EasingKeyAlias), Lit(SampleEasingNameB), Lit(SampleOptionKey),
        Lit(SampleOptionValue), Lit(DelayKey), 0.4);
    Tweener::RotateBy(get_gameObject(), table);
}

void SampleGuiPanel::DrawGui()
{
    OrvaneArrayOf<GUILayoutOption*>* none = OrvaneNewArrayOf<GUILayoutOption*>(0);
    GUILayout::Label(Lit(SamplePanelTitleText), none);
    // Must be paired with EndHorizontal on every path, or the controls that follow would join this
    // row.
    GUILayout::BeginHorizontal(none);
    GUILayout::Label(Lit(SamplePanelNoteText), none);
    // True in the call that completes a click. The caption is also the address opened, so the two
    // cannot differ.
    if (GUILayout::Button(Lit(SampleWebAddress), none))
        Application::OpenURL(Lit(SampleWebAddress));
    GUILayout::EndHorizontal();
}
}

ORVANE_CLASS(GameTween::TweenSampleStarterA, "", "TweenSampleStarterA", GameTween::kSampleImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Awake", &GameTween::TweenSampleStarterA::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(GameTween::TweenSampleStarterB, "", "TweenSampleStarterB", GameTween::kSampleImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Awake", &GameTween::TweenSampleStarterB::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(GameTween::SampleGuiPanel, "", "SampleGuiPanel", GameTween::kSampleImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnGUI", &GameTween::SampleGuiPanel::DrawGui, kOrvaneInstance, kOrvaneNotVirtual);
}
