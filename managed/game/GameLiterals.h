#pragma once
// The game's literal texts (keys, words, routine names, messages) by their entry in the literal
// table of Content/GameLiterals.txt. The texts live in the metadata file's string literals, where
// the data builder writes them in table order; code names entries, never texts.
#include "managed/game/GameLiteralIds.h"

struct OrvaneString;

// The interned text of the entry; null (logged by the runtime) when the metadata lacks it.
OrvaneString* GameText(GameLiteral entry);
