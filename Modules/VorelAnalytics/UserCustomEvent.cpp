/*
 * Collects typed, uniquely named parameters for one custom event and writes them out as JSON. Each
 * typed adder wraps its value in a Parameter and passes it to Add, which keeps the value map, the
 * insertion order, the item count and the payload size in step. WriteFields later walks the
 * insertion order and picks the writer call by the stored kind.
 */
#include "Modules/VorelAnalytics/UserCustomEvent.h"

#include <cstring>

#include "Modules/JSONSerialize/JsonTransferWrite.h"

namespace VorelEngine
{
namespace Analytics
{
bool UserCustomEvent::Add(const core::string& name, const Parameter& value, uint64_t valueSize)
{
    if (m_Parameters.count(name) != 0)
        return false;
    // Only accepted parameters reach the totals: "step" with an int32 adds 4 + 4 = 8 bytes and one
    // item.
    m_TotalSize += name.size() + valueSize;
    m_ItemCount += 1;
    m_Parameters[name] = value;
    // The count was raised first, so the keys run 1, 2, 3 and iterating this map gives the order
    // of adding.
    m_InsertionOrder[static_cast<int32_t>(m_ItemCount)] = name;
    return true;
}

int32_t UserCustomEvent::GetParameterKind(const core::string& name) const
{
    auto found = m_Parameters.find(name);
    return found != m_Parameters.end() ? found->second.kind : -1;
}

bool UserCustomEvent::AddInt32(const core::string& name, int32_t value)
{
    return AddScalar(name, kInt32, &Parameter::integer, value, 4);
}

bool UserCustomEvent::AddUInt32(const core::string& name, uint32_t value)
{
    return AddScalar(name, kUInt32, &Parameter::unsignedInteger, value, 4);
}

bool UserCustomEvent::AddInt64(const core::string& name, int64_t value)
{
    return AddScalar(name, kInt64, &Parameter::integer, value, 8);
}

bool UserCustomEvent::AddUInt64(const core::string& name, uint64_t value)
{
    return AddScalar(name, kUInt64, &Parameter::unsignedInteger, value, 8);
}

bool UserCustomEvent::AddDouble(const core::string& name, double value)
{
    return AddScalar(name, kDouble, &Parameter::number, value, 8);
}

bool UserCustomEvent::AddBool(const core::string& name, bool value)
{
    return AddScalar(name, kBool, &Parameter::boolean, value, 1);
}

bool UserCustomEvent::AddString(const core::string& name, const char* value, size_t length)
{
    Parameter parameter;
    parameter.kind = kString;
    // strnlen stops at length, so the bytes need no terminator. The size still grows by the full
    // length: the 4 bytes "a\0bc" keep "a" but count 4.
    if (value != nullptr)
        parameter.text.assign(value, strnlen(value, length));
    return Add(name, parameter, length);
}

void UserCustomEvent::WriteFields(JsonTransferWrite& writer)
{
    CloudServiceEvent::WriteFields(writer);
    JsonWriteStringField(writer, m_EventName.c_str(), "name");
    if (m_Parameters.empty())
        return;
    JsonValue* parent = writer.BeginField("custom_params", 0);
    if (parent == nullptr)
        return;
    writer.SetObjectValue();
    for (const auto& entry : m_InsertionOrder)
    {
        // Add fills both maps together, so the name is present and operator[] inserts nothing.
        const Parameter& parameter = m_Parameters[entry.second];
        const char* name = entry.second.c_str();
        switch (parameter.kind)
        {
            // The 32-bit kinds are stored in the same fields as the 64-bit ones; narrowing gives
            // back the value that was added.
            case kInt32: JsonWriteIntField(writer, static_cast<int32_t>(parameter.integer), name); break;
            case kUInt32: writer.TransferUInt32(static_cast<uint32_t>(parameter.unsignedInteger), name); break;
            case kInt64: writer.TransferInt64(parameter.integer, name); break;
            case kUInt64: writer.TransferUInt64(parameter.unsignedInteger, name); break;
            case kDouble: writer.TransferDouble(parameter.number, name); break;
            case kBool: writer.TransferBool(parameter.boolean, name); break;
            default: JsonWriteStringField(writer, parameter.text.c_str(), name); break;
        }
    }
    writer.EndField(parent);
}
}
}
