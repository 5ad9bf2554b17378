#pragma once
// Names of enumeration values: System.Enum's GetName, ToString, Parse and IsDefined over the
// constants an enumeration registers, and System.FlagsAttribute.
//
//   ORVANE_CLASS(Game::Mode, "Game", "Mode", "Assembly-CSharp.dll", System::Enum)
//   {
//       ORVANE_ENUM_VALUE(Idle);
//       ORVANE_ENUM_VALUE(Busy);
//   }
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace System
{
struct Type;

struct FlagsAttribute : Attribute {};

// The constant's name, null when no constant has the value.
OrvaneString* Enum_GetName(OrvaneClass* enumClass, int64_t value);
// "G" (the name, "A, B" for flags, else the number), "D", "X" or "F"; null format is "G".
OrvaneString* Enum_FormatBoxed(OrvaneObject* boxed, OrvaneString* format);
// A name, a comma-separated list of names, or a number; ArgumentException when nothing matches.
OrvaneObject* Enum_Parse(Type* enumType, OrvaneString* text, bool ignoreCase);
bool Enum_IsDefined(Type* enumType, OrvaneObject* value);
// The value of a boxed enumeration or integer, widened.
int64_t Enum_ToInt64(OrvaneObject* boxed);
}

constexpr uint32_t kOrvaneFieldLiteral = 0x40;

#define ORVANE_ENUM_VALUE(Name)                                                                     \
    do                                                                                              \
    {                                                                                               \
        static const ORVANE_SELF kValue = ORVANE_SELF::Name;                                        \
        builder.StaticField(#Name, const_cast<ORVANE_SELF*>(&kValue), OrvaneTypeOf<ORVANE_SELF>(),  \
            kOrvaneFieldPublic | kOrvaneFieldLiteral);                                              \
    } while (false)
