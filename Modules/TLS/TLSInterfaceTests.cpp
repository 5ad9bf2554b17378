/*
 * Drives the TLS operations through real certificates, keys and loopback connections, from the
 * table handed to the managed runtime down to the mutex callbacks. Certificates come from one
 * shared, read-only fixture set, and chains are built from them as DER or as PEM text. The
 * connection tests join a client and a server context over a socket pair, run both handshakes at
 * once on two threads, then check the codes or move data. Error states are the thread running
 * through it: a state keeps its first code, so tests start a fresh one after an expected failure.
 */
#include "Modules/TLS/TLSInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include "Modules/TLS/TLSThreading.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/iOS/Network/SecTrust.h"
#include "Runtime/Testing/Network/LoopbackServer.h"
#include "Runtime/Testing/Network/TLSTestStreams.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Base64 by hand: three bytes become four characters, and '=' stands in for the bytes missing at
// the end.
std::string Pem(const std::vector<uint8_t>& der)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (size_t at = 0; at < der.size(); at += 3)
    {
        // Missing bytes count as zero in the 24-bit group. A lone last byte 0x4D gives 0x4D0000,
        // whose top two six-bit parts are 19 and 16, so the output is "TQ==".
        const uint32_t group = (der[at] << 16) | ((at + 1 < der.size() ? der[at + 1] : 0) << 8) | (at + 2 < der.size() ? der[at + 2] : 0);
        encoded += kAlphabet[(group >> 18) & 63];
        encoded += kAlphabet[(group >> 12) & 63];
        encoded += at + 1 < der.size() ? kAlphabet[(group >> 6) & 63] : '=';
        encoded += at + 2 < der.size() ? kAlphabet[group & 63] : '=';
        // The size includes the line breaks already added, so a full line is 65 characters. The
        // first break comes at size 64, the next at 129, since 129 % 65 is 64 again.
        if (encoded.size() % 65 == 64)
            encoded += '\n';
    }
    return "-----BEGIN CERTIFICATE-----\n" + encoded + "\n-----END CERTIFICATE-----\n";
}

// The test certificates, made once: an authority, leaves it signed, and a self-signed one.
struct Fixtures
{
    // Must stay the first member: members are initialised in declaration order, and the next two
    // leaves are signed with this authority.
    TestCertificates valid = MakeTestCertificates("vorel.test");
    // The validity period ended in 2011, while name and issuer are good, so expiry is the one
    // thing wrong with it.
    TestCertificates expired = MakeTestLeaf(valid, "vorel.test", "20100101000000", "20110101000000");
    TestCertificates wrongHost = MakeTestLeaf(valid, "other.example", "20200101000000", "20991231235959");
    TestCertificates selfSigned = MakeSelfSignedTestCertificates("vorel.test");
};

// Built on the first call and shared by the tests from then on, so they must not depend on
// changing it.
const Fixtures& GetFixtures()
{
    static const Fixtures fixtures;
    return fixtures;
}

// The error state is dropped here, so a failed parse shows only as a null chain. The caller owns
// the result and releases it with TLSDestroyCertChain.
mbedtls_x509_crt* ChainOf(const std::vector<uint8_t>& der)
{
    TLSErrorState state = TLSErrorStateCreate();
    return TLSChainFromDer(der.data(), der.size(), &state);
}

TEST(TLSInterface, TableHeaderAndInstallationInTheRuntime)
{
    const TLSInterface* table = GetTLSInterface();
    ASSERT_EQ(table, GetTLSInterface());
    EXPECT_EQ(table->invalidHandle, 1u);
    // The upper 32 bits hold 2 and the lower 32 bits hold 0. The upper value matches what
    // TLSNegotiatedProtocol reports after the handshake test below.
    EXPECT_EQ(table->defaultProtocolRange, 0x0000000200000000ull);
    for (void* operation : table->operations)
        EXPECT_NE(operation, nullptr);
    // The managed side finds operations by position, so the two ends of the table are pinned by
    // address; the slots between are checked for null.
    EXPECT_EQ(table->operations[0], reinterpret_cast<void*>(&TLSErrorStateCreate));
    EXPECT_EQ(table->operations[30], reinterpret_cast<void*>(&TLSFillRandom));
    EXPECT_EQ(orvane_get_tls_interface(), table) << "handed over when the module started";
}

