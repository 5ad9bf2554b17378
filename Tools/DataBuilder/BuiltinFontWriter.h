#pragma once

#include <string>
#include <vector>

#include "Tools/DataBuilder/DataFolderWriter.h"

// The built-in default font "Arial.ttf" of the default resources file: a dynamic font embedding
// the bytes of an installed font file under the family name "Arial", and the glyph texture it
// packs into. Both are bound to their local ids of the default resources file of the folder, so
// the font's texture reference is stored as a reference inside that file.
struct BuiltinFontObjects
{
    std::vector<DataFolderObject> objects;  // font and texture, to write as default resources
    std::vector<Object*> made;              // to destroy once written
};

// Empty objects (and nothing made) when the font file is empty or cannot be read.
BuiltinFontObjects MakeBuiltinFont(const DataFolderWriter& writer, const std::string& fontFilePath);
