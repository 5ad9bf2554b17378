/*
 * Builds the argument block of a managed call. Each Add function claims the next slot through
 * Append and then sets its entry in the pointer array that the runtime reads. Value kinds are
 * stored in the block and pointed at there, while reference kinds store the given pointer. Because
 * a block can point into itself, copying goes through CopyFrom, which aims those pointers at the
 * new block's own values.
 */
#include "Runtime/Scripting/Marshalling/ScriptingArguments.h"

#include <cstring>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingApi.h"

// Only the pointer array is cleared, in two runs of six. The values and kinds stay unset until a
// slot is claimed, so nothing may read them at or beyond count.
ScriptingArguments::ScriptingArguments()
    : count(0)
{
    // Two halves, each cleared with a few vector stores: the compiler clears the whole array with
    // a string instruction, whose start-up costs more than the rest of a short managed call.
    constexpr size_t kHalf = kMaxArguments / 2;
    std::memset(arguments, 0, kHalf * sizeof(void*));
    std::memset(arguments + kHalf, 0, (kMaxArguments - kHalf) * sizeof(void*));
}

// The default constructor runs first, so pointers beyond the copied count are null in the new
// block.
ScriptingArguments::ScriptingArguments(const ScriptingArguments& other)
    : ScriptingArguments()
{
    CopyFrom(other);
}

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    CopyFrom(other);
    return *this;
}

void ScriptingArguments::CopyFrom(const ScriptingArguments& other)
{
    // Copying onto itself has to stop here, because the cases below zero a value slot before they
    // read the source.
    if (&other == this)
        return;
    // Slots from the new count upward are not touched and keep what this block held before.
    count = other.count;
    for (int32_t index = 0; index < count; ++index)
    {
        const int32_t kind = other.kinds[index];
        kinds[index] = kind;
        switch (kind)
        {
            case kScriptingArgumentBoolean:
                // The slot is zeroed first because only its first byte is written. That byte is
                // normalised: 1 stays 1 and any other value becomes 0.
                values[index] = 0;
                reinterpret_cast<uint8_t&>(values[index]) = reinterpret_cast<const uint8_t&>(other.values[index]) == 1 ? 1 : 0;
                arguments[index] = &values[index];
                break;
            case kScriptingArgumentInt:
            case kScriptingArgumentFloat:
            case kScriptingArgumentEnum:
                values[index] = 0;
                // These kinds fill four bytes of the eight-byte slot; the rest stays zero from the
                // line above.
                std::memcpy(&values[index], &other.values[index], 4);
                arguments[index] = &values[index];
                break;
            case kScriptingArgumentString:
            case kScriptingArgumentObject:
            case kScriptingArgumentStruct:
            case kScriptingArgumentArray:
            case kScriptingArgumentOutObject:
                // The pointer is shared with the source block. For structs and out slots, both
                // blocks then refer to the same caller data, which has to outlive both uses.
                arguments[index] = other.arguments[index];
                break;
            default:
                // The remaining kinds are 64 bits wide, so the whole slot is copied and the
                // pointer aimed at this block's copy.
                values[index] = other.values[index];
                arguments[index] = &values[index];
                break;
        }
    }
}

// On refusal the count is unchanged, so the twelve arguments already taken stay intact; the
// callers write nothing when they get -1.
int32_t ScriptingArguments::Append(int32_t kind)
{
    if (count >= kMaxArguments)
    {
        LogFormatted(kLogModeError, 0, 0, "Too many arguments for a managed call: at most %d are supported", int(kMaxArguments));
        return -1;
    }
    kinds[count] = kind;
    return count++;
}

// The value is copied, so the caller's variable may go out of scope before the call. The size must
// not exceed the eight bytes of a slot; shorter values leave the remaining bytes zero.
void ScriptingArguments::AddValue(int32_t kind, const void* value, uint32_t size)
{
    const int32_t index = Append(kind);
    if (index < 0)
        return;
    values[index] = 0;
    std::memcpy(&values[index], value, size);
    arguments[index] = &values[index];
}

void ScriptingArguments::AddPointer(int32_t kind, void* pointer)
{
    const int32_t index = Append(kind);
    if (index >= 0)
        arguments[index] = pointer;
}

void ScriptingArguments::AddBoolean(bool value)
{
    const uint8_t byte = value ? 1 : 0;
    AddValue(kScriptingArgumentBoolean, &byte, 1);
}

void ScriptingArguments::AddInt(int32_t value) { AddValue(kScriptingArgumentInt, &value, sizeof(value)); }
void ScriptingArguments::AddFloat(float value) { AddValue(kScriptingArgumentFloat, &value, sizeof(value)); }
void ScriptingArguments::AddEnum(int32_t value) { AddValue(kScriptingArgumentEnum, &value, sizeof(value)); }
void ScriptingArguments::AddInt64(int64_t value) { AddValue(kScriptingArgumentInt64, &value, sizeof(value)); }
void ScriptingArguments::AddIntPtr(void* value) { AddValue(kScriptingArgumentIntPtr, &value, sizeof(value)); }
void ScriptingArguments::AddUInt64(uint64_t value) { AddValue(kScriptingArgumentUInt64, &value, sizeof(value)); }

void ScriptingArguments::AddString(const char* utf8)
{
    // No managed string is made for an argument that cannot be taken.
    if (count >= kMaxArguments)
    {
        // With the block full, Append only logs the error here; its -1 needs no handling.
        Append(kScriptingArgumentString);
        return;
    }
    AddPointer(kScriptingArgumentString, CreateScriptingString(utf8));
}

// Stored under the same kind as AddString, but the string already exists and no new one is made.
void ScriptingArguments::AddManagedString(ScriptingStringPtr string) { AddPointer(kScriptingArgumentString, string); }
void ScriptingArguments::AddObject(ScriptingObjectPtr object) { AddPointer(kScriptingArgumentObject, object); }
void ScriptingArguments::AddStruct(void* data) { AddPointer(kScriptingArgumentStruct, data); }
void ScriptingArguments::AddArray(ScriptingArrayPtr array) { AddPointer(kScriptingArgumentArray, array); }
void ScriptingArguments::AddOutObject(ScriptingObjectPtr* slot) { AddPointer(kScriptingArgumentOutObject, slot); }

// Surplus arguments are cut, missing ones are not filled in. With three arguments and a method
// taking two, count becomes 2; with one argument it stays 1. Both answer 2, so the caller can
// compare that with the count to detect a shortfall.
int32_t ScriptingArguments::AdjustCount(ScriptingMethodPtr method)
{
    const int32_t parameterCount = GetScriptingMethodParameterCount(method);
    if (parameterCount < count)
        count = parameterCount;
    return parameterCount;
}

bool ScriptingArguments::CountMatches(ScriptingMethodPtr method) const
{
    return count == GetScriptingMethodParameterCount(method);
}
