#include "managed/game/GameLiterals.h"

#include <cstring>

#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"

OrvaneString* GameText(GameLiteral entry)
{
    // Like generated code, which fetches a literal once per method, each entry's string is kept and
    // fetched again only after the runtime replaced its literals (the runtime keeps the strings
    // alive until then). Main thread only, as the game's scripts are.
    static OrvaneString* s_Texts[kGameLiteralCount];
    static uint32_t s_Generation = 0;
    static bool s_Valid = false;
    const uint32_t generation = OrvaneMetadataGeneration();
    if (!s_Valid || generation != s_Generation)
    {
        std::memset(s_Texts, 0, sizeof(s_Texts));
        s_Generation = generation;
        s_Valid = true;
    }
    if (entry >= kGameLiteralCount)
        return OrvaneStringLiteral(static_cast<uint32_t>(entry));
    OrvaneString*& text = s_Texts[entry];
    if (text == nullptr)
        text = OrvaneStringLiteral(static_cast<uint32_t>(entry));
    return text;
}
