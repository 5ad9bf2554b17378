// Web requests over loopback beside libcurl (a fresh easy handle per request, as the URL
// connection makes a fresh connection per request): 32 downloads of 1 MiB and 300 GETs of 100
// bytes, bodies checked on both sides. Then the TLS interface's TLSSend/TLSReceive moving 64 MiB
// beside mbedTLS's own mbedtls_ssl_write/read over the same kind of socket pair.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Classes/Vorel/WWWConnection.h"
#include "Modules/TLS/TLSInterface.h"
#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "Runtime/Testing/Network/LoopbackServer.h"
#include "Runtime/Testing/Network/TLSTestStreams.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
const size_t kLargeBody = 1 << 20;
const int kLargeCount = 32;
const size_t kSmallBody = 100;
const int kSmallCount = 300;
// 64 MiB is 67,108,864 bytes, which is exactly 4096 pieces of 16,384.
const size_t kTlsBytes = 64u << 20;
const size_t kTlsPiece = 16384;

// States the body's length, so a client knows where the reply ends without waiting for the
// connection to close.
std::string Reply(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Servers
{
    // The bodies are declared before the server, so they exist before it can answer and are
    // destroyed after it. Its handler captures this, so the object must stay where it was built.
    std::string large = std::string(kLargeBody, 'L');
    std::string small = std::string(kSmallBody, 's');
    LoopbackServer server { [this](const LoopbackServer::Request& request) {
        // A request line without "/large" gets the small body, whatever its path.
        return Reply(request.requestLine.find("/large") != std::string::npos ? large : small);
    } };
};

Servers& GetServers()
{
    // Started by the first benchmark that asks for it and then shared. The benchmarks call this
    // ahead of their timed loops, so starting the server is not measured.
    static Servers servers;
    return servers;
}

// One request to its end; the main thread only polls, as the player's frame would, and sleeps
// between polls so that the request's threads get the processor.
bool EngineGet(const std::string& url, const std::string& expected)
{
    VorelWebRequest* request = VorelWebRequest::Create();
    request->SetUrl(url.c_str());
    DownloadHandlerBuffer* handler = CreateDownloadHandlerBuffer(nullptr);
    request->SetDownloadHandler(handler);
    request->Begin();
    // The polling sleep is part of the measured time: a request can finish up to one sleep before
    // it is noticed, which weighs more on the small GETs than on the large downloads.
    while (!request->IsDone())
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    // Done may also mean failed, so the state is tested first. The size is compared before the
    // bytes, which keeps memcmp within the received data.
    const bool good = request->GetState() == kWebRequestStateDone && handler->GetDataSize() == expected.size()
        && std::memcmp(handler->GetData(), expected.data(), expected.size()) == 0;
    // Released only after the comparison, which still reads the handler's buffer.
    handler->Release();
    request->Release();
    return good;
}

size_t AppendBody(char* data, size_t size, size_t count, void* body)
{
    // libcurl may deliver a body in several parts, so each is appended. Returning a count other
    // than the one offered would make it abort the transfer.
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

bool CurlGet(const std::string& url, const std::string& expected)
{
    CURL* handle = curl_easy_init();
    std::string body;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendBody);
    // The callback casts this pointer back to std::string, so exactly that type has to be passed.
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    // CURLE_OK covers the transfer and not the HTTP status, so the body comparison is what catches
    // a wrong reply.
    return result == CURLE_OK && body == expected;
}

void WebRequest_Large_Engine(benchmark::State& state)
{
    Servers& servers = GetServers();
    const std::string url = servers.server.Url("/large");
    for (auto _ : state)
    {
        for (int index = 0; index < kLargeCount; ++index)
        {
            // A wrong body marks the benchmark as failed, so its time is not reported as a valid
            // result.
            if (!EngineGet(url, servers.large))
                state.SkipWithError("body differs");
        }
    }
    // One iteration moves 32 * 1,048,576 = 33,554,432 body bytes; headers are not counted.
    state.SetBytesProcessed(state.iterations() * kLargeCount * static_cast<int64_t>(kLargeBody));
}

void WebRequest_Large_Curl(benchmark::State& state)
{
    Servers& servers = GetServers();
    const std::string url = servers.server.Url("/large");
    for (auto _ : state)
    {
        for (int index = 0; index < kLargeCount; ++index)
        {
            if (!CurlGet(url, servers.large))
                state.SkipWithError("body differs");
        }
    }
    state.SetBytesProcessed(state.iterations() * kLargeCount * static_cast<int64_t>(kLargeBody));
}

void WebRequest_Small_Engine(benchmark::State& state)
{
    Servers& servers = GetServers();
    const std::string url = servers.server.Url("/small");
    for (auto _ : state)
    {
        // An iteration carries just 30,000 body bytes over 300 requests, so the time shows the
        // cost per request more than the cost of copying.
        for (int index = 0; index < kSmallCount; ++index)
        {
            if (!EngineGet(url, servers.small))
                state.SkipWithError("body differs");
        }
    }
}

void WebRequest_Small_Curl(benchmark::State& state)
{
    Servers& servers = GetServers();
    const std::string url = servers.server.Url("/small");
    for (auto _ : state)
    {
        for (int index = 0; index < kSmallCount; ++index)
        {
            if (!CurlGet(url, servers.small))
                state.SkipWithError("body differs");
        }
    }
}

// Wall-clock time is needed because much of the work happens on other threads or in waiting, which
// the calling thread's CPU time would miss. Both options also become part of the reported name,
// "/iterations:1/real_time", which PrintLimits has to repeat.
BENCHMARK(WebRequest_Large_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(WebRequest_Large_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(WebRequest_Small_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(WebRequest_Small_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// TLS over a Unix socket pair.
struct SocketPair
{
    // The stream callbacks receive the addresses of these entries, so the pair must outlive the
    // connections using it.
    int fds[2] = { -1, -1 };
    SocketPair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fds); }
    ~SocketPair()
    {
        close(fds[0]);
        close(fds[1]);
    }
};


uint32_t AcceptAny(void*, uint64_t, TLSErrorState*)
{
    // Accepts whatever certificate is presented, so the client does no verification, like the
    // direct mbedTLS side.
    return 0;
}

const TestCertificates& Certificates()
{
    // Generated once, so both TLS benchmarks use the same certificate and key, and the generation
    // stays out of the timed loops.
    static const TestCertificates certificates = MakeTestCertificates("vorel.test");
    return certificates;
}

void TLS_Transfer_Engine(benchmark::State& state)
{
    SocketPair sockets;
    // One error state runs through the setup calls and the client's handshake and is read once
    // after it.
    TLSErrorState error = TLSErrorStateCreate();
    mbedtls_x509_crt* chain = TLSChainFromDer(Certificates().serverDer.data(), Certificates().serverDer.size(), &error);
    mbedtls_pk_context* key = TLSParsePrivateKeyPem(Certificates().serverKeyPem.c_str(), Certificates().serverKeyPem.size(), nullptr, 0, &error);
    const TLSStreamCallbacks serverStream = { TLSTestSocketRead, TLSTestSocketWrite, &sockets.fds[0] };
    const TLSStreamCallbacks clientStream = { TLSTestSocketRead, TLSTestSocketWrite, &sockets.fds[1] };
    const uint64_t range = GetTLSInterface()->defaultProtocolRange;
    TLSContext* server = TLSNewServerContext(range, &serverStream, TLSRefFromCertChain(chain, &error), TLSRefFromKey(key, &error), &error);
    TLSContext* client = TLSNewClientContext(range, &clientStream, "vorel.test", 10, &error);
    TLSSetVerifier(client, AcceptAny, nullptr, &error);
    // Each side waits for the other's messages, so the two handshakes need two threads; run one
    // after the other, the first would block for good.
    std::thread handshake([&] {
        TLSErrorState serverError = TLSErrorStateCreate();
        TLSStepHandshake(server, &serverError);
    });
    TLSStepHandshake(client, &error);
    handshake.join();
    if (error.code != 0)
        state.SkipWithError("handshake failed");
    std::vector<uint8_t> piece(kTlsPiece, 0x5A);
    std::vector<uint8_t> incoming(kTlsPiece);
    for (auto _ : state)
    {
        // The socket buffers cannot hold 64 MiB, so sending everything before reading would block.
        // The sender therefore runs beside the receiving loop and keeps its own error state.
        std::thread sender([&] {
            TLSErrorState sendError = TLSErrorStateCreate();
            // Advances by what was really accepted, and the minimum keeps the last piece from
            // passing the total. An error ends the loop, so it cannot spin without progress.
            for (size_t sent = 0; sent < kTlsBytes && sendError.code == 0;)
                sent += TLSSend(client, piece.data(), std::min(kTlsPiece, kTlsBytes - sent), &sendError);
        });
        TLSErrorState receiveError = TLSErrorStateCreate();
        // A receive may return less than the buffer holds, so the loop counts bytes and not calls.
        for (size_t received = 0; received < kTlsBytes && receiveError.code == 0;)
            received += TLSReceive(server, incoming.data(), incoming.size(), &receiveError);
        sender.join();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTlsBytes));
    // The contexts go first, since the server was created with references to the key and chain.
    TLSDestroyContext(client);
    TLSDestroyContext(server);
    TLSDestroyPrivateKey(key);
    TLSDestroyCertChain(chain);
}

int RawSend(void* socket, const unsigned char* bytes, size_t length)
{
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE could
    // end the whole program.
    const ssize_t sent = send(*static_cast<int*>(socket), bytes, length, MSG_NOSIGNAL);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int RawReceive(void* socket, unsigned char* bytes, size_t length)
{
    const ssize_t received = recv(*static_cast<int*>(socket), bytes, length, 0);
    // A result of 0 is passed on unchanged, which mbedTLS takes as the end of the connection.
    return received < 0 ? -1 : static_cast<int>(received);
}

// mbedTLS used directly: the same certificate, no verification on either side.
struct RawEndpoint
{
    // These structures point at one another: ssl at config, config at the chain, key and random
    // generator, and random at entropy. An endpoint must therefore not be copied or moved once
    // constructed.
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt chain;
    mbedtls_pk_context key;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;

    RawEndpoint(int endpoint, int* socket)
    {
        // Everything is initialised on both sides, including the chain and key that a client never
        // fills, because the destructor frees them all regardless.
        mbedtls_ssl_init(&ssl);
        mbedtls_ssl_config_init(&config);
        mbedtls_x509_crt_init(&chain);
        mbedtls_pk_init(&key);
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&random);
        // Seeded before the generator is given to the configuration, as the handshake draws its
        // random values from it.
        mbedtls_ctr_drbg_seed(&random, mbedtls_entropy_func, &entropy, nullptr, 0);
        mbedtls_ssl_config_defaults(&config, endpoint, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
        mbedtls_ssl_conf_rng(&config, mbedtls_ctr_drbg_random, &random);
        mbedtls_ssl_conf_authmode(&config, MBEDTLS_SSL_VERIFY_NONE);
        if (endpoint == MBEDTLS_SSL_IS_SERVER)
        {
            mbedtls_x509_crt_parse_der(&chain, Certificates().serverDer.data(), Certificates().serverDer.size());
            // mbedTLS recognises PEM text by its terminating zero, which has to be counted in the
            // length, hence the + 1.
            mbedtls_pk_parse_key(&key, reinterpret_cast<const unsigned char*>(Certificates().serverKeyPem.c_str()), Certificates().serverKeyPem.size() + 1, nullptr, 0);
            mbedtls_ssl_conf_own_cert(&config, &chain, &key);
        }
        // Comes after the configuration is complete, because the context refers to it rather than
        // taking a copy.
        mbedtls_ssl_setup(&ssl, &config);
        mbedtls_ssl_set_bio(&ssl, socket, RawSend, RawReceive, nullptr);
    }
    ~RawEndpoint()
    {
        // The context is freed before what it refers to, and the random generator before its
        // entropy source.
        mbedtls_ssl_free(&ssl);
        mbedtls_ssl_config_free(&config);
        mbedtls_x509_crt_free(&chain);
        mbedtls_pk_free(&key);
        mbedtls_ctr_drbg_free(&random);
        mbedtls_entropy_free(&entropy);
    }
};

void TLS_Transfer_MbedTLS(benchmark::State& state)
{
    // Declared first and so destroyed last, after both endpoints that hold pointers to its
    // descriptors.
    SocketPair sockets;
    RawEndpoint server(MBEDTLS_SSL_IS_SERVER, &sockets.fds[0]);
    RawEndpoint client(MBEDTLS_SSL_IS_CLIENT, &sockets.fds[1]);
    // Written by the handshake thread and read only after the join, so it needs no lock.
    int serverResult = 0;
    std::thread handshake([&] { serverResult = mbedtls_ssl_handshake(&server.ssl); });
    const int clientResult = mbedtls_ssl_handshake(&client.ssl);
    handshake.join();
    if (serverResult != 0 || clientResult != 0)
        state.SkipWithError("handshake failed");
    std::vector<uint8_t> piece(kTlsPiece, 0x5A);
    std::vector<uint8_t> incoming(kTlsPiece);
    for (auto _ : state)
    {
        std::thread sender([&] {
            for (size_t sent = 0; sent < kTlsBytes;)
            {
                const int written = mbedtls_ssl_write(&client.ssl, piece.data(), std::min(kTlsPiece, kTlsBytes - sent));
                // Zero or an error ends the sender, and the partial count is otherwise added as it
                // stands, so a short write is continued from the next call.
                if (written <= 0)
                    return;
                sent += static_cast<size_t>(written);
            }
        });
        for (size_t received = 0; received < kTlsBytes;)
        {
            // Returns the bytes available from a record, possibly fewer than asked for; the loop
            // goes on until the total is reached or the read fails.
            const int read = mbedtls_ssl_read(&server.ssl, incoming.data(), incoming.size());
            if (read <= 0)
                break;
            received += static_cast<size_t>(read);
        }
        sender.join();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTlsBytes));
}

BENCHMARK(TLS_Transfer_MbedTLS)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(TLS_Transfer_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void AfterStart()
{
    // Done once here, before any request runs, because libcurl's global setup should precede its
    // other use and any threads using it.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    InstallWWWConnectionCalls();
}

void PrintLimits(const MedianCollector& times)
{
    // Time ratios: at half libcurl's throughput the engine takes twice its time.
    times.PrintRatioWithinLimit("32 downloads of 1 MiB (time)", "WebRequest_Large_Curl/iterations:1/real_time",
        "WebRequest_Large_Engine/iterations:1/real_time", 2.0);
    times.PrintRatioWithinLimit("300 GETs of 100 bytes (time)", "WebRequest_Small_Curl/iterations:1/real_time",
        "WebRequest_Small_Engine/iterations:1/real_time", 3.0);
    // 1 / 0.9 is about 1.11: to keep 90% of mbedTLS's throughput, a transfer that takes it 900 ms
    // may take the engine 1000 ms.
    times.PrintRatioWithinLimit("64 MiB through TLS (time)", "TLS_Transfer_MbedTLS/iterations:1/real_time",
        "TLS_Transfer_Engine/iterations:1/real_time", 1.0 / 0.9);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    // The global setup has to run before the first benchmark, since both the libcurl and the
    // engine requests depend on it.
    program.afterStart = AfterStart;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
