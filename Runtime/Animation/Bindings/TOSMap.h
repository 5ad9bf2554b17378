#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"

// The path names behind the 32-bit name hashes that avatars and controllers keep.
typedef std::map<uint32_t, core::string, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, core::string>, kMemAnimation> > TOSMap;

// The stored "m_TOS": a "map" of "pair" ("first" unsigned int, "second" string). A read replaces
// the table; of two stored entries with one key the first is kept.
template<class TransferFunction>
void TransferTOS(TransferFunction& transfer, TOSMap& table);
