/*
 * Wraps a benchmark program's start and stop hooks in ones that also bring the managed runtime up
 * and down. The caller's program and assembly list sit in file-level state because the hooks take
 * no arguments, and RunBenchmarks receives a copy of the program that carries the wrapping hooks.
 */
#include "Benchmarks/ManagedBenchmarkSupport.h"

#include "Benchmarks/BenchmarkSupport.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
ScopedFixtureMonoManager* s_Manager = nullptr;
BenchmarkProgram s_Program;
std::vector<const char*> s_MoreAssemblies;

void StartManagedRuntime()
{
    StartManagedTestRuntime();
    s_Manager = new ScopedFixtureMonoManager(s_MoreAssemblies);
    if (s_Program.afterStart != nullptr)
        s_Program.afterStart();
}

void StopManagedRuntime()
{
    if (s_Program.beforeStop != nullptr)
        s_Program.beforeStop();
    // Teardown mirrors StartManagedRuntime: the manager goes first, then the runtime it was
    // created on.
    delete s_Manager;
    s_Manager = nullptr;
    orvane_shutdown();
}
}

int RunManagedBenchmarks(int argc, char** argv, const BenchmarkProgram& program, const std::vector<const char*>& moreAssemblies)
{
    s_Program = program;
    s_MoreAssemblies = moreAssemblies;
    BenchmarkProgram managed = program;
    managed.afterStart = StartManagedRuntime;
    managed.beforeStop = StopManagedRuntime;
    return RunBenchmarks(argc, argv, managed);
}
