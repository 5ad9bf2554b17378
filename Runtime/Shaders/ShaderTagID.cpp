/*
 * Interns shader tag texts to small integer ids, ignoring ASCII case. One table maps text to id by
 * hash and id to text by array position, and a read-write lock guards it. Intern first looks the
 * text up under the read lock and goes to AddTag, which takes the write lock, only on a miss. The
 * start-up callback creates the table and interns the built-in names in a fixed order, which is
 * what fixes their ids. Without a table, Intern returns the empty tag.
 */
#include "Runtime/Shaders/ShaderTagID.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

namespace ShaderTag
{
ShaderTagID LIGHTMODE;
ShaderTagID SHADOWCASTER;
ShaderTagID SHADOWCOLLECTOR;
ShaderTagID Vertex;
ShaderTagID VertexLM;
ShaderTagID VertexLMRGBM;
ShaderTagID True;
ShaderTagID QUEUE;
ShaderTagID REQUIREOPTIONS;
ShaderTagID FORCENOSHADOWCASTING;
ShaderTagID IGNOREPROJECTOR;
ShaderTagID SHADOWSUPPORT;
ShaderTagID PASSFLAGS;
ShaderTagID RenderType;
ShaderTagID DisableBatching;
ShaderTagID LodFading;
ShaderTagID RenderPipeline;
}

namespace
{
inline unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

struct CaseInsensitiveHasher
{
    // FNV-1a over the lowered bytes. Lowering first is required: "VERTEX" and "Vertex" are equal
    // under Equal, so they must also hash alike.
    uint32_t operator()(const char* key) const
    {
        uint32_t hash = 2166136261u;
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c != 0; ++c)
            hash = (hash ^ LowerAscii(*c)) * 16777619u;
        return hash;
    }
    bool Equal(const char* a, const char* b) const
    {
        const unsigned char* left = reinterpret_cast<const unsigned char*>(a);
        const unsigned char* right = reinterpret_cast<const unsigned char*>(b);
        // A shorter text differs at its terminator, which ends the loop, so neither side is read
        // past its end.
        for (; LowerAscii(*left) == LowerAscii(*right); ++left, ++right)
        {
            if (*left == 0)
                return true;
        }
        return false;
    }
};

// Tag texts by id (their owned copies, id 0 the empty text) and ids by text.
struct TagTable
{
    TagTable() : ids(kMemShader), names(kMemShader) {}
    ~TagTable()
    {
        for (char* name : names)
            FreeWithLabel(name, kMemShader);
    }

    // The keys are the pointers held in names, not further copies, so the destructor frees each
    // text once, through names.
    OpenHashMap<const char*, int32_t, CaseInsensitiveHasher> ids;
    dynamic_array<char*> names;
};

ReadWriteSpinLock s_Lock;
TagTable* s_Table = nullptr;
// Indexed by light mode and read without the lock.
ShaderTagID s_LightModeTags[kShaderLightModeCount];

// The order must match ShaderLightMode, since the mode is the index: entry 8 is "SHADOWCASTER".
const char* const kLightModeNames[kShaderLightModeCount] = {
    "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD", "PREPASSBASE", "PREPASSFINAL",
    "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META", "MOTIONVECTORS", "NEVEREXECUTED", "SRPDEFAULTUNLIT",
};

// Copies the text before taking the lock, to keep the allocation out of the locked part. The copy
// is freed again if it was not stored.
int32_t AddTag(const char* text)
{
    const size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(size, 16, kMemShader, 0, __FILE__, __LINE__));
    memcpy(copy, text, size);
    int32_t id = 0;
    bool added = false;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        if (s_Table != nullptr)
        {
            // Looks again under the write lock, because another thread may have added the same
            // text after Intern released its read lock.
            id = s_Table->ids.Get(copy, -1);
            if (id < 0)
            {
                id = static_cast<int32_t>(s_Table->names.size());
                s_Table->names.push_back(copy);
                s_Table->ids.insert(copy, id);
                added = true;
            }
        }
    }
    if (!added)
        FreeWithLabel(copy, kMemShader);
    return id;
}

