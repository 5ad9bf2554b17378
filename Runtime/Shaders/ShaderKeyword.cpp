/*
 * Turns keyword names into small stable indices through one process-wide table guarded by a
 * read-write lock. Create looks a name up under the read lock and goes on to AddKeyword, which
 * takes the write lock, only when the name is unknown. An index is a position in the names array,
 * and entries are not removed singly, so an index keeps its meaning until StaticCleanup. Before
 * StaticInitialize and after StaticCleanup there is no table, and lookups give
 * kInvalidShaderKeyword, an empty string or a count of 0.
 */
#include "Runtime/Shaders/ShaderKeyword.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/LogOnce.h"

namespace
{
// Position is the index: StaticInitialize adds these in order, so the list must match
// BuiltinShaderKeyword entry for entry. "FOG_LINEAR" is the 18th string and gets 17, the value of
// kShaderKeywordFogLinear. A duplicate would shift all later ones.
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE",
    "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED",
    "DYNAMICLIGHTMAP_ON", "LIGHTMAP_SHADOW_MIXING", "SHADOWS_SHADOWMASK", "LIGHTPROBE_SH", "FOG_LINEAR", "FOG_EXP",
    "FOG_EXP2", "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "VOREL_HDR_ON", "LOD_FADE_CROSSFADE", "INSTANCING_ON",
    "PROCEDURAL_INSTANCING_ON", "VOREL_SINGLE_PASS_STEREO", "ETC1_EXTERNAL_ALPHA", "STEREO_INSTANCING_ON",
    "STEREO_MULTIVIEW_ON", "STEREO_CUBEMAP_RENDER_ON", "EDITOR_VISUALIZATION",
};

// Keyword texts by index and indices by text; both hold the same owned copies.
struct KeywordTable
{
    KeywordTable() : indices(kMemShader), names(kMemShader) {}
    ~KeywordTable()
    {
        for (char* name : names)
            FreeWithLabel(name, kMemShader);
    }

    // The keys are the same pointers that names holds, so the text is freed once, through names.
    OpenHashMap<const char*, int32_t> indices;
    dynamic_array<char*> names;
};

ReadWriteSpinLock s_Lock;
KeywordTable* s_Table = nullptr;

bool NameLess(const char* left, const char* right)
{
    return strcmp(left, right) < 0;
}

// Reported once per name; called with the write lock held, which also keeps the log-once
// history to one thread.
void ReportOverflow(const KeywordTable& table, const char* name)
{
    // Sorts a copy of the pointers, because reordering names itself would change what the indices
    // mean.
    dynamic_array<const char*> sorted(kMemTempAlloc);
    sorted.reserve(table.names.size());
    for (const char* keyword : table.names)
        sorted.push_back(keyword);
    std::sort(sorted.begin(), sorted.end(), NameLess);
    core::string message(kMemTempAlloc);
    message = FormatString("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\n"
                           "You will have to delete some shaders or make them use less keywords.\nKeywords used in project now:",
        static_cast<int>(kMaxShaderKeywords), name);
    for (const char* keyword : sorted)
    {
        message += " ";
        message += keyword;
    }
    LogOnce(message.c_str(), kLogModeError, 0);
}

int32_t AddKeyword(const char* name)
{
    const size_t size = strlen(name) + 1;
    // The copy is made before the lock is taken, which keeps the allocation out of the locked
    // section. The table owns it only if it is added.
    char* copy = static_cast<char*>(AllocateWithLabel(size, 16, kMemShader, 0, __FILE__, __LINE__));
    memcpy(copy, name, size);
    int32_t index = kInvalidShaderKeyword;
    bool added = false;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        if (s_Table != nullptr)
        {
            // Looks again under the write lock: another thread may have added the same name after
            // Create released its read lock.
            index = s_Table->indices.Get(copy, kInvalidShaderKeyword);
            if (index == kInvalidShaderKeyword)
            {
                if (s_Table->names.size() >= static_cast<size_t>(kMaxShaderKeywords))
                    ReportOverflow(*s_Table, name);
                else
                {
                    // The new index is the size before the push, so with only the 33 built-in
                    // keywords present the next name gets 33, and the last one that fits gets 255.
                    index = static_cast<int32_t>(s_Table->names.size());
                    s_Table->names.push_back(copy);
                    s_Table->indices.insert(copy, index);
                    added = true;
                }
            }
        }
    }
    // The name was already there, the table was full or there was no table, so nothing else refers
    // to the copy.
    if (!added)
        FreeWithLabel(copy, kMemShader);
    return index;
}

void InitializeTable(void*)
{
    ShaderKeyword::StaticInitialize();
}

void CleanupTable(void*)
{
    ShaderKeyword::StaticCleanup();
}

StaticInitRegistration s_TableRegistration(InitializeTable, CleanupTable, -5);
}

int32_t ShaderKeyword::Create(const char* name)
{
    if (name == nullptr)
        return kInvalidShaderKeyword;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_Lock);
        if (s_Table == nullptr)
            return kInvalidShaderKeyword;
        const int32_t known = s_Table->indices.Get(name, kInvalidShaderKeyword);
        if (known != kInvalidShaderKeyword)
            return known;
    }
    return AddKeyword(name);
}

const char* ShaderKeyword::GetName(int32_t index)
{
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    if (s_Table == nullptr || index < 0 || static_cast<size_t>(index) >= s_Table->names.size())
        return "";
    // The pointer outlives the lock: growth of names moves only the pointers, not the texts, which
    // last until StaticCleanup.
    return s_Table->names[static_cast<size_t>(index)];
}

int32_t ShaderKeyword::GetCount()
{
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    return s_Table != nullptr ? static_cast<int32_t>(s_Table->names.size()) : 0;
}

void ShaderKeyword::StaticInitialize()
{
    if (s_Table != nullptr)
        return;
    KeywordTable* table = NewObjectWithLabel<KeywordTable>(kMemShader);
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        s_Table = table;
    }
    // AddKeyword takes the write lock itself for each name, so the lock above is released first.
    for (const char* keyword : kBuiltinKeywords)
        AddKeyword(keyword);
}

void ShaderKeyword::StaticCleanup()
{
    KeywordTable* table = nullptr;
    {
        // Detaches the table under the lock, so later callers find null, and destroys it after the
        // lock is released.
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        table = s_Table;
        s_Table = nullptr;
    }
    DeleteObjectWithLabel(table, kMemShader);
}
