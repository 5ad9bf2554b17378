/*
 * Implements a string with three storage states told apart by two fields: a null m_data means
 * inline text, a non-null one with a capacity means an owned heap block, and a non-null one with
 * capacity 0 means borrowed text that is neither written nor freed. Operations that write first
 * turn borrowed text into owned or inline text. AllocateStorage replaces the storage and discards
 * the text, while Grow carries the text over. When memory cannot be had, the old text stays in
 * place.
 */
#include "Runtime/Containers/CoreString.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"

namespace core
{
namespace
{
const uint64_t kHeapAlignment = 16;

// A block of n characters and the NUL. A length so large that the NUL does not fit is passed
// on unchanged, so that the allocator refuses it with its overflow report.
uint64_t BlockBytes(size_t length)
{
    return length < ~uint64_t(0) ? length + 1 : length;
}

char* AllocateBlock(size_t length, MemLabelId label)
{
    return static_cast<char*>(AllocateWithLabel(BlockBytes(length), kHeapAlignment, label, 0, "", __LINE__));
}

// Compares addresses as integers because ordering pointers into unrelated blocks is unspecified in
// C++. The end is excluded, so an empty text contains nothing.
bool LiesWithin(const char* pointer, const char* text, size_t length)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    uintptr_t start = reinterpret_cast<uintptr_t>(text);
    return address >= start && address < start + length;
}

size_t MinSize(size_t left, size_t right)
{
    return left < right ? left : right;
}
}

StringStorageDefault<char>::StringStorageDefault(MemLabelId label)
    : m_data(nullptr)
    , m_capacity(0)
    , m_size(0)
    , m_label(label)
{
}

StringStorageDefault<char>::~StringStorageDefault()
{
    if (m_data != nullptr && m_capacity != 0)
        FreeWithLabel(m_data, m_label);
}

StringStorageDefault<char>::size_type StringStorageDefault<char>::capacity() const
{
    if (m_data == nullptr)
        return kInlineCapacity;
    // Borrowed text reports its own length, so anything longer counts as not fitting.
    return m_capacity != 0 ? m_capacity : m_size;
}

void StringStorageDefault<char>::MakeEmptyInline()
{
    m_data = nullptr;
    m_capacity = 0;  // also clears the first inline bytes, so the inline text is "" with its NUL
    m_size = 0;
}

void StringStorageDefault<char>::Deallocate()
{
    if (m_data != nullptr && m_capacity != 0)
        FreeWithLabel(m_data, m_label);
    MakeEmptyInline();
}

bool StringStorageDefault<char>::AllocateStorage(size_type n)
{
    char* block = nullptr;
    if (n > kInlineCapacity)
    {
        // Allocated before the old storage is released, so failure leaves the string untouched.
        block = AllocateBlock(n, m_label);
        if (block == nullptr)
            return false;
    }
    Deallocate();
    if (block != nullptr)
    {
        m_data = block;
        m_capacity = n;
        block[0] = '\0';
    }
    return true;
}

// Moves the text into storage for n characters. An n below the current length cuts the text, so
// this also shrinks owned and borrowed strings.
bool StringStorageDefault<char>::Grow(size_type n)
{
    if (m_data == nullptr)
    {
        if (n <= kInlineCapacity)
            return true;
        char* block = AllocateBlock(n, m_label);
        if (block == nullptr)
            return false;
        // Includes the NUL, and must precede the write to m_capacity, which overlaps the first
        // inline bytes.
        memcpy(block, m_inline, m_size + 1);
        m_data = block;
        m_capacity = n;
        return true;
    }

    size_type kept = MinSize(m_size, n);
    if (m_capacity != 0)
    {
        if (n > kInlineCapacity)
        {
            // The fields change only on success; on failure the string still refers to its old
            // block.
            char* block = static_cast<char*>(ReallocateWithLabel(m_data, BlockBytes(n), kHeapAlignment, m_label, 0, "", __LINE__));
            if (block == nullptr)
                return false;
            m_data = block;
            m_capacity = n;
        }
        else
        {
            // The block is held in a local because the string switches to inline storage before
            // the block is freed. Copying into m_inline also overwrites m_capacity.
            char* block = m_data;
            memcpy(m_inline, block, kept);
            m_data = nullptr;
            FreeWithLabel(block, m_label);
        }
        m_size = kept;
        WritableData()[kept] = '\0';
        return true;
    }

    // Borrowed: copy the text out and leave the caller's memory alone. Only the borrowed length
    // is read; the caller's text need not be terminated there.
    const char* borrowed = m_data;
    if (n <= kInlineCapacity)
    {
        memcpy(m_inline, borrowed, kept);
        m_data = nullptr;
    }
    else
    {
        char* block = AllocateBlock(n, m_label);
        if (block == nullptr)
            return false;
        memcpy(block, borrowed, kept);
        m_data = block;
        m_capacity = n;
    }
    m_size = kept;
    WritableData()[kept] = '\0';
    return true;
}

basic_string<char>::basic_string()
    : StringStorageDefault<char>(kMemString)
{
}

basic_string<char>::basic_string(MemLabelId label)
    : StringStorageDefault<char>(label)
{
}

basic_string<char>::basic_string(const char* text)
    : StringStorageDefault<char>(kMemString)
{
    assign(text);
}

basic_string<char>::basic_string(const char* text, size_type length, MemLabelId label)
    : StringStorageDefault<char>(label)
{
    assign(text, length);
}

basic_string<char>::basic_string(const basic_string& other)
    : StringStorageDefault<char>(other.m_label)
{
    assign(other);
}

