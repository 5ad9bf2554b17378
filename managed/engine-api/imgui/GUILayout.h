#pragma once
// Automatic-layout immediate-mode GUI calls; layout options are not used yet.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct GUILayoutOption : OrvaneObject {};

struct GUILayout : OrvaneObject
{
    static void Label(OrvaneString* text, OrvaneArrayOf<GUILayoutOption*>* options);
    // True in the GUI pass in which the button is clicked.
    static bool Button(OrvaneString* text, OrvaneArrayOf<GUILayoutOption*>* options);
    static void BeginHorizontal(OrvaneArrayOf<GUILayoutOption*>* options);
    // Logs an error when no group is open.
    static void EndHorizontal();
};
}
