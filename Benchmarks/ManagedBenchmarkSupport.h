#pragma once

struct BenchmarkProgram;

// Runs the registered benchmarks as RunBenchmarks does, with the managed test runtime started and
// a scripting manager over the test assemblies in place: the program's afterStart runs once both
// are up, its beforeStop before they are torn down.
int RunManagedBenchmarks(int argc, char** argv, const BenchmarkProgram& program);
