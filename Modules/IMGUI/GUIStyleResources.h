#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Material;
class Texture2D;
namespace TextRendering { class Font; }

// What GUI styles draw with, made on first use and forgotten by the static clean-up. Main thread
// only.

// "VorelGUIClip": 16 x 16 alpha, opaque inside a transparent one-pixel border, point filtered and
// clamped; also the global shader texture "_GUIClipTexture" once made.
Texture2D* GetGUIClipTexture();
// Null while the shader cannot be found.
Material* GetGUITextureMaterial();
Material* GetGUITextMaterial();

// The font styles without a font of their own use; 0 clears it.
void SetGUIDefaultFont(InstanceID font);
TextRendering::Font* GetGUIDefaultFont();
// The built-in "Arial.ttf"; null when it cannot be loaded.
TextRendering::Font* GetGUIBuiltinFont();

// The managed object of the built-in skin "GameSkin/GameSkin.guiskin"; null (logged) when it
// cannot be loaded.
ScriptingObjectPtr GetGUIDefaultSkin();

// Forgets every cached resource, as at start-up.
void ForgetGUIStyleResources();