TEST(TLSInterface, ErrorStatesKeepTheFirstCodeAndGuardEveryOperation)
{
    TLSErrorState state = TLSErrorStateCreate();
    EXPECT_EQ(state.magic, 0x06CBFAC7u);
    EXPECT_EQ(state.code, 0u);
    EXPECT_EQ(state.nativeCode, 0);
    // The second raise must not replace the first, so the code stays 2 and the original cause
    // survives later failures.
    TLSErrorStateRaise(&state, 2);
    TLSErrorStateRaise(&state, 5);
    EXPECT_EQ(state.code, 2u);

    // With a wrong magic an operation does no work and writes no code: the null result is the sole
    // sign of failure.
    TLSErrorState wrongMagic = TLSErrorStateCreate();
    wrongMagic.magic = 1;
    EXPECT_EQ(TLSNewCertChain(&wrongMagic), nullptr);
    EXPECT_EQ(TLSChainFromDer(GetFixtures().valid.serverDer.data(), GetFixtures().valid.serverDer.size(), &wrongMagic), nullptr);
    EXPECT_EQ(wrongMagic.code, 0u);

    // A good state with an invalid handle is the other case: the handle comes back invalid and the
    // code says why.
    TLSErrorState invalid = TLSErrorStateCreate();
    EXPECT_EQ(TLSCertificateAt(kTLSInvalidHandle, 0, &invalid), kTLSInvalidHandle);
    EXPECT_EQ(invalid.code, kTLSErrorInvalidArgument);
}

TEST(TLSInterface, ChainsFromPemAndDer)
{
    const Fixtures& fixtures = GetFixtures();
    // The text before the first block must be skipped, and both blocks added in order: leaf at
    // index 0, authority at index 1.
    const std::string two = "leading text\n" + Pem(fixtures.valid.serverDer) + Pem(fixtures.valid.authorityDer);
    // White space alone adds nothing and is no error, whereas other text without a block, or a
    // block with bad Base64, is a format error.
    const struct
    {
        std::string text;
        size_t added;
        uint32_t code;
    } cases[] = {
        { two, 2, 0 },
        { " \t\r\n\v\f ", 0, 0 },
        { "no block at all", 0, kTLSErrorInvalidFormat },
        { "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n", 0, kTLSErrorInvalidFormat },
    };
    for (const auto& testCase : cases)
    {
        TLSErrorState state = TLSErrorStateCreate();
        mbedtls_x509_crt* chain = TLSNewCertChain(&state);
        EXPECT_EQ(TLSChainAddPem(chain, testCase.text.c_str(), testCase.text.size(), &state), testCase.added) << testCase.text;
        EXPECT_EQ(state.code, testCase.code) << testCase.text;
        TLSDestroyCertChain(chain);
    }

    TLSErrorState state = TLSErrorStateCreate();
    mbedtls_x509_crt* chain = TLSNewCertChain(&state);
    ASSERT_EQ(TLSChainAddPem(chain, two.c_str(), two.size(), &state), 2u);
    const uint64_t chainRef = TLSRefFromCertChain(chain, &state);
    const uint64_t second = TLSCertificateAt(chainRef, 1, &state);
    // Reading past the end gives the invalid handle without raising a code. The same state is used
    // below and must end up with the buffer code, which an earlier code would have blocked.
    EXPECT_EQ(TLSCertificateAt(chainRef, 2, &state), kTLSInvalidHandle);
    // A null buffer of length 0 asks for the size, so the caller can allocate before the real
    // copy.
    const size_t length = TLSCopyCertificateDer(second, nullptr, 0, &state);
    ASSERT_EQ(length, fixtures.valid.authorityDer.size());
    std::vector<uint8_t> copy(length);
    // Ten bytes are too few for the certificate, so the result is 0 and not a partial count.
    EXPECT_EQ(TLSCopyCertificateDer(second, copy.data(), 10, &state), 0u);
    EXPECT_EQ(state.code, kTLSErrorBufferTooSmall);
    // The old state still holds the buffer code, so the retry needs a new one.
    state = TLSErrorStateCreate();
    EXPECT_EQ(TLSCopyCertificateDer(second, copy.data(), copy.size(), &state), length);
    EXPECT_EQ(copy, fixtures.valid.authorityDer);

    mbedtls_x509_crt* copied = TLSNewCertChain(&state);
    // The handle was taken from the first chain, which therefore has to live until this call is
    // done.
    TLSChainAddCertificate(copied, second, &state);
    EXPECT_EQ(state.code, 0u);
    TLSDestroyCertChain(copied);
    TLSDestroyCertChain(chain);

    const uint8_t garbage[] = { 1, 2, 3 };
    state = TLSErrorStateCreate();
    EXPECT_EQ(TLSChainFromDer(garbage, sizeof(garbage), &state), nullptr);
    EXPECT_EQ(state.code, kTLSErrorInvalidFormat);
    // The parser's own error number is kept beside the general code.
    EXPECT_NE(state.nativeCode, 0);
}

