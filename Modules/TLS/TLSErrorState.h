#pragma once

// The error state, codes, verify results and invalid handle that every TLS operation shares.
#include <cstdint>

// Every operation reports through one of these; it works only on a clean state (magic right, no
// code yet), and the first code raised stays.
struct TLSErrorState
{
    uint32_t magic;
    uint32_t code;
    int64_t nativeCode;  // the mbedTLS result where one applies
};
static_assert(sizeof(TLSErrorState) == 16, "16 bytes, passed by address");

enum : uint32_t
{
    kTLSErrorStateMagic = 0x06CBFAC7,
};

enum TLSErrorCode : uint32_t
{
    kTLSErrorNone = 0,
    kTLSErrorInvalidArgument = 1,
    kTLSErrorInvalidFormat = 2,
    kTLSErrorInvalidPassword = 3,
    kTLSErrorInvalidState = 4,
    kTLSErrorBufferTooSmall = 5,
    kTLSErrorInternal = 7,
    kTLSErrorEntropy = 9,
    kTLSErrorStreamClosed = 10,
    kTLSErrorWouldBlock = 0x100001,
    kTLSErrorVerificationAborted = 0x100004,
};

// Verify results: 0 trusted, else the bits below.
enum : uint32_t
{
    kTLSVerifyExpired = 0x01,
    kTLSVerifyRevoked = 0x02,
    kTLSVerifyNameMismatch = 0x04,
    kTLSVerifyNotTrusted = 0x08,
    kTLSVerifyOtherProblem = 0x08000000,
    kTLSVerifyNotDone = 0x80000000,
    kTLSVerifyFatal = 0xFFFFFFFF,
};

// Handles are object addresses; this value means none.
const uint64_t kTLSInvalidHandle = 1;

TLSErrorState TLSErrorStateCreate();
void TLSErrorStateRaise(TLSErrorState* state, uint32_t code);
