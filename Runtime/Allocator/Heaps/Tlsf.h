#pragma once

#include <cstddef>

// Two-level segregated fit heap inside one pool: constant-time allocation and free with bounded
// fragmentation. The control structure sits at the start of the pool memory, the blocks after it.
// Blocks are 8-byte aligned unless an alignment is asked for; 32 second-level lists per
// first-level class; a block can reach 4 GiB.
typedef void* tlsf_t;

// Called for each physical block of a pool: its user pointer, usable size and whether it is in use.
typedef void (*tlsf_walker)(void* pointer, size_t size, int used, void* user);

// Smallest pool tlsf_create accepts.
constexpr size_t kTlsfMinimumPoolSize = 6576;

// Builds a heap in the given memory (8-byte aligned); null when the size is out of range.
tlsf_t tlsf_create(void* memory, size_t bytes);
// Bytes of the pool memory the control structure takes.
size_t tlsf_size();

void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size);
void tlsf_free(tlsf_t tlsf, void* pointer);
// Size 0 frees and gives null; a null pointer allocates. On failure the block stays as it was.
void* tlsf_realloc(tlsf_t tlsf, void* pointer, size_t alignment, size_t size);
// Usable size of a block in use.
size_t tlsf_block_size(void* pointer);

// Checks the free lists, bitmaps and the physical chain of blocks; 0 when consistent,
// otherwise minus the number of faults found.
int tlsf_check_pool(tlsf_t tlsf);
// Visits every block of the pool in address order; a null walker prints each block.
void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user);
