/*
 * Interns tag texts in a list created on first use, under a spin lock. A text's id is its position
 * plus one, which leaves 0 for the empty tag.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <cstring>
#include <strings.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/SpinLock.h"

namespace
{
// Tag texts by id minus one, as first spelt; few enough to search in a row.
struct TagTable
{
    TagTable() : texts(kMemShader) {}
    ~TagTable()
    {
        for (char* text : texts)
            FreeWithLabel(text, kMemShader);
    }

    dynamic_array<char*> texts;
};

SpinLock s_Lock;
TagTable* s_Table = nullptr;

void DestroyTable(void*)
{
    SpinLock::ScopedLock lock(s_Lock);
    DeleteObjectWithLabel(s_Table, kMemShader);
    // Cleared so that a later Intern starts a new table.
    s_Table = nullptr;
}

StaticInitRegistration s_TableCleanup(nullptr, DestroyTable, 0);
}

ShaderTagID ShaderTagID::Intern(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return ShaderTagID {};
    SpinLock::ScopedLock lock(s_Lock);
    if (s_Table == nullptr)
        s_Table = NewObjectWithLabel<TagTable>(kMemShader);
    for (size_t i = 0; i < s_Table->texts.size(); ++i)
    {
        // Case is ignored, so the first spelling stays the stored one.
        if (strcasecmp(s_Table->texts[i], text) == 0)
            return ShaderTagID { static_cast<int32_t>(i + 1) };
    }
    const size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(size, 1, kMemShader, 0, __FILE__, __LINE__));
    memcpy(copy, text, size);
    s_Table->texts.push_back(copy);
    return ShaderTagID { static_cast<int32_t>(s_Table->texts.size()) };
}

const char* ShaderTagID::GetName(ShaderTagID tag)
{
    if (tag.id == 0)
        return "";
    SpinLock::ScopedLock lock(s_Lock);
    // Ids are one-based, so an id equal to the size is the last valid one: with three texts, id 3
    // reads texts[2].
    if (s_Table == nullptr || tag.id < 0 || static_cast<size_t>(tag.id) > s_Table->texts.size())
        return "<unknown tag>";
    // Points at the table's own copy, which stays in place as the list grows and lives until
    // DestroyTable.
    return s_Table->texts[static_cast<size_t>(tag.id - 1)];
}
