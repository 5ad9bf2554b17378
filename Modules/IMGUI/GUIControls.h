#pragma once

#include "Runtime/Math/Geometry/Rect.h"

class GUIState;
struct GUIContent;
struct GUIStyle;

// The hint of every button's control id.
enum { kGUIButtonHint = 2001146706 };

// The two native controls. A label only draws; a button returns true once when clicked by the
// mouse (pressed and released inside) or by space while it holds keyboard focus.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
