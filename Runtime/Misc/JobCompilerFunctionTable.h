#pragma once

#include <cstddef>

#include "Runtime/BaseClasses/OpenHashMap.h"

// Engine functions by name, for code built by the job compiler. Created at start-up by its
// holder; from then on every managed internal call registered is entered too. Main thread only.
class JobCompilerFunctionTable
{
public:
    // The name of the job compiler's abort entry, which reports a managed exception of a job.
    static const char kAbortEntryName[];
    // The job compiler's service name, which names the table's holder.
    static const char kServiceName[];

    // Hooks the internal-call registration and enters the abort entry.
    JobCompilerFunctionTable();
    ~JobCompilerFunctionTable();

    JobCompilerFunctionTable(const JobCompilerFunctionTable&) = delete;
    JobCompilerFunctionTable& operator=(const JobCompilerFunctionTable&) = delete;

    // Overwrites the function of a known name, else enters a copy of the name.
    void Register(const char* name, const void* function);
    // Null when the name is unknown.
    const void* Find(const char* name) const;
    size_t GetCount() const { return m_Functions.size(); }

private:
    OpenHashMap<const char*, const void*> m_Functions;  // keys owned, under "Manager"
};

// The table, or null before the start-up pass created it and after shutdown.
JobCompilerFunctionTable* GetJobCompilerFunctionTable();
