#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// The engine string. It keeps its memory label beside the text so that every block it owns is
// counted and freed under that label, stores short texts inside the record, and can refer to
// text it does not own without copying. Only char strings exist.
namespace core
{
template<class CharT> class StringStorageDefault;
template<class CharT, class Storage = StringStorageDefault<CharT> > class basic_string;

// Storage of a char string, in one of three states:
//   inline   - m_data null, the text (up to 15 characters and its NUL) in m_inline;
//   heap     - m_data an owned block of m_capacity + 1 bytes (m_capacity at least 16);
//   borrowed - m_data the caller's text, m_capacity 0; never written, never freed.
template<>
class StringStorageDefault<char>
{
public:
    typedef size_t size_type;
    typedef char value_type;

    enum : size_type { kInlineCapacity = 15 };

    StringStorageDefault(const StringStorageDefault&) = delete;
    StringStorageDefault& operator=(const StringStorageDefault&) = delete;

    const char* data() const { return m_data != nullptr ? m_data : m_inline; }
    const char* c_str() const { return data(); }
    size_type size() const { return m_size; }
    size_type length() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // 15 inline, the block's capacity on the heap, the size when borrowed.
    size_type capacity() const;
    bool owns_data() const { return m_data == nullptr || m_capacity != 0; }
    MemLabelId get_memory_label() const { return m_label; }

    // Frees owned heap storage; the string becomes empty and inline and keeps its label.
    void Deallocate();

protected:
    explicit StringStorageDefault(MemLabelId label);
    ~StringStorageDefault();

    bool IsBorrowed() const { return m_data != nullptr && m_capacity == 0; }
    // Only valid in the owned states.
    char* WritableData() { return m_data != nullptr ? m_data : m_inline; }

    // Replaces the storage by fresh, empty storage for n characters; nothing is copied.
    // False (and nothing changed) when the heap block cannot be had.
    bool AllocateStorage(size_type n);
    // Moves the text into owned storage for n characters, keeping at most n of them.
    // False (and nothing changed) when the heap block cannot be had.
    bool Grow(size_type n);
    void MakeEmptyInline();

    char* m_data;  // null while the text is inline
    union
    {
        uint64_t m_capacity;  // heap: characters the owned block holds; 0: the text is borrowed
        char m_inline[16];    // inline text with its NUL
    };
    uint64_t m_size;     // characters, not counting the NUL
    MemLabelId m_label;  // label of every heap block the string owns
};

template<>
class basic_string<char, StringStorageDefault<char> > : public StringStorageDefault<char>
{
public:
    typedef const char* const_iterator;

    static constexpr size_type npos = ~size_type(0);

    basic_string();
    explicit basic_string(MemLabelId label);
    basic_string(const char* text);
    basic_string(const char* text, size_type length, MemLabelId label = kMemString);
    basic_string(const basic_string& other);

    basic_string& operator=(const basic_string& other) { return assign(other); }
    basic_string& operator=(const char* text) { return assign(text); }

    // A borrowed other makes this string borrow the same text.
    basic_string& assign(const basic_string& other);
    // Copies; the text may lie inside this string.
    basic_string& assign(const char* text, size_type length);
    basic_string& assign(const char* text);
    // Frees owned storage and refers to the caller's text, which must outlive this use of it.
    basic_string& assign_external(const char* text, size_type length);

    // Appends with doubling growth; the text may lie inside this string.
    basic_string& Append(const char* text, size_type length);
    basic_string& operator+=(const basic_string& other) { return Append(other.data(), other.size()); }
    basic_string& operator+=(const char* text);
    basic_string& operator+=(char character) { return Append(&character, 1); }

    void Reserve(size_type length);
    // Sets the size and writes the NUL; new characters are left as they are.
    void Resize(size_type length, bool doubling = false);
    // Writable characters; a borrowed text is copied into owned storage first.
    // Null only when that copy could not be allocated.
    char* MutableData();

    // Position of the first occurrence at or after start, or npos.
    size_type find(const char* characters, size_type start, size_type length) const;
    size_type find(const char* text, size_type start = 0) const;
    size_type find(const basic_string& other, size_type start = 0) const { return find(other.data(), start, other.size()); }

    // min(count, size - position) characters from position, under this string's label.
    basic_string substr(size_type position, size_type count = npos) const;

    // Reading only: writes go through MutableData, which copies a borrowed text first.
    char operator[](size_type index) const { return data()[index]; }

    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_size; }

    bool operator==(const basic_string& other) const;
    bool operator==(const char* text) const;
};

typedef basic_string<char, StringStorageDefault<char> > string;
}

// A borrowed string of the C string under the label: nothing is copied or allocated.
core::string MakeStringWithLabel(const char* text, MemLabelId label);
