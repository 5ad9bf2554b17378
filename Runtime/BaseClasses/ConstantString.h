#pragma once

#include "Runtime/Allocator/MemoryLabels.h"

// An immutable, shareable name text. It points either into the common string block (no
// allocation, never counted or freed) or at a heap copy laid out as {atomic reference count,
// memory label, text, NUL}, so copying a name is a pointer copy plus at most one atomic increment.
// Counts may change on any thread; a single handle is not itself synchronised.
class ConstantString
{
public:
    // Holds the block's empty string.
    ConstantString();
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString();

    // Takes the block's copy when the text is a common name, else a new counted copy under the
    // label. A null text logs an error and leaves the empty string.
    void Set(const char* text, MemLabelId label);
    // Shares the other handle's text.
    void Assign(const ConstantString& other);
    // Drops this handle's share of its text and holds the empty string.
    void Release();

    const char* c_str() const { return m_Text; }

private:
    const char* m_Text;
};
