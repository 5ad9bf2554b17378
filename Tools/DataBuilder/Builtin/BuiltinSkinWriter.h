#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

// The built-in GUI skin "GameSkin/GameSkin.guiskin" of the default resources file: a script asset
// bound to the "GUISkin" script, whose managed fields hold the font, the controls' styles and the
// text-editing settings, with the skin's background textures and the script itself. All are bound
// to their local ids of the default resources file of the folder.
struct BuiltinSkinObjects
{
    std::vector<DataFolderObject> objects;  // textures, the skin and its script, to write as default resources
    std::vector<Object*> made;              // to destroy once written
};

// The managed skin needs the immediate-mode GUI's classes: without them (no scripting manager
// with its assemblies loaded) nothing is made and error says why. font (0 for none) is the
// skin's font.
BuiltinSkinObjects MakeBuiltinSkin(const DataFolderWriter& writer, InstanceID font, std::string& error);

// The skin's script as the other files of the Data folder refer to it. A script component is
// bound to its script only when the script is loaded first, so the global preload list names it.
InstanceID BuiltinSkinScriptReference();
