#pragma once
// What the UI package's layout components record about the rectangle properties they drive.
// Nothing here keeps the record, so both operations do nothing.
#include <cstdint>


namespace VorelEngine
{
struct Object;
struct RectTransform;

struct DrivenPropertiesTracker
{
    void Add(Object* /*driver*/, RectTransform* /*target*/, int32_t /*drivenProperties*/) {}
    void Clear() {}
};
}
