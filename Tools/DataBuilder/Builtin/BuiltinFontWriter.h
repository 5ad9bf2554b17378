#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

// The built-in default font "Arial.ttf" of the default resources file: a dynamic font embedding
// the bytes of an installed font file under the family name "Arial", the glyph texture it packs
// into, and its material, which draws that texture with the built-in text shader ("Font.shader"
// of the shader list, written into the same file). All are bound to their local ids of the
// default resources file of the folder, so their references are stored inside that file.
struct BuiltinFontObjects
{
    std::vector<DataFolderObject> objects;  // material, font and texture, to write as default resources
    std::vector<Object*> made;              // to destroy once written
    InstanceID font = 0;                    // the font's; 0 when nothing was made
};

// The font's local id in the default resources file, where other files' references find it.
int64_t BuiltinFontLocalID();

// Empty objects (and nothing made) when the font file is empty or cannot be read.
BuiltinFontObjects MakeBuiltinFont(const DataFolderWriter& writer, const std::string& fontFilePath);
