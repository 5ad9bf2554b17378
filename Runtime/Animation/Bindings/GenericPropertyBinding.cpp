/*
 * Connects property paths to getter and setter functions through parallel arrays that share one
 * index. Registration fills the next index; GenerateBinding turns a path into its hash, BindValue
 * turns the hash into an index kept in the bound value, and reads and writes then use that index
 * without searching again. Entries are only appended, so an index stays valid once handed out.
 */
#include "Runtime/Animation/Bindings/GenericPropertyBinding.h"

#include <cstring>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
uint32_t HashPath(const char* path)
{
    return Crc32End(Crc32Update(Crc32Begin(), path, strlen(path)));
}
}

bool GenericPropertyBinding::RegisterProperty(const char* path, const TypeRecord* valueType, GenericPropertyGetter getter, GenericPropertySetter setter, uint8_t flag)
{
    if (path == nullptr)
        return false;
    if (m_Count >= kMaxProperties)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot register animated property '%s': a property binding holds at most %u properties.", path, unsigned(kMaxProperties));
        return false;
    }
    // All five arrays are filled at the same index before the count grows. A repeated path still
    // uses up an entry, but FindEntry stops at the earlier one.
    m_PathHashes[m_Count] = HashPath(path);
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    m_ValueTypes[m_Count] = valueType;
    m_Flags[m_Count] = flag;
    ++m_Count;
    return true;
}

int32_t GenericPropertyBinding::FindEntry(uint32_t pathHash) const
{
    for (uint32_t index = 0; index < m_Count; ++index)
    {
        if (m_PathHashes[index] == pathHash)
            return int32_t(index);
    }
    return -1;
}

int32_t GenericPropertyBinding::BoundEntry(const BoundValue& bound) const
{
    // targetPtr holds a small number, not an address: entry 0 is stored as a null pointer. Whether
    // the value is bound is therefore judged by targetObject.
    const uintptr_t index = reinterpret_cast<uintptr_t>(bound.targetPtr);
    if (bound.targetObject == nullptr || index >= m_Count)
        return -1;
    return int32_t(index);
}

float GenericPropertyBinding::GetFloatValue(const BoundValue& bound) const
{
    const int32_t index = BoundEntry(bound);
    // A property registered without a getter reads as 0, the same as an unbound value.
    if (index < 0 || m_Getters[index] == nullptr)
        return 0.0f;
    return m_Getters[index](*bound.targetObject, bound);
}

void GenericPropertyBinding::SetFloatValue(const BoundValue& bound, float value) const
{
    const int32_t index = BoundEntry(bound);
    if (index < 0 || m_Setters[index] == nullptr)
        return;
    m_Setters[index](*bound.targetObject, bound, value);
}

bool GenericPropertyBinding::GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const
{
    if (attribute == nullptr || isPPtrCurve)
        return false;
    const uint32_t hash = HashPath(attribute);
    const int32_t index = FindEntry(hash);
    if (index < 0)
        return false;
    // Only these two fields are written, and only on success; path, script and type are left to
    // the caller.
    binding.attribute = hash;
    binding.customType = m_Flags[index];
    return true;
}

const TypeRecord* GenericPropertyBinding::BindValue(Object&, const GenericBinding& binding, BoundValue& bound) const
{
    const int32_t index = FindEntry(binding.attribute);
    if (index < 0 || binding.isPPtrCurve)
        return nullptr;
    // Only the index is set here. The caller must fill in targetObject, or reads give 0 and writes
    // do nothing.
    bound.targetPtr = reinterpret_cast<void*>(uintptr_t(index));
    return m_ValueTypes[index];
}
