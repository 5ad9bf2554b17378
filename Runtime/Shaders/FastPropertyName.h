#pragma once

#include <cstdint>

// A shader property name interned to a 32-bit id: -1 is the null name ("<noninit>"), 0 the
// empty name, other names count up in the order they are first interned. Thread-safe.
struct FastPropertyName
{
    int32_t index = -1;

    // Interns the name (null gives -1) and keeps its id.
    void Init(const char* name);
    // "<noninit>" for -1 and for ids never handed out.
    static const char* GetName(int32_t id);
};
