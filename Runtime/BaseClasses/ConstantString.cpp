#include "Runtime/BaseClasses/ConstantString.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/TypeTrees/CommonString.h"

namespace
{
// Sits right before the text of every heap copy.
struct HeapTextHeader
{
    std::atomic<int32_t> refCount;
    int32_t label;
};
static_assert(sizeof(HeapTextHeader) == 8, "the text starts right after the two 32-bit words");
static_assert(std::atomic<int32_t>::is_always_lock_free, "counts are changed on any thread without a lock");

const char* EmptyText()
{
    return CommonStringBuffer + kCommonStringEmptyOffset;
}

HeapTextHeader* HeaderOf(const char* text)
{
    return reinterpret_cast<HeapTextHeader*>(const_cast<char*>(text) - sizeof(HeapTextHeader));
}

bool IsHeapText(const char* text)
{
    return text != nullptr && !IsCommonString(text);
}

void AddReference(const char* text)
{
    if (IsHeapText(text))
        HeaderOf(text)->refCount.fetch_add(1, std::memory_order_seq_cst);
}

void RemoveReference(const char* text)
{
    if (!IsHeapText(text))
        return;
    HeapTextHeader* header = HeaderOf(text);
    if (header->refCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    MemLabelId label(header->label);
    header->~HeapTextHeader();
    FreeWithLabel(header, label);
}

// A counted copy of the text with one reference, or null when no memory could be had.
const char* CreateHeapText(const char* text, MemLabelId label)
{
    size_t length = strlen(text);
    void* block = AllocateWithLabel(length + sizeof(HeapTextHeader) + 1, 16, label, kAllocateOptionNone, "", __LINE__);
    if (block == nullptr)
        return nullptr;
    HeapTextHeader* header = new (block) HeapTextHeader{ { 1 }, label.identifier };
    char* copy = reinterpret_cast<char*>(header + 1);
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}
}

ConstantString::ConstantString() : m_Text(EmptyText())
{
}

ConstantString::ConstantString(const ConstantString& other) : m_Text(other.m_Text)
{
    AddReference(m_Text);
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    Assign(other);
    return *this;
}

ConstantString::~ConstantString()
{
    RemoveReference(m_Text);
}

void ConstantString::Set(const char* text, MemLabelId label)
{
    if (text == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ConstantString::Set was given a null text");
        Release();
        return;
    }

    // The new text is made before the old one is dropped: the given text may lie inside it.
    const char* newText = FindInternedString(text);
    if (newText == nullptr)
        newText = CreateHeapText(text, label);
    if (newText == nullptr)
        newText = EmptyText();
    RemoveReference(m_Text);
    m_Text = newText;
}

void ConstantString::Assign(const ConstantString& other)
{
    // Counted up before the old text is dropped, so assigning a handle its own text is harmless.
    const char* newText = other.m_Text;
    AddReference(newText);
    RemoveReference(m_Text);
    m_Text = newText;
}

void ConstantString::Release()
{
    RemoveReference(m_Text);
    m_Text = EmptyText();
}
