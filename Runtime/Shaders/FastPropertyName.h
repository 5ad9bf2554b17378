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
// built-in vectors, matrices and textures get built-in ids without a look-up in the table.
// Thread-safe once the engine has started; before that (static construction) Init only records
// the name, and the id is filled when the table is created.
struct FastPropertyName
{
    int32_t index = -1;

    // Interns the name ("<noninit>" and null give -1) and keeps its id.
    void Init(const char* name);
    // The id of the interned name whose ShaderPropertyNameHash is the hash, -1 when none; of
    // several, the name last in byte order.
    void FindByNameHash(uint32_t hash);
    // Never null: "<noninit>" for -1 and for ids never handed out.
    static const char* GetName(int32_t id);

    // Creates the table and interns "" (id 0), then the names recorded before; run at engine
    // start-up. Names recorded beyond the pending capacity are reported and keep -1.
    static void StaticInitialize();
    // Frees the table; ids count from 0 again after the next StaticInitialize.
    static void StaticCleanup();
};

// The id of the name, interned when new: FastPropertyName's Init for callers that keep the id.
int32_t GetPropertyNameID(const char* name);

// The low 28 bits of the text's CRC-32.
uint32_t ShaderPropertyNameHash(const char* name);