TEST(TLSInterface, PrivateKeysWithAndWithoutPasswords)
{
    const Fixtures& fixtures = GetFixtures();
    const std::string& keyPem = fixtures.valid.serverKeyPem;
    TLSErrorState state = TLSErrorStateCreate();
    mbedtls_pk_context* plain = TLSParsePrivateKeyPem(keyPem.c_str(), keyPem.size(), nullptr, 0, &state);
    ASSERT_NE(plain, nullptr) << state.code;
    // The reference is the key's address as a 64-bit number, so it is of no use once the key is
    // destroyed.
    EXPECT_EQ(TLSRefFromKey(plain, &state), reinterpret_cast<uint64_t>(plain));
    TLSDestroyPrivateKey(plain);

    const std::vector<uint8_t> encrypted = MakeEncryptedTestKeyDer(keyPem, "open sesame");
    ASSERT_FALSE(encrypted.empty());
    // A missing password and a wrong one report the same code, so a caller cannot tell them apart
    // by it.
    const struct
    {
        const char* password;
        uint32_t code;
    } cases[] = { { nullptr, kTLSErrorInvalidPassword }, { "wrong", kTLSErrorInvalidPassword }, { "open sesame", 0 } };
    for (const auto& testCase : cases)
    {
        TLSErrorState keyState = TLSErrorStateCreate();
        mbedtls_pk_context* key = TLSParsePrivateKeyDer(encrypted.data(), encrypted.size(), testCase.password,
            testCase.password != nullptr ? std::strlen(testCase.password) : 0, &keyState);
        EXPECT_EQ(keyState.code, testCase.code) << (testCase.password ? testCase.password : "none");
        EXPECT_EQ(key != nullptr, testCase.code == 0);
        // The key is null in the two failing cases, so destroying null has to be allowed.
        TLSDestroyPrivateKey(key);
    }
    EXPECT_EQ(std::strlen(GetTLSPlaceholderKeyPassword()), 36u);
}

