/*
 * Each call makes one send or recv on the descriptor, so the returned count may be smaller than
 * the length asked for.
 */
#include "Runtime/Testing/Network/TLSTestStreams.h"

#include <sys/socket.h>

#include "Modules/TLS/TLSInterface.h"

size_t TLSTestSocketWrite(void* socket, uint8_t* buffer, size_t length, TLSErrorState* state)
{
    // MSG_NOSIGNAL makes a write to a closed peer return an error here; otherwise SIGPIPE could
    // end the test process.
    const ssize_t sent = send(*static_cast<int*>(socket), buffer, length, MSG_NOSIGNAL);
    if (sent < 0)
        TLSErrorStateRaise(state, kTLSErrorStreamClosed);
    return sent < 0 ? 0 : static_cast<size_t>(sent);
}

size_t TLSTestSocketRead(void* socket, uint8_t* buffer, size_t length, TLSErrorState* state)
{
    const ssize_t received = recv(*static_cast<int*>(socket), buffer, length, 0);
    if (received < 0)
        TLSErrorStateRaise(state, kTLSErrorStreamClosed);
    // An orderly close by the peer gives 0 without raising an error.
    return received < 0 ? 0 : static_cast<size_t>(received);
}
