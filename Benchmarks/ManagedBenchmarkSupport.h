#pragma once

#include <vector>

struct BenchmarkProgram;

// Runs the registered benchmarks as RunBenchmarks does, with the managed test runtime started and
// a scripting manager over the test assemblies in place: the program's afterStart runs once both
// are up, its beforeStop before they are torn down.
// moreAssemblies (typed 0) join the scripting manager's, as the game's and the UI package's do.
int RunManagedBenchmarks(int argc, char** argv, const BenchmarkProgram& program, const std::vector<const char*>& moreAssemblies = {});
