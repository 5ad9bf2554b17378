#pragma once
// Stream callbacks of the TLS interface over a connected socket (user data: the descriptor), for
// tests and benchmarks; a failing socket raises "stream closed".
#include <cstddef>
#include <cstdint>

struct TLSErrorState;

size_t TLSTestSocketWrite(void* socket, uint8_t* buffer, size_t length, TLSErrorState* state);
size_t TLSTestSocketRead(void* socket, uint8_t* buffer, size_t length, TLSErrorState* state);
