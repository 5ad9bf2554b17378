#pragma once

#include <cstdint>

struct JobFence;
struct TransformAccess;
struct TransformHierarchy;
struct WorkRange;

// Helpers for code that schedules jobs over lists of transforms. They run on the thread that
// prepares the jobs, before scheduling.

// Appends each hierarchy's fence that is set and differs from the one written just before, then
// clears every hierarchy's fence: the caller takes over waiting for that work. out must hold
// count entries. Returns the number written.
int32_t CollectHierarchyFences(TransformHierarchy* const* hierarchies, uint32_t count, JobFence* out);

// Fills order with the permutation that sorts the accesses by hierarchy address, then by index.
void SortTransformAccessOrder(const TransformAccess* accesses, uint32_t* order, uint32_t count);
// Rearranges the accesses so that accesses[k] becomes the old accesses[order[k]].
void ApplyTransformAccessOrder(const uint32_t* order, TransformAccess* accesses, uint32_t count);

// Cuts a list sorted by hierarchy (one hierarchy pointer per entry) into about wantedRanges job
// ranges without dividing a hierarchy between two of them. Leading null entries belong to no
// range. ranges must hold wantedRanges entries; returns the number written.
int32_t SplitTransformRangesByHierarchy(TransformHierarchy* const* hierarchies, uint32_t count, uint32_t wantedRanges, WorkRange* ranges);
