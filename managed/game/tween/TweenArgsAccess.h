#pragma once
// Reading and writing tween tables by literal key, and the exact-type tests the tween code uses.
// Reads follow the table's rules: a missing key reads as null, and unboxing null or a value of
// another type raises the runtime's null-reference or invalid-cast error.
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/game/tween/Tweener.h"

namespace GameTween
{
inline OrvaneString* Lit(GameLiteral entry)
{
    return GameText(entry);
}

inline bool Has(TweenArgs* table, GameLiteral key)
{
    return table->ContainsKey(Lit(key));
}

inline OrvaneObject* Get(TweenArgs* table, GameLiteral key)
{
    return table->get_Item(Lit(key));
}

template<class T>
inline void Put(TweenArgs* table, GameLiteral key, T value)
{
    table->set_Item(Lit(key), OrvaneBoxArgument(value));
}

// True when the value's run-time type is exactly T (a subclass does not count).
template<class T>
inline bool IsExactly(OrvaneObject* value)
{
    return value != nullptr && value->klass == OrvaneClassOf<T>();
}

template<class T>
inline T Read(TweenArgs* table, GameLiteral key)
{
    if constexpr (OrvaneIsReference<T>)
        return OrvaneCast<std::remove_pointer_t<T>>(Get(table, key));
    else
        return OrvaneUnboxValue<T>(Get(table, key));
}

// The value under the key, or the fallback when the key is absent.
template<class T>
inline T ReadOr(TweenArgs* table, GameLiteral key, T fallback)
{
    return Has(table, key) ? Read<T>(table, key) : fallback;
}

inline bool TextIs(OrvaneString* text, GameLiteral word)
{
    return text != nullptr && System::String_Equals(text, Lit(word));
}

inline void LogTweenError(GameLiteral message)
{
    VorelEngine::Debug::LogError(Lit(message));
}

inline void LogTweenWarning(GameLiteral message)
{
    VorelEngine::Debug::LogWarning(Lit(message));
}

// Each present axis key replaces, adds to or multiplies its component.
enum AxisRule
{
    kAxisSet,
    kAxisAdd,
    kAxisMultiply,
};
inline VorelEngine::Vector3 ApplyAxisKeys(TweenArgs* table, VorelEngine::Vector3 value, AxisRule rule, float factor = 1.0f)
{
    float* components[] = { &value.x, &value.y, &value.z };
    const GameLiteral keys[] = { XKey, YKey, ZKey };
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!Has(table, keys[axis]))
            continue;
        const float given = Read<float>(table, keys[axis]);
        float& component = *components[axis];
        if (rule == kAxisSet)
            component = given;
        else if (rule == kAxisAdd)
            component = component + given * factor;
        else
            component = component * given;
    }
    return value;
}
}