TEST(TLSInterface, VerifyChainReportsExpiryNameAndTrust)
{
    const Fixtures& fixtures = GetFixtures();
    mbedtls_x509_crt* authority = ChainOf(fixtures.valid.authorityDer);
    // Three of the cases break one thing each. Results are compared as whole values, so an extra
    // flag beside the expected one fails the test too.
    const struct
    {
        const std::vector<uint8_t>* leaf;
        const char* name;
        uint32_t expected;
    } cases[] = {
        { &fixtures.valid.serverDer, "vorel.test", 0 },
        { &fixtures.expired.serverDer, "vorel.test", kTLSVerifyExpired },
        { &fixtures.valid.serverDer, "other.test", kTLSVerifyNameMismatch },
        { &fixtures.selfSigned.serverDer, "vorel.test", kTLSVerifyNotTrusted },
    };
    for (const auto& testCase : cases)
    {
        mbedtls_x509_crt* leaf = ChainOf(*testCase.leaf);
        TLSErrorState state = TLSErrorStateCreate();
        // A chain's address serves as its handle here, as with keys.
        const uint32_t result = TLSVerifyChain(reinterpret_cast<uint64_t>(leaf), reinterpret_cast<uint64_t>(authority), testCase.name,
            std::strlen(testCase.name), nullptr, nullptr, &state);
        EXPECT_EQ(result, testCase.expected) << testCase.name;
        // A certificate that fails the checks is a result, not an error of the call, so the state
        // stays at 0.
        EXPECT_EQ(state.code, 0u);
        TLSDestroyCertChain(leaf);
    }

    // A callback sees each certificate and its answer decides; the fatal answer aborts.
    mbedtls_x509_crt* leaf = ChainOf(fixtures.expired.serverDer);
    // Returning 0 clears what was found, which lets the expired leaf pass. The lambda captures
    // nothing so that it converts to a plain function pointer; the counter travels through the
    // user pointer.
    auto acceptAll = [](void* calls, uint64_t, uint32_t, TLSErrorState*) -> uint32_t { ++*static_cast<int32_t*>(calls); return 0; };
    int32_t calls = 0;
    TLSErrorState state = TLSErrorStateCreate();
    EXPECT_EQ(TLSVerifyChain(reinterpret_cast<uint64_t>(leaf), reinterpret_cast<uint64_t>(authority), "vorel.test", 10, acceptAll, &calls, &state), 0u);
    EXPECT_GE(calls, 1);
    auto fatal = [](void*, uint64_t, uint32_t, TLSErrorState*) -> uint32_t { return kTLSVerifyFatal; };
    // Unlike ordinary flags, the fatal answer also raises a code. It can reuse the state as long
    // as the accepted run before it left the code at 0.
    EXPECT_EQ(TLSVerifyChain(reinterpret_cast<uint64_t>(leaf), reinterpret_cast<uint64_t>(authority), "vorel.test", 10, fatal, nullptr, &state),
        kTLSVerifyFatal);
    EXPECT_EQ(state.code, kTLSErrorVerificationAborted);
    TLSDestroyCertChain(leaf);
    TLSDestroyCertChain(authority);
}

// A connected pair of TCP sockets on 127.0.0.1.
struct SocketPair
{
    int client = -1;
    int server = -1;

    SocketPair()
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        // The port is still 0 from the empty initialiser, so the system picks a free one and
        // parallel runs do not collide.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener, 1);
        // Reads back the port that was picked; without this the client would connect to port 0.
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        client = socket(AF_INET, SOCK_STREAM, 0);
        // This can finish before accept is called, because the listening queue completes the
        // connection. That is why one thread can do both ends.
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        server = accept(listener, nullptr, nullptr);
        close(listener);
    }
    ~SocketPair()
    {
        close(client);
        close(server);
    }
};


// Owns the server's chain, key and context. The socket is passed by address and read through it
// during I/O, so the descriptor variable must outlive this object; the tests declare the
// SocketPair first.
struct ServerSide
{
    mbedtls_x509_crt* chain = nullptr;
    mbedtls_pk_context* key = nullptr;
    TLSContext* context = nullptr;

    ServerSide(const TestCertificates& certificates, int* socket)
    {
        TLSErrorState state = TLSErrorStateCreate();
        chain = ChainOf(certificates.serverDer);
        key = TLSParsePrivateKeyPem(certificates.serverKeyPem.c_str(), certificates.serverKeyPem.size(), nullptr, 0, &state);
        const TLSStreamCallbacks callbacks = { TLSTestSocketRead, TLSTestSocketWrite, socket };
        context = TLSNewServerContext(GetTLSInterface()->defaultProtocolRange, &callbacks, TLSRefFromCertChain(chain, &state), TLSRefFromKey(key, &state), &state);
    }
    ~ServerSide()
    {
        // The context goes first because it was set up with references to the key and the chain.
        TLSDestroyContext(context);
        TLSDestroyPrivateKey(key);
        TLSDestroyCertChain(chain);
    }
};

// The name is the host the client expects in the server's certificate. The caller destroys the
// context and keeps the socket variable alive until then.
TLSContext* NewClient(int* socket, const char* name)
{
    TLSErrorState state = TLSErrorStateCreate();
    const TLSStreamCallbacks callbacks = { TLSTestSocketRead, TLSTestSocketWrite, socket };
    return TLSNewClientContext(GetTLSInterface()->defaultProtocolRange, &callbacks, name, std::strlen(name), &state);
}

