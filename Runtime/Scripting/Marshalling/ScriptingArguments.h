#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// Argument kinds of ScriptingArguments.
enum ScriptingArgumentKind : int32_t
{
    kScriptingArgumentBoolean = 0,
    kScriptingArgumentInt = 1,
    kScriptingArgumentFloat = 2,
    kScriptingArgumentValue64 = 3,
    kScriptingArgumentString = 4,
    kScriptingArgumentObject = 5,
    kScriptingArgumentStruct = 6,
    kScriptingArgumentArray = 7,
    kScriptingArgumentEnum = 8,
    kScriptingArgumentInt64 = 9,
    kScriptingArgumentIntPtr = 10,
    kScriptingArgumentUInt64 = 11,
    kScriptingArgumentOutObject = 12,
};

// Up to twelve typed arguments of one managed call, as the runtime receives them: value kinds
// point into the block itself, reference kinds at the object or the caller's data. Plain stack
// data; building it allocates nothing (only AddString creates a managed string). An append past
// the twelfth is refused with an error.
struct ScriptingArguments
{
    enum { kMaxArguments = 12 };

    uint64_t values[kMaxArguments];
    void* arguments[kMaxArguments];
    int32_t kinds[kMaxArguments];
    int32_t count;

    ScriptingArguments();
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);
    void CopyFrom(const ScriptingArguments& other);

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddManagedString(ScriptingStringPtr string);
    void AddObject(ScriptingObjectPtr object);
    // The data must outlive the call.
    void AddStruct(void* data);
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(void* value);
    void AddUInt64(uint64_t value);
    // The slot receives an object (out parameters).
    void AddOutObject(ScriptingObjectPtr* slot);

    int32_t GetCount() const { return count; }
    void** InArgs() { return arguments; }
    // Drops arguments beyond the method's parameter count; answers that count.
    int32_t AdjustCount(ScriptingMethodPtr method);
    bool CountMatches(ScriptingMethodPtr method) const;

private:
    // Index of the next slot, or -1 (logged) when all are taken.
    int32_t Append(int32_t kind);
    void AddValue(int32_t kind, const void* value, uint32_t size);
    void AddPointer(int32_t kind, void* pointer);
};
