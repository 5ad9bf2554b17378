#pragma once

#include <cstdint>

// Built-in names carry their kind in the two top bits of the id and their table index below.
enum : uint32_t
{
    kBuiltinPropertyKindMask = 0xC0000000u,
    kBuiltinPropertyVector = 0x40000000u,
    kBuiltinPropertyMatrix = 0x80000000u,
    kBuiltinPropertyTexture = 0xC0000000u,
    kBuiltinPropertyIndexMask = 0x3FFFFFFFu,
};

// True for ids of the device's built-in values; -1 (the null name) is none of them.
inline bool IsBuiltinPropertyName(int32_t id)
{
    return id != -1 && (static_cast<uint32_t>(id) & kBuiltinPropertyKindMask) != 0;
}

// A shader property name interned to a 32-bit id: -1 is the null name ("<noninit>"), 0 the
// empty name, other names count up in the order they are first interned. Names of the device's
// built-in vectors, matrices and textures get built-in ids instead. Thread-safe.
struct FastPropertyName
{
    int32_t index = -1;

    // Interns the name (null gives -1) and keeps its id.
    void Init(const char* name);
    // "<noninit>" for -1 and for ids never handed out.
    static const char* GetName(int32_t id);
};