// Both handshakes, each on its own thread; a failing client closes its end so the server stops.
uint32_t ShakeHands(TLSContext* client, TLSContext* server, int clientSocket, TLSErrorState& clientState)
{
    // Each side waits for the other's messages, so running both handshakes in turn on one thread
    // would block. The server's own error is not reported.
    std::thread serverThread([&] {
        TLSErrorState serverState = TLSErrorStateCreate();
        TLSStepHandshake(server, &serverState);
    });
    clientState = TLSErrorStateCreate();
    const uint32_t result = TLSStepHandshake(client, &clientState);
    // Wakes a server still waiting in a read, which would otherwise keep the join below from
    // returning. It shuts down rather than closes, since SocketPair closes the descriptor later.
    if (clientState.code != 0)
        shutdown(clientSocket, SHUT_RDWR);
    serverThread.join();
    return result;
}

TEST(TLSInterface, ClientAndServerMoveAMebibyteEachWayThenCloseNotify)
{
    const Fixtures& fixtures = GetFixtures();
    SocketPair sockets;
    ServerSide server(fixtures.valid, &sockets.server);
    ASSERT_NE(server.context, nullptr);
    TLSContext* client = NewClient(&sockets.client, "vorel.test");
    ASSERT_NE(client, nullptr);

    // Before the handshake there is no protocol to report: the answer is 3 along with an
    // invalid-state code.
    TLSErrorState early = TLSErrorStateCreate();
    EXPECT_EQ(TLSNegotiatedProtocol(client, &early), 3u);
    EXPECT_EQ(early.code, kTLSErrorInvalidState);

    // The authority is not among the trust anchors in this test, so the client needs a verifier
    // that accepts the server.
    auto accept = [](void*, uint64_t, TLSErrorState*) -> uint32_t { return 0; };
    TLSErrorState state = TLSErrorStateCreate();
    TLSSetVerifier(client, accept, nullptr, &state);
    // The second value does not fit the 16 bits of a TLS suite number, and one bad entry is enough
    // to reject the call.
    const uint32_t suites[] = { 0xC02B, 0xFFFFFF };
    TLSSetCipherSuiteList(client, suites, 2, &state);
    EXPECT_EQ(state.code, kTLSErrorInvalidArgument) << "the whole list is refused";
    state = TLSErrorStateCreate();
    TLSErrorState clientState;
    EXPECT_EQ(ShakeHands(client, server.context, sockets.client, clientState), 0u);
    ASSERT_EQ(clientState.code, 0u);
    EXPECT_EQ(TLSNegotiatedProtocol(client, &state), 2u);
    EXPECT_NE(TLSNegotiatedCipherSuite(client, &state), 0u);

    // 1,048,576 bytes need at least 64 TLS records of up to 16,384 bytes, so the transfer cannot
    // pass in a single record.
    const size_t kBytes = 1 << 20;
    std::vector<uint8_t> outgoing(kBytes);
    TLSFillRandom(outgoing.data(), outgoing.size(), &state);
    ASSERT_EQ(state.code, 0u);
    // A call may take just part of the data, so the loop advances by the returned count and stops
    // on the first error.
    auto sendAll = [](TLSContext* context, const std::vector<uint8_t>& data) {
        TLSErrorState sendState = TLSErrorStateCreate();
        for (size_t at = 0; at < data.size() && sendState.code == 0;)
            at += TLSSend(context, data.data() + at, data.size() - at, &sendState);
        return sendState.code;
    };
    // The result keeps its full size even after an error, with zeros in the unread part, so a
    // short transfer shows up in the comparison.
    auto receiveAll = [](TLSContext* context, size_t count) {
        std::vector<uint8_t> data(count);
        TLSErrorState receiveState = TLSErrorStateCreate();
        for (size_t at = 0; at < count && receiveState.code == 0;)
            at += TLSReceive(context, data.data() + at, count - at, &receiveState);
        return data;
    };
    std::vector<uint8_t> atServer;
    // The reader runs alongside the sender because a mebibyte can fill the socket buffers, and the
    // sender would then block for good.
    std::thread reader([&] { atServer = receiveAll(server.context, kBytes); });
    EXPECT_EQ(sendAll(client, outgoing), 0u);
    reader.join();
    EXPECT_EQ(atServer, outgoing);
    std::vector<uint8_t> atClient;
    std::thread clientReader([&] { atClient = receiveAll(client, kBytes); });
    // Sends back what the server received, so comparing with the original data at the client
    // covers both directions.
    EXPECT_EQ(sendAll(server.context, atServer), 0u);
    clientReader.join();
    EXPECT_EQ(atClient, outgoing);

    TLSSendCloseNotify(client, &state);
    EXPECT_EQ(state.code, 0u);
    uint8_t byte = 0;
    TLSErrorState closed = TLSErrorStateCreate();
    // An orderly close reads as 0 bytes with the stream-closed code, which tells it apart from
    // other failures.
    EXPECT_EQ(TLSReceive(server.context, &byte, 1, &closed), 0u);
    EXPECT_EQ(closed.code, kTLSErrorStreamClosed);
    TLSDestroyContext(client);
}

