#pragma once

#include <cstdint>
#include <map>

#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Paths/FileUtilities.h"

namespace VorelEngine
{
namespace Analytics
{
// A custom event of managed code with its parameters; also the engine object behind a managed
// CustomEventData. Main thread.
class UserCustomEvent : public CloudWebService::CloudServiceEvent
{
public:
    enum ParameterKind : int32_t
    {
        kInt32 = 0,
        kUInt32 = 1,
        kInt64 = 2,
        kUInt64 = 3,
        kDouble = 4,
        kBool = 5,
        kString = 6,
    };
    typedef CloudWebService::TypedValue Parameter;

    explicit UserCustomEvent(const core::string& name) : CloudServiceEvent("custom", 0), m_EventName(name) {}

    // False, changing nothing, when a parameter of the name exists.
    bool AddInt32(const core::string& name, int32_t value);
    bool AddUInt32(const core::string& name, uint32_t value);
    bool AddInt64(const core::string& name, int64_t value);
    bool AddUInt64(const core::string& name, uint64_t value);
    bool AddDouble(const core::string& name, double value);
    bool AddBool(const core::string& name, bool value);
    // The value's bytes as received count toward the size; the text kept ends at a NUL.
    bool AddString(const core::string& name, const char* value, size_t length);

    // "ts", "name", then "custom_params" in the order the parameters were added.
    void WriteFields(JsonTransferWrite& writer) override;

    const core::string& GetEventName() const { return m_EventName; }
    uint64_t GetItemCount() const { return m_ItemCount; }
    uint64_t GetTotalSize() const { return m_TotalSize; }
    // The parameter's ParameterKind, or -1 when the event holds no parameter of the name.
    int32_t GetParameterKind(const core::string& name) const;

private:
    bool Add(const core::string& name, const Parameter& value, uint64_t valueSize);
    template<class Field, class Value>
    bool AddScalar(const core::string& name, int32_t kind, Field Parameter::*field, Value value, uint64_t valueSize)
    {
        Parameter parameter;
        parameter.kind = kind;
        parameter.*field = value;
        return Add(name, parameter, valueSize);
    }

    core::string m_EventName;
    std::map<core::string, Parameter, PathLess> m_Parameters;
    std::map<int32_t, core::string> m_InsertionOrder;  // from 1
    uint64_t m_ItemCount = 0;
    uint64_t m_TotalSize = 0;
};
}
}