basic_string<char>& basic_string<char>::assign(const basic_string& other)
{
    if (&other == this)
        return *this;
    // Copying a borrowed string borrows again, so the outside text must outlive both strings.
    if (other.IsBorrowed())
        return assign_external(other.m_data, other.m_size);
    return assign(other.data(), other.m_size);
}

basic_string<char>& basic_string<char>::assign(const char* text)
{
    return assign(text, text != nullptr ? strlen(text) : 0);
}

// Accepts text that points into this string, and cuts the length to what remains there. Assigning
// from offset 2 of "abcdef" with length 10 gives offset 2, length 4 and the text "cdef".
basic_string<char>& basic_string<char>::assign(const char* text, size_type length)
{
    if (text == nullptr)
    {
        text = "";
        length = 0;
    }

    const char* current = data();
    if (LiesWithin(text, current, m_size))
    {
        size_type offset = static_cast<size_type>(text - current);
        length = MinSize(length, m_size - offset);
        // Owned text is shortened in place; a borrowed text is never written, so it is copied below.
        if (!IsBorrowed())
        {
            char* writable = WritableData();
            // Source and destination share the same storage and may overlap, which memcpy does not
            // allow.
            if (offset != 0)
                memmove(writable, text, length);
            writable[length] = '\0';
            m_size = length;
            return *this;
        }
    }

    // Borrowed text needs new storage even when the length fits. Text taken from within it stays
    // readable afterwards, because releasing borrowed storage leaves the memory alone.
    if (IsBorrowed() || capacity() < length)
    {
        if (!AllocateStorage(length))
            return *this;
    }
    char* writable = WritableData();
    memcpy(writable, text, length);
    writable[length] = '\0';
    m_size = length;
    return *this;
}

basic_string<char>& basic_string<char>::assign_external(const char* text, size_type length)
{
    // Own storage is released first, so text must not point into it. A null text leaves the string
    // empty and inline.
    Deallocate();
    if (text == nullptr)
        return *this;
    m_data = const_cast<char*>(text);
    m_capacity = 0;
    m_size = length;
    return *this;
}

basic_string<char>& basic_string<char>::Append(const char* text, size_type length)
{
    if (length == 0 || text == nullptr)
        return *this;

    size_type oldSize = m_size;
    const char* oldText = data();
    bool fromSelf = LiesWithin(text, oldText, oldSize);
    // Kept as an offset because Resize may move the text, leaving the original pointer stale.
    size_type offset = fromSelf ? static_cast<size_type>(text - oldText) : 0;

    // A size that wraps becomes npos, which the allocator refuses.
    size_type newSize = oldSize + length < oldSize ? npos : oldSize + length;
    Resize(newSize, true);
    // Resize reports no failure itself; an unchanged size is the sign, as length is above 0 here.
    if (m_size != newSize)
        return *this;

    char* writable = WritableData();
    memmove(writable + oldSize, fromSelf ? writable + offset : text, length);
    return *this;
}

basic_string<char>& basic_string<char>::operator+=(const char* text)
{
    return Append(text, text != nullptr ? strlen(text) : 0);
}

void basic_string<char>::Reserve(size_type length)
{
    // Equality also calls Grow: for borrowed text of 5 characters, Reserve(5) makes the string's
    // own copy.
    if (length >= capacity())
        Grow(length);
}

void basic_string<char>::Resize(size_type length, bool doubling)
{
    size_type current = capacity();
    if (current < length)
    {
        // With capacity 40, asking for 41 grows to 80, while asking for 100 grows to exactly 100.
        // Characters added beyond the old size are left unset for the caller to fill.
        size_type doubled = current * 2;
        if (!Grow(doubling && length < doubled ? doubled : length))
            return;
    }
    else if (IsBorrowed())
    {
        // The terminator must not be written into the caller's text.
        if (!Grow(length))
            return;
    }
    m_size = length;
    WritableData()[length] = '\0';
}

// Returns null when borrowed text cannot be copied into storage of its own.
char* basic_string<char>::MutableData()
{
    if (IsBorrowed() && !Grow(m_size))
        return nullptr;
    return WritableData();
}

basic_string<char>::size_type basic_string<char>::find(const char* characters, size_type start, size_type length) const
{
    if (start > m_size)
        return npos;
    if (length == 0)
        return start;
    // Written as a subtraction so that it cannot overflow; it also keeps last below from wrapping.
    if (length > m_size - start)
        return npos;

    const char* text = data();
    size_type last = m_size - length;
    for (size_type position = start; position <= last; ++position)
    {
        if (text[position] == characters[0] && memcmp(text + position + 1, characters + 1, length - 1) == 0)
            return position;
    }
    return npos;
}

basic_string<char>::size_type basic_string<char>::find(const char* text, size_type start) const
{
    if (text == nullptr)
        return npos;
    return find(text, start, strlen(text));
}

basic_string<char> basic_string<char>::substr(size_type position, size_type count) const
{
    // A position equal to the size is allowed and gives an empty string.
    if (position > m_size)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Substring position %zu is past the end of a string of %zu characters", position, static_cast<size_t>(m_size));
        return basic_string(m_label);
    }
    return basic_string(data() + position, MinSize(count, m_size - position), m_label);
}

bool basic_string<char>::operator==(const basic_string& other) const
{
    return m_size == other.m_size && memcmp(data(), other.data(), m_size) == 0;
}

bool basic_string<char>::operator==(const char* text) const
{
    if (text == nullptr)
        return false;
    return strlen(text) == m_size && memcmp(data(), text, m_size) == 0;
}
}

// Borrows the text, which must outlive the result and its copies; the label takes effect once the
// string needs storage of its own.
core::string MakeStringWithLabel(const char* text, MemLabelId label)
{
    core::string result(label);
    result.assign_external(text, text != nullptr ? strlen(text) : 0);
    return result;
}