void InitializeTags(void*)
{
    ShaderTagID::InitializeBuiltinTags();
}

void CleanupTags(void*)
{
    ShaderTagID::Cleanup();
}

StaticInitRegistration s_TagRegistration(InitializeTags, CleanupTags, -5);
}

ShaderTagID ShaderTagID::Intern(const char* text)
{
    ShaderTagID tag;
    if (text == nullptr || text[0] == 0)
        return tag;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_Lock);
        if (s_Table == nullptr)
            return tag;
        tag.id = s_Table->ids.Get(text, -1);
    }
    // Reached after the read lock is released; AddTag takes the write lock on the same lock and
    // would otherwise wait for this thread.
    if (tag.id < 0)
        tag.id = AddTag(text);
    return tag;
}

core::string ShaderTagID::GetName(ShaderTagID tag)
{
    if (tag.id == 0)
        return core::string();
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    if (s_Table == nullptr || tag.id < 0 || static_cast<size_t>(tag.id) >= s_Table->names.size())
        return core::string("<unknown tag>");
    // Returns its own string made under the lock, so the result does not depend on the table's
    // lifetime.
    return core::string(s_Table->names[static_cast<size_t>(tag.id)]);
}

void ShaderTagID::InitializeBuiltinTags()
{
    if (s_Table != nullptr)
        return;
    TagTable* table = NewObjectWithLabel<TagTable>(kMemShader);
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        // The table has to be in place before the first AddTag, which stores nothing without it.
        s_Table = table;
    }
    // Id 0 answers as the empty tag; its stored text only keeps the ids of the others fixed.
    AddTag("<invalid>");
    ShaderTagID* const builtins[] = {
        &ShaderTag::LIGHTMODE, &ShaderTag::SHADOWCASTER, &ShaderTag::SHADOWCOLLECTOR, &ShaderTag::Vertex, &ShaderTag::VertexLM,
        &ShaderTag::VertexLMRGBM, &ShaderTag::True, &ShaderTag::QUEUE, &ShaderTag::REQUIREOPTIONS, &ShaderTag::FORCENOSHADOWCASTING,
        &ShaderTag::IGNOREPROJECTOR, &ShaderTag::SHADOWSUPPORT, &ShaderTag::PASSFLAGS, &ShaderTag::RenderType,
        &ShaderTag::DisableBatching, &ShaderTag::LodFading, &ShaderTag::RenderPipeline,
    };
    // Runs parallel to builtins, and position i gets id i + 1. A name inserted in the middle would
    // shift every id after it.
    const char* const builtinNames[] = {
        "LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex", "VertexLM", "VertexLMRGBM", "true", "QUEUE", "REQUIREOPTIONS",
        "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT", "PASSFLAGS", "RenderType", "DisableBatching", "LodFading",
        "RenderPipeline",
    };
    static_assert(sizeof(builtins) / sizeof(builtins[0]) == sizeof(builtinNames) / sizeof(builtinNames[0]));
    for (size_t i = 0; i < sizeof(builtins) / sizeof(builtins[0]); ++i)
        *builtins[i] = Intern(builtinNames[i]);
    // Five of the fifteen names, such as "VERTEX", match built-in tags and reuse their ids. The
    // other ten get 18 to 27.
    for (int32_t mode = 0; mode < kShaderLightModeCount; ++mode)
        s_LightModeTags[mode] = Intern(kLightModeNames[mode]);
}

// Detaches the table under the lock and deletes it afterwards, so later callers find no table
// rather than one being freed.
void ShaderTagID::Cleanup()
{
    TagTable* table = nullptr;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        table = s_Table;
        s_Table = nullptr;
    }
    DeleteObjectWithLabel(table, kMemShader);
}

ShaderTagID GetShaderLightModeTag(int32_t mode)
{
    if (mode < 0 || mode >= kShaderLightModeCount)
        return ShaderTagID();
    return s_LightModeTags[mode];
}
