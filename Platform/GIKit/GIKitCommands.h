#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitTypes.h"

// Commands to the kit's worker. The queue keeps a byte copy of each command object, so a command
// owns nothing: it holds values and borrowed addresses that must stay valid until it ran.
namespace Enlighten
{
class BaseSystem;
class BaseProbeSet;

class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(MultithreadCpuWorker* worker) const = 0;
};

// Largest command the queue holds.
constexpr uint32_t kCommandSlotSize = 192;

template<class LightType>
class UpdateLightCommandGeneric : public Command
{
public:
    UpdateLightCommandGeneric(const LightType& light, Geo::GeoGuid guid, uint8_t flagA)
        : m_Light(light), m_Guid(guid), m_FlagA(flagA)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override;

    LightCommandDescriptor Describe() const { return { m_Guid, &m_Light, m_FirstInt, m_SecondInt, m_FlagA, m_FlagB }; }

    LightType m_Light;
    Geo::GeoGuid m_Guid;
    uint8_t m_FlagA;       // 1 for directional lights
    uint8_t m_FlagB = 1;
    int32_t m_FirstInt = 0;
    int32_t m_SecondInt = 1;
};

// Runs a setter on the worker's object of a GUID; an unknown GUID does nothing.
template<class Target, class Value>
class SetParameterCommand : public Command
{
public:
    typedef void (Target::*Setter)(const Value& value);

    SetParameterCommand(Geo::GeoGuid target, const Value& value, Setter setter)
        : m_Target(target), m_Value(value), m_Setter(setter)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override;

    Geo::GeoGuid m_Target;
    Value m_Value;
    Setter m_Setter;
};

// Runs a worker operation with the address of the command's parameter.
template<class Parameter>
class WorkerFunctionParameterCommand : public Command
{
public:
    typedef void (MultithreadCpuWorker::*Function)(const Parameter& parameter);

    WorkerFunctionParameterCommand(Function function, const Parameter& parameter)
        : m_Function(function), m_Parameter(parameter)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override;

    Function m_Function;
    Parameter m_Parameter;
};
}
