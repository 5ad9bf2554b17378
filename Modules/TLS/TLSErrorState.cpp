#include "Modules/TLS/TLSErrorState.h"

#include "Modules/TLS/TLSInternal.h"

TLSErrorState TLSErrorStateCreate()
{
    return TLSErrorState { kTLSErrorStateMagic, kTLSErrorNone, 0 };
}

void TLSErrorStateRaise(TLSErrorState* state, uint32_t code)
{
    Raise(state, code);
}
