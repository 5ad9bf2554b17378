#pragma once

// The address sanitizer's options every executable starts with (NewDelete.cpp gives them; a test
// binary's own defaults add to them). g++ 12's leak checker guesses where a thread's dynamic TLS
// block begins and ends from a header that older C libraries wrote before the block; this one does
// not, and when the guess reads other memory the checker's own thread crashes at the process's end
// ("Tracer caught signal 11"). Only the GL driver's libraries, loaded at run time, have such blocks.
// They are heap blocks that the C library's thread records point to, so the leak check still
// reaches what they hold without being told their bounds.
#define VOREL_ASAN_DEFAULT_OPTIONS "intercept_tls_get_addr=0"
