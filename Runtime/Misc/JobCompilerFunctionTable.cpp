#include "Runtime/Misc/JobCompilerFunctionTable.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Utilities/LazyGlobal.h"

const char JobCompilerFunctionTable::kAbortEntryName[] = "JobCompiler.Abort";
const char JobCompilerFunctionTable::kServiceName[] = "JobCompiler";

namespace
{
LazyGlobal<JobCompilerFunctionTable> s_Table(kMemManager, 16, "Managers", JobCompilerFunctionTable::kServiceName);

void EnterInternalCall(const char* name, const void* function)
{
    if (JobCompilerFunctionTable* table = s_Table.Get())
        table->Register(name, function);
}
}

JobCompilerFunctionTable::JobCompilerFunctionTable()
    : m_Functions(kMemManager)
{
    AddInternalCallRegistrationHook(EnterInternalCall);
    Register(kAbortEntryName, reinterpret_cast<const void*>(&ReportJobCompilerException));
}

JobCompilerFunctionTable::~JobCompilerFunctionTable()
{
    for (auto& entry : m_Functions)
        FreeWithLabel(const_cast<char*>(entry.key), kMemManager);
}

void JobCompilerFunctionTable::Register(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    auto found = m_Functions.find(name);
    if (found != m_Functions.end())
    {
        found->value = function;
        return;
    }
    const size_t size = strlen(name) + 1;
    char* key = static_cast<char*>(AllocateWithLabel(size, 1, kMemManager, 0, __FILE__, __LINE__));
    if (key == nullptr)
        return;
    memcpy(key, name, size);
    if (!m_Functions.insert(key, function).second)
        FreeWithLabel(key, kMemManager);
}

const void* JobCompilerFunctionTable::Find(const char* name) const
{
    return name != nullptr ? m_Functions.Get(name, nullptr) : nullptr;
}

JobCompilerFunctionTable* GetJobCompilerFunctionTable()
{
    return s_Table.Get();
}
