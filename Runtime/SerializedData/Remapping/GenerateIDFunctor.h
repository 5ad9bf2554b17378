#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"

// What a RemapPPtr pass does with every object reference it visits: the functor receives the
// reference's instance id (0 for null) and the meta flags in force, and returns the id the
// reference should hold.
class GenerateIDFunctor
{
public:
    virtual InstanceID GenerateInstanceID(InstanceID id, int32_t metaFlags) = 0;

protected:
    ~GenerateIDFunctor() = default;
};
