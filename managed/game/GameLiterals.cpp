#include "managed/game/GameLiterals.h"

#include "Platform/ManagedRuntime/OrvaneMetadata.h"

OrvaneString* GameText(GameLiteral entry)
{
    return OrvaneStringLiteral(static_cast<uint32_t>(entry));
}