TEST(TLSInterface, ClientHandshakeAgainstBadServersFailsUnlessAVerifierAccepts)
{
    const Fixtures& fixtures = GetFixtures();
    // Makes the test authority trusted, so the valid server passes without a verifier and the
    // failures come from the leaves themselves.
    ASSERT_TRUE(SecTrustAddAnchorCertificate(fixtures.valid.authorityDer.data(), fixtures.valid.authorityDer.size()));
    // The self-signed server appears twice: refused by the default check, then accepted because
    // the verifier's answer replaces it.
    const struct
    {
        const TestCertificates* server;
        bool withVerifier;
        uint32_t code;
    } cases[] = {
        { &fixtures.valid, false, 0 },
        { &fixtures.expired, false, kTLSErrorInternal },
        { &fixtures.wrongHost, false, kTLSErrorInternal },
        { &fixtures.selfSigned, false, kTLSErrorInternal },
        { &fixtures.selfSigned, true, 0 },
    };
    for (const auto& testCase : cases)
    {
        // A connection is used up by its handshake, so each case gets a new pair.
        SocketPair sockets;
        ServerSide server(*testCase.server, &sockets.server);
        TLSContext* client = NewClient(&sockets.client, "vorel.test");
        if (testCase.withVerifier)
        {
            TLSErrorState state = TLSErrorStateCreate();
            TLSSetVerifier(client, [](void*, uint64_t, TLSErrorState*) -> uint32_t { return 0; }, nullptr, &state);
        }
        TLSErrorState clientState;
        ShakeHands(client, server.context, sockets.client, clientState);
        EXPECT_EQ(clientState.code, testCase.code);
        TLSDestroyContext(client);
    }
    // The added anchor outlives the contexts, so it is removed to keep later tests from trusting
    // this authority.
    SecTrustRemoveAddedAnchorCertificates();
}

TEST(TLSThreading, MutexCallbacksLockAndRefuseAMissingMutex)
{
    // A record without a mutex, and a null record, must give the error code rather than crash.
    TLSThreadingMutex record = { nullptr };
    EXPECT_EQ(TLSMutexLock(&record), kTLSThreadingMutexError);
    EXPECT_EQ(TLSMutexUnlock(nullptr), kTLSThreadingMutexError);
    TLSMutexInit(&record);
    ASSERT_NE(record.mutex, nullptr);
    EXPECT_EQ(TLSMutexLock(&record), 0);
    // Starts as true so that the check fails unless the other thread really tried and was refused.
    bool lockedElsewhere = true;
    // Tried from a second thread, because what the owning thread gets may depend on whether the
    // mutex is recursive.
    std::thread other([&] { lockedElsewhere = record.mutex->TryLock(); });
    other.join();
    EXPECT_FALSE(lockedElsewhere);
    EXPECT_EQ(TLSMutexUnlock(&record), 0);
    TLSMutexFree(&record);
    // Free also clears the pointer, so the record is back in the state that locking refuses.
    EXPECT_EQ(record.mutex, nullptr);
}
}
