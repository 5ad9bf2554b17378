#include "Platform/iOS/Network/NSURLConnection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Foundation/NSOperationQueue.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Network/BoundStreamPair.h"
#include "Platform/iOS/Network/SecTrust.h"

const char* const NSURLAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";
const char* const NSURLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";

namespace
{
// How long the process's end waits for the connection threads once it has cancelled what they
// load.
const double kExitWaitSeconds = 10.0;

// Connections started and not yet ended, for the process's end to cancel.
std::mutex s_LiveMutex;
std::vector<std::weak_ptr<NSURLConnection>>* s_LiveConnections = nullptr;

void EndConnectionThreads();

// The connection threads, shared by every connection: a started connection waits for one when
// all are busy, so any number of requests started at once runs on a bounded set of threads.
// Never destroyed (a thread left running at the process's end still uses it); the threads end
// with the process, before its exit handlers registered earlier run.
NSOperationQueue& ConnectionThreads()
{
    static NSOperationQueue* threads = [] {
        NSOperationQueue* queue = new NSOperationQueue("com.vorel.player.URLConnectionThreads", std::clamp(4 * GetHostProcessorCount(), 16, 64));
        std::atexit(EndConnectionThreads);
        return queue;
    }();
    return *threads;
}

void AddLiveConnection(const std::shared_ptr<NSURLConnection>& connection)
{
    std::lock_guard<std::mutex> lock(s_LiveMutex);
    if (s_LiveConnections == nullptr)
        s_LiveConnections = new std::vector<std::weak_ptr<NSURLConnection>>();
    s_LiveConnections->push_back(connection);
}

// Drops the connection and those already gone, without taking a reference to any.
void RemoveLiveConnection(const std::shared_ptr<NSURLConnection>& connection)
{
    std::lock_guard<std::mutex> lock(s_LiveMutex);
    std::erase_if(*s_LiveConnections, [&](const std::weak_ptr<NSURLConnection>& live) {
        return live.expired() || (!live.owner_before(connection) && !connection.owner_before(live));
    });
}

// No connection thread runs past the process's end: what they load is cancelled (no delegate
// call begins afterwards) and the threads are waited for, within the bound.
void EndConnectionThreads()
{
    std::vector<std::shared_ptr<NSURLConnection>> live;
    {
        std::lock_guard<std::mutex> lock(s_LiveMutex);
        for (size_t index = 0; s_LiveConnections != nullptr && index < s_LiveConnections->size(); ++index)
        {
            if (std::shared_ptr<NSURLConnection> held = (*s_LiveConnections)[index].lock())
                live.push_back(std::move(held));
        }
    }
    for (const std::shared_ptr<NSURLConnection>& connection : live)
        connection->Cancel();
    live.clear();
    if (!ConnectionThreads().Stop(kExitWaitSeconds))
        NSLog("URL connections: a connection thread still ran %.0f seconds after the process began to end; it is left to end on its own", kExitWaitSeconds);
}

// Wakes a connection thread once when its delegate call has run on the delegate queue. It lives
// as long as its thread, so the release may touch it after the waiter has already moved on.
std::binary_semaphore& DeliveredSignal()
{
    thread_local std::binary_semaphore delivered { 0 };
    return delivered;
}

// A folded value (CR LF followed by spaces or tabs) written on one line: the folds become single
// spaces, so no line break of a value can end the header block or start a header of its own.
std::string UnfoldHeaderValue(const std::string& value)
{
    std::string unfolded;
    unfolded.reserve(value.size());
    for (size_t index = 0; index < value.size(); ++index)
    {
        if (value[index] == '\r' && index + 2 < value.size() && value[index + 1] == '\n' && (value[index + 2] == ' ' || value[index + 2] == '\t'))
        {
            index += 2;
            while (index + 1 < value.size() && (value[index + 1] == ' ' || value[index + 1] == '\t'))
                ++index;
            unfolded += ' ';
            continue;
        }
        unfolded += value[index];
    }
    return unfolded;
}
using Clock = std::chrono::steady_clock;

const size_t kMaxResponseHeadBytes = 64 * 1024;
const size_t kMaxChunkLineBytes = 1024;
// A received block is handed to the delegate whole, so each block costs one hand-over; larger
// blocks mean fewer of them on a fast connection, while a slow one still delivers what came.
const size_t kReceiveBlockBytes = 128 * 1024;
const size_t kUploadChunkBytes = 1024;
const int kMaxRedirects = 16;
const int64_t NSURLErrorHTTPTooManyRedirects = -1007;

std::atomic<NSURLConnection::HostResolver> s_HostResolver { nullptr };

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return tolower(static_cast<unsigned char>(x)) == tolower(static_cast<unsigned char>(y)); });
}

std::string BareHost(const std::string& host)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

bool SystemResolve(const std::string& host, int32_t port, std::vector<sockaddr_storage>& addresses)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(BareHost(host).c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
    {
        sockaddr_storage address = {};
        memcpy(&address, entry->ai_addr, std::min<size_t>(entry->ai_addrlen, sizeof(address)));
        addresses.push_back(address);
    }
    freeaddrinfo(found);
    return !addresses.empty();
}

socklen_t AddressLength(const sockaddr_storage& address)
{
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

enum class IOStatus
{
    Ok,
    Closed,     // the peer closed the connection
    TimedOut,
    Cancelled,
    Failed,
    TooLong,    // a line or head over its bound
};

int64_t ErrorForStatus(IOStatus status)
{
    return status == IOStatus::TimedOut ? NSURLErrorTimedOut : NSURLErrorNetworkConnectionLost;
}

// One connection to a server: a socket, with TLS over it for "https". Every wait ends at the
// idle timeout or when the connection is cancelled.
class Link
{
public:
    Link(int wakeFd, double timeoutSeconds)
        : m_WakeFd(wakeFd)
        , m_Timeout(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(timeoutSeconds > 0 ? timeoutSeconds : 60.0, 1e9))))
    {
        mbedtls_ssl_init(&m_Ssl);
        mbedtls_ssl_config_init(&m_Config);
    }

    ~Link()
    {
        if (m_Tls)
            mbedtls_ssl_close_notify(&m_Ssl);
        mbedtls_ssl_free(&m_Ssl);
        mbedtls_ssl_config_free(&m_Config);
        if (m_HasRandom)
        {
            mbedtls_ctr_drbg_free(&m_Random);
            mbedtls_entropy_free(&m_Entropy);
        }
        if (m_Socket >= 0)
            close(m_Socket);
    }

    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    Clock::duration Timeout() const { return m_Timeout; }

    // 0, or the error code; IOStatus::Cancelled through *status.
    int64_t Connect(const NSURL& url, IOStatus* status)
    {
        *status = IOStatus::Ok;
        std::vector<sockaddr_storage> addresses;
        NSURLConnection::HostResolver resolver = s_HostResolver.load();
        if (!(resolver != nullptr ? resolver : SystemResolve)(url.Host(), url.Port(), addresses))
            return NSURLErrorCannotFindHost;
        int64_t error = NSURLErrorCannotConnectToHost;
        for (const sockaddr_storage& address : addresses)
        {
            error = ConnectTo(address, status);
            if (error == 0 || *status == IOStatus::Cancelled || error == NSURLErrorTimedOut)
                return error;
        }
        return error;
    }

    // Performs the TLS handshake and collects the server's chain; 0, or the error code.
    int64_t StartTLS(const std::string& host, SecTrust& trust, IOStatus* status)
    {
        *status = IOStatus::Ok;
        static const char kPersonalisation[] = "NSURLConnection";
        // The random generator is made only for TLS: gathering its entropy costs more than a
        // whole plain request.
        if (!m_HasRandom)
        {
            mbedtls_entropy_init(&m_Entropy);
            mbedtls_ctr_drbg_init(&m_Random);
            m_HasRandom = true;
        }
        if (mbedtls_ctr_drbg_seed(&m_Random, mbedtls_entropy_func, &m_Entropy, reinterpret_cast<const unsigned char*>(kPersonalisation), sizeof(kPersonalisation)) != 0
            || mbedtls_ssl_config_defaults(&m_Config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT) != 0)
            return NSURLErrorSecureConnectionFailed;
        // The chain is judged by the trust evaluation that follows, not inside the handshake.
        mbedtls_ssl_conf_authmode(&m_Config, MBEDTLS_SSL_VERIFY_NONE);
        mbedtls_ssl_conf_rng(&m_Config, mbedtls_ctr_drbg_random, &m_Random);
        if (mbedtls_ssl_setup(&m_Ssl, &m_Config) != 0 || mbedtls_ssl_set_hostname(&m_Ssl, BareHost(host).c_str()) != 0)
            return NSURLErrorSecureConnectionFailed;
        mbedtls_ssl_set_bio(&m_Ssl, this, SendToSocket, ReceiveFromSocket, nullptr);
        m_LastStatus = IOStatus::Ok;
        if (mbedtls_ssl_handshake(&m_Ssl) != 0)
        {
            *status = m_LastStatus;
            return m_LastStatus == IOStatus::TimedOut ? NSURLErrorTimedOut : NSURLErrorSecureConnectionFailed;
        }
        m_Tls = true;
        trust.host = BareHost(host);
        for (const mbedtls_x509_crt* certificate = mbedtls_ssl_get_peer_cert(&m_Ssl); certificate != nullptr && certificate->raw.len > 0; certificate = certificate->next)
            trust.certificates.emplace_back(certificate->raw.p, certificate->raw.p + certificate->raw.len);
        return 0;
    }

    IOStatus SendAll(const void* bytes, size_t length)
    {
        const unsigned char* at = static_cast<const unsigned char*>(bytes);
        while (length > 0)
        {
            m_LastStatus = IOStatus::Ok;
            const int sent = m_Tls ? mbedtls_ssl_write(&m_Ssl, at, length) : SendToSocket(this, at, length);
            if (sent <= 0)
                return m_LastStatus != IOStatus::Ok ? m_LastStatus : IOStatus::Failed;
            at += sent;
            length -= static_cast<size_t>(sent);
        }
        return IOStatus::Ok;
    }

    IOStatus SendAll(const std::string& text) { return SendAll(text.data(), text.size()); }

    // At least one byte, or the reason there is none.
    IOStatus Receive(uint8_t* out, size_t capacity, size_t* count)
    {
        *count = 0;
        m_LastStatus = IOStatus::Ok;
        const int received = m_Tls ? mbedtls_ssl_read(&m_Ssl, out, capacity) : ReceiveFromSocket(this, out, capacity);
        if (received > 0)
        {
            *count = static_cast<size_t>(received);
            return IOStatus::Ok;
        }
        if (received == 0 || received == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY || received == MBEDTLS_ERR_SSL_CONN_EOF)
            return IOStatus::Closed;
        return m_LastStatus != IOStatus::Ok ? m_LastStatus : IOStatus::Failed;
    }

private:
    // Waits until the socket is ready for `events`, the timeout passes or the connection is cancelled.
    IOStatus WaitFor(short events)
    {
        const Clock::time_point deadline = Clock::now() + m_Timeout;
        for (;;)
        {
            pollfd watched[2] = { { m_Socket, events, 0 }, { m_WakeFd, POLLIN, 0 } };
            const Clock::duration left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return IOStatus::TimedOut;
            const int64_t leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
            const int ready = poll(watched, 2, static_cast<int>(std::min<int64_t>(leftMs, 60 * 1000)));
            if (ready < 0 && errno != EINTR)
                return IOStatus::Failed;
            if (ready <= 0)
                continue;
            if (watched[1].revents != 0)
                return IOStatus::Cancelled;
            if (watched[0].revents != 0)
                return IOStatus::Ok;
        }
    }

    int64_t ConnectTo(const sockaddr_storage& address, IOStatus* status)
    {
        if (m_Socket >= 0)
            close(m_Socket);
        m_Socket = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_Socket < 0)
            return NSURLErrorCannotConnectToHost;
        if (connect(m_Socket, reinterpret_cast<const sockaddr*>(&address), AddressLength(address)) == 0)
            return 0;
        if (errno != EINPROGRESS)
            return NSURLErrorCannotConnectToHost;
        *status = WaitFor(POLLOUT);
        if (*status == IOStatus::TimedOut)
            return NSURLErrorTimedOut;
        if (*status != IOStatus::Ok)
            return NSURLErrorCannotConnectToHost;
        int socketError = 0;
        socklen_t size = sizeof(socketError);
        getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &socketError, &size);
        return socketError == 0 ? 0 : NSURLErrorCannotConnectToHost;
    }

    static int SendToSocket(void* context, const unsigned char* bytes, size_t length)
    {
        Link* link = static_cast<Link*>(context);
        for (;;)
        {
            const ssize_t sent = send(link->m_Socket, bytes, length, MSG_NOSIGNAL);
            if (sent >= 0)
                return static_cast<int>(sent);
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            {
                link->m_LastStatus = IOStatus::Closed;
                return MBEDTLS_ERR_NET_SEND_FAILED;
            }
            link->m_LastStatus = link->WaitFor(POLLOUT);
            if (link->m_LastStatus != IOStatus::Ok)
                return MBEDTLS_ERR_NET_SEND_FAILED;
        }
    }

    static int ReceiveFromSocket(void* context, unsigned char* out, size_t capacity)
    {
        Link* link = static_cast<Link*>(context);
        for (;;)
        {
            const ssize_t received = recv(link->m_Socket, out, capacity, 0);
            if (received >= 0)
                return static_cast<int>(received);
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            {
                link->m_LastStatus = IOStatus::Closed;
                return MBEDTLS_ERR_NET_RECV_FAILED;
            }
            link->m_LastStatus = link->WaitFor(POLLIN);
            if (link->m_LastStatus != IOStatus::Ok)
                return MBEDTLS_ERR_NET_RECV_FAILED;
        }
    }

    int m_Socket = -1;
    const int m_WakeFd;
    const Clock::duration m_Timeout;
    IOStatus m_LastStatus = IOStatus::Ok;  // why the last socket call failed
    bool m_Tls = false;
    bool m_HasRandom = false;  // the entropy and generator below are initialised
    mbedtls_ssl_context m_Ssl;
    mbedtls_ssl_config m_Config;
    mbedtls_entropy_context m_Entropy;
    mbedtls_ctr_drbg_context m_Random;
};

// Buffered reading of a response from a link, within the bounds given.
class ResponseReader
{
public:
    explicit ResponseReader(Link& link)
        : m_Link(link)
    {
    }

    // A line ending in CRLF (or LF), without its ending; TooLong when no end comes within `limit`
    // bytes (at most the bound on a response's head).
    IOStatus ReadLine(std::string& line, size_t limit)
    {
        for (size_t scanned = 0;;)
        {
            const size_t available = Buffered();
            const uint8_t* begin = m_Data.get() + m_Read;
            const uint8_t* end = available > scanned ? static_cast<const uint8_t*>(memchr(begin + scanned, '\n', available - scanned)) : nullptr;
            if (end != nullptr)
            {
                const size_t length = static_cast<size_t>(end - begin) + 1;
                if (length > limit)
                    return IOStatus::TooLong;
                line.assign(reinterpret_cast<const char*>(begin), length - 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                m_Read += length;
                return IOStatus::Ok;
            }
            scanned = available;
            if (available >= limit)
                return IOStatus::TooLong;
            const IOStatus status = Fill();
            if (status != IOStatus::Ok)
                return status;
        }
    }

    // Up to `wanted` bytes of what is buffered, receiving first when nothing is.
    IOStatus Take(size_t wanted, const uint8_t** bytes, size_t* count)
    {
        if (Buffered() == 0)
        {
            const IOStatus status = Fill();
            if (status != IOStatus::Ok)
                return status;
        }
        *count = std::min(wanted, Buffered());
        *bytes = m_Data.get() + m_Read;
        m_Read += *count;
        return IOStatus::Ok;
    }

    // Receives straight into `out`, past the buffer; only when nothing is buffered.
    IOStatus ReceiveUnbuffered(uint8_t* out, size_t capacity, size_t* count) { return m_Link.Receive(out, capacity, count); }

    size_t Buffered() const { return m_End - m_Read; }

private:
    // Less than a head's bound is ever kept unread when more is received, so one block always fits
    // after it.
    static constexpr size_t kCapacity = kMaxResponseHeadBytes + kReceiveBlockBytes;

    IOStatus Fill()
    {
        if (m_Data == nullptr)
            m_Data = std::make_unique_for_overwrite<uint8_t[]>(kCapacity);
        std::memmove(m_Data.get(), m_Data.get() + m_Read, Buffered());
        m_End -= m_Read;
        m_Read = 0;
        size_t received = 0;
        const IOStatus status = m_Link.Receive(m_Data.get() + m_End, std::min(kReceiveBlockBytes, kCapacity - m_End), &received);
        m_End += received;
        return status;
    }

    Link& m_Link;
    std::unique_ptr<uint8_t[]> m_Data;  // not zero-filled: only [m_Read, m_End) is ever read
    size_t m_Read = 0;
    size_t m_End = 0;
};

bool ParseStatusLine(const std::string& line, int64_t* status)
{
    // "HTTP/1.x NNN" followed by the end or a space and a reason.
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || !isdigit(static_cast<unsigned char>(line[7])) || line[8] != ' ')
        return false;
    for (size_t i = 9; i < 12; ++i)
    {
        if (!isdigit(static_cast<unsigned char>(line[i])))
            return false;
    }
    if (line.size() > 12 && line[12] != ' ')
        return false;
    *status = std::stoi(line.substr(9, 3));
    return *status >= 100;
}

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool ParseHeaderLine(const std::string& line, NSHTTPHeaderFields& fields)
{
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos)
        return false;
    const std::string name = line.substr(0, colon);
    if (name.find_first_of(" \t") != std::string::npos)
        return false;
    fields.emplace_back(name, Trim(line.substr(colon + 1)));
    return true;
}

// A decimal count without sign or garbage; false when it is not one.
bool ParseCount(const std::string& text, int64_t* count)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *count = std::stoll(text);
    return true;
}

// The size of a chunk line ("1a" or "1a;extension"); false when it is not hexadecimal.
bool ParseChunkSize(const std::string& line, uint64_t* size)
{
    const std::string digits = Trim(line.substr(0, line.find(';')));
    if (digits.empty() || digits.size() > 15)
        return false;
    *size = 0;
    for (char c : digits)
    {
        const int value = UriText::HexValue(c);
        if (value < 0)
            return false;
        *size = *size * 16 + static_cast<uint64_t>(value);
    }
    return true;
}

bool IsRedirect(int64_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HasNoBody(const std::string& method, int64_t status)
{
    return method == "HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304;
}

std::string BasicAuthorization(const NSURLCredential& credential)
{
    const std::string plain = credential.user + ":" + credential.password;
    std::string encoded(4 * ((plain.size() + 2) / 3) + 1, '\0');
    size_t written = 0;
    mbedtls_base64_encode(reinterpret_cast<unsigned char*>(encoded.data()), encoded.size(), &written, reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
    encoded.resize(written);
    return "Basic " + encoded;
}
}

const std::string* NSHTTPHeaderValue(const NSHTTPHeaderFields& fields, const std::string& name)
{
    for (const auto& field : fields)
    {
        if (EqualsIgnoringCase(field.first, name))
            return &field.second;
    }
    return nullptr;
}

void NSHTTPSetHeaderValue(NSHTTPHeaderFields& fields, const std::string& name, const std::string& value)
{
    for (auto& field : fields)
    {
        if (EqualsIgnoringCase(field.first, name))
        {
            field.second = value;
            return;
        }
    }
    fields.emplace_back(name, value);
}

// The loading of one connection, on one of the connection threads.
struct NSURLConnection::Private
{
    // How one exchange with a server ended.
    struct Outcome
    {
        enum Kind
        {
            Finished,     // reported
            Failed,       // `error` still to report
            Ended,        // nothing more to report (cancelled, or a request withheld)
            FollowUp,     // send `next` (a redirect followed, or a credential to present)
        } kind = Finished;
        int64_t error = 0;
    };

    static Outcome Fail(int64_t error) { return { Outcome::Failed, error }; }
    static Outcome Ended() { return { Outcome::Ended, 0 }; }

    // Makes one delegate call unless the connection is cancelled, counted as in progress while
    // it runs (see CancelAndWait).
    template<class Call>
    static void CallDelegate(NSURLConnection& connection, Call& call)
    {
        {
            std::lock_guard<std::mutex> lock(connection.m_CallLock);
            if (connection.m_Cancelled)
                return;
            ++connection.m_CallsInProgress;
            connection.m_CallingThread = std::this_thread::get_id();
        }
        call(*connection.m_Delegate);
        std::lock_guard<std::mutex> lock(connection.m_CallLock);
        if (--connection.m_CallsInProgress == 0)
        {
            connection.m_CallingThread = std::thread::id();
            connection.m_CallEnded.notify_all();
        }
    }

    // Runs a delegate call on the delegate queue and waits for it; false once cancelled.
    template<class Call>
    static bool Deliver(NSURLConnection& connection, Call call)
    {
        if (connection.m_Cancelled)
            return false;
        if (connection.m_Queue == nullptr)
        {
            CallDelegate(connection, call);
            return !connection.m_Cancelled;
        }
        std::binary_semaphore* delivered = &DeliveredSignal();
        connection.m_Queue->AddOperation([&connection, &call, delivered] {
            CallDelegate(connection, call);
            delivered->release();
        });
        delivered->acquire();
        return !connection.m_Cancelled;
    }

    static Outcome FailForStatus(IOStatus status)
    {
        return status == IOStatus::Cancelled ? Ended() : Fail(ErrorForStatus(status));
    }

    static void Run(std::shared_ptr<NSURLConnection> self)
    {
        NSURLConnection& connection = *self;
        NSMutableURLRequest request = connection.m_Request;
        NSURLCredential credential;
        bool hasCredential = false;
        int32_t authenticationFailures = 0;
        int redirects = 0;
        Outcome outcome = { Outcome::FollowUp, 0 };
        if (!Deliver(connection, [&](NSURLConnectionDelegate& delegate) { outcome.kind = delegate.WillSendRequest(connection, request, nullptr) ? Outcome::FollowUp : Outcome::Ended; }))
            outcome = Ended();
        while (outcome.kind == Outcome::FollowUp)
        {
            Exchange exchange(connection, request, hasCredential ? &credential : nullptr, authenticationFailures);
            outcome = exchange.Run();
            if (exchange.credentialGiven)
            {
                credential = exchange.credential;
                hasCredential = true;
                ++authenticationFailures;
            }
            else if (outcome.kind == Outcome::FollowUp)
            {
                request = exchange.next;
                hasCredential = false;
                if (++redirects > kMaxRedirects)
                    outcome = Fail(NSURLErrorHTTPTooManyRedirects);
            }
        }
        if (outcome.kind == Outcome::Failed)
            Deliver(connection, [&](NSURLConnectionDelegate& delegate) { delegate.DidFailWithError(connection, outcome.error); });
        connection.m_Delegate.reset();
        RemoveLiveConnection(self);
        std::lock_guard<std::mutex> lock(connection.m_CallLock);
        connection.m_Running = false;
        connection.m_CallEnded.notify_all();
    }

    // One request sent and its response read.
    struct Exchange
    {
        Exchange(NSURLConnection& connection_, const NSMutableURLRequest& request_, const NSURLCredential* credentialToSend_, int32_t previousFailures_)
            : connection(connection_)
            , request(request_)
            , credentialToSend(credentialToSend_)
            , previousFailures(previousFailures_)
        {
        }

        NSURLConnection& connection;
        const NSMutableURLRequest& request;
        const NSURLCredential* credentialToSend;  // sent as the request's authorization; may be null
        int32_t previousFailures;

        NSMutableURLRequest next;
        NSURLCredential credential;
        bool credentialGiven = false;

        Outcome Run()
        {
            const NSURL& url = request.url;
            const bool secure = url.Scheme() == "https";
            if (!secure && url.Scheme() != "http")
                return Fail(NSURLErrorUnsupportedURL);
            Link link(connection.m_WakeFd, request.timeoutInterval);
            IOStatus status = IOStatus::Ok;
            const int64_t connectError = link.Connect(url, &status);
            if (status == IOStatus::Cancelled)
                return Ended();
            if (connectError != 0)
                return Fail(connectError);
            if (secure)
            {
                const Outcome trusted = EstablishTrust(link);
                if (trusted.kind != Outcome::FollowUp)
                    return trusted;
            }
            status = SendRequest(link);
            if (status != IOStatus::Ok)
                return FailForStatus(status);
            return ReadResponse(link);
        }

        Outcome EstablishTrust(Link& link)
        {
            SecTrust trust;
            IOStatus status = IOStatus::Ok;
            const int64_t error = link.StartTLS(request.url.Host(), trust, &status);
            if (status == IOStatus::Cancelled)
                return Ended();
            if (error != 0)
                return Fail(error);
            NSURLAuthenticationChallenge challenge;
            challenge.authenticationMethod = NSURLAuthenticationMethodServerTrust;
            challenge.serverTrust = &trust;
            if (!Deliver(connection, [&](NSURLConnectionDelegate& delegate) { delegate.WillSendRequestForAuthenticationChallenge(connection, challenge); }))
                return Ended();
            if (challenge.answer == NSURLAuthenticationChallenge::Answer::Cancel)
                return Fail(NSURLErrorUserCancelledAuthentication);
            if (challenge.answer == NSURLAuthenticationChallenge::Answer::PerformDefaultHandling)
            {
                SecTrustResultType result = kSecTrustResultInvalid;
                if (SecTrustEvaluate(&trust, &result) != errSecSuccess || (result != kSecTrustResultProceed && result != kSecTrustResultUnspecified))
                    return Fail(NSURLErrorServerCertificateUntrusted);
            }
            return { Outcome::FollowUp, 0 };
        }

        IOStatus SendRequest(Link& link)
        {
            NSHTTPHeaderFields fields = request.allHTTPHeaderFields;
            if (NSHTTPHeaderValue(fields, "Host") == nullptr)
                fields.insert(fields.begin(), { "Host", request.url.HostAndPort() });
            if (!request.httpBody.empty() && NSHTTPHeaderValue(fields, "Content-Length") == nullptr)
                NSHTTPSetHeaderValue(fields, "Content-Length", std::to_string(request.httpBody.size()));
            if (request.httpBodyStream != nullptr)
                NSHTTPSetHeaderValue(fields, "Transfer-Encoding", "chunked");
            if (credentialToSend != nullptr)
                NSHTTPSetHeaderValue(fields, "Authorization", BasicAuthorization(*credentialToSend));
            NSHTTPSetHeaderValue(fields, "Connection", "close");
            std::string head = request.httpMethod + " " + request.url.PathAndQuery() + " HTTP/1.1\r\n";
            for (const auto& field : fields)
                head += field.first + ": " + UnfoldHeaderValue(field.second) + "\r\n";
            head += "\r\n";
            IOStatus status = link.SendAll(head);
            if (status != IOStatus::Ok)
                return status;
            if (request.httpBodyStream != nullptr)
                return SendBodyStream(link);
            if (request.httpBody.empty())
                return IOStatus::Ok;
            status = link.SendAll(request.httpBody.data(), request.httpBody.size());
            if (status != IOStatus::Ok)
                return status;
            const int64_t length = static_cast<int64_t>(request.httpBody.size());
            Deliver(connection, [&](NSURLConnectionDelegate& delegate) { delegate.DidSendBodyData(connection, length, length, length); });
            return connection.m_Cancelled ? IOStatus::Cancelled : IOStatus::Ok;
        }

        // Sends what the stream yields, one chunk per read, until it ends.
        IOStatus SendBodyStream(Link& link)
        {
            uint8_t chunk[kUploadChunkBytes];
            int64_t total = 0;
            Clock::time_point deadline = Clock::now() + link.Timeout();
            for (;;)
            {
                if (connection.m_Cancelled)
                    return IOStatus::Cancelled;
                size_t count = 0;
                // Short waits, so that a cancel is seen while the stream stays silent.
                const Clock::time_point waitUntil = std::min(deadline, Clock::now() + std::chrono::milliseconds(50));
                const BoundStreamPair::ReadResult read = request.httpBodyStream->Read(chunk, sizeof(chunk), &count, waitUntil);
                if (read == BoundStreamPair::ReadResult::End)
                    return link.SendAll("0\r\n\r\n");
                if (read == BoundStreamPair::ReadResult::Waiting)
                {
                    if (Clock::now() >= deadline)
                        return IOStatus::TimedOut;
                    continue;
                }
                char sizeLine[24];
                snprintf(sizeLine, sizeof(sizeLine), "%zx\r\n", count);
                IOStatus status = link.SendAll(std::string(sizeLine));
                if (status == IOStatus::Ok)
                    status = link.SendAll(chunk, count);
                if (status == IOStatus::Ok)
                    status = link.SendAll("\r\n");
                if (status != IOStatus::Ok)
                    return status;
                total += static_cast<int64_t>(count);
                const int64_t sent = static_cast<int64_t>(count);
                if (!Deliver(connection, [&](NSURLConnectionDelegate& delegate) { delegate.DidSendBodyData(connection, sent, total, -1); }))
                    return IOStatus::Cancelled;
                deadline = Clock::now() + link.Timeout();
            }
        }

        Outcome ReadResponse(Link& link)
        {
            ResponseReader reader(link);
            NSHTTPURLResponse response;
            response.url = NSURLWithoutUserInfo(request.url);
            do
            {
                const Outcome head = ReadHead(reader, response);
                if (head.kind != Outcome::FollowUp)
                    return head;
            } while (response.statusCode < 200);

            const std::string* transferEncoding = NSHTTPHeaderValue(response.allHeaderFields, "Transfer-Encoding");
            const bool chunked = transferEncoding != nullptr && EqualsIgnoringCase(Trim(*transferEncoding), "chunked");
            const std::string* contentLength = NSHTTPHeaderValue(response.allHeaderFields, "Content-Length");
            int64_t length = -1;
            if (!chunked && contentLength != nullptr && !ParseCount(*contentLength, &length))
                return Fail(NSURLErrorCannotParseResponse);
            const bool noBody = HasNoBody(request.httpMethod, response.statusCode);
            response.expectedContentLength = noBody ? 0 : length;

            if (response.statusCode == 401 && NSHTTPHeaderValue(response.allHeaderFields, "WWW-Authenticate") != nullptr)
            {
                const Outcome answered = AnswerChallenge();
                if (answered.kind != Outcome::Finished)
                    return answered;
            }
            if (IsRedirect(response.statusCode) && NSHTTPHeaderValue(response.allHeaderFields, "Location") != nullptr)
            {
                const Outcome redirected = Redirect(response);
                if (redirected.kind != Outcome::Finished)
                    return redirected;
            }
            // A response that arrived whole goes to the delegate in one hand-off: a small request
            // then waits on the delegate queue once instead of three times.
            if (!chunked && (noBody || (length >= 0 && static_cast<uint64_t>(length) <= reader.Buffered())))
                return DeliverWhole(reader, response, noBody ? 0 : static_cast<size_t>(length));
            if (!Deliver(connection, [&](NSURLConnectionDelegate& delegate) { delegate.DidReceiveResponse(connection, response); }))
                return Ended();
            const Outcome body = noBody ? Outcome {} : chunked ? ReadChunkedBody(reader) : ReadBody(reader, length);
            FinishBodyDelivery();
            if (body.kind != Outcome::Finished)
                return body;
            if (!Deliver(connection, [&](NSURLConnectionDelegate& delegate) { delegate.DidFinishLoading(connection); }))
                return Ended();
            return {};
        }

        // The status line and header fields, within the bound on a response's head.
        Outcome ReadHead(ResponseReader& reader, NSHTTPURLResponse& response)
        {
            size_t budget = kMaxResponseHeadBytes;
            std::string line;
            IOStatus status = reader.ReadLine(line, budget);
            if (status == IOStatus::TooLong)
                return Fail(NSURLErrorCannotParseResponse);
            if (status != IOStatus::Ok)
                return FailForStatus(status);
            if (!ParseStatusLine(line, &response.statusCode))
                return Fail(NSURLErrorCannotParseResponse);
            budget -= line.size() + 1;
            response.allHeaderFields.clear();
            for (;;)
            {
                status = reader.ReadLine(line, budget);
                if (status == IOStatus::TooLong)
                    return Fail(NSURLErrorCannotParseResponse);
                if (status != IOStatus::Ok)
                    return FailForStatus(status);
                budget -= line.size() + 1;
                if (line.empty())
                    return { Outcome::FollowUp, 0 };
                if (!ParseHeaderLine(line, response.allHeaderFields))
                    return Fail(NSURLErrorCannotParseResponse);
            }
        }

        // A user-and-password challenge: Finished lets the response through as it is.
        Outcome AnswerChallenge()
        {
            NSURLAuthenticationChallenge challenge;
            challenge.authenticationMethod = NSURLAuthenticationMethodHTTPBasic;
            challenge.previousFailureCount = previousFailures;
            if (!Deliver(connection, [&](NSURLConnectionDelegate& delegate) { delegate.WillSendRequestForAuthenticationChallenge(connection, challenge); }))
                return Ended();
            if (challenge.answer == NSURLAuthenticationChallenge::Answer::Cancel)
                return Fail(NSURLErrorUserCancelledAuthentication);
            if (challenge.answer == NSURLAuthenticationChallenge::Answer::UseCredential && !challenge.credential.forServerTrust)
            {
                credential = challenge.credential;
                credentialGiven = true;
                return { Outcome::FollowUp, 0 };
            }
            return {};
        }

        // Offers the redirect to the delegate: Finished lets the response through as it is.
        Outcome Redirect(const NSHTTPURLResponse& response)
        {
            next = request;
            if (!NSURLResolve(request.url, *NSHTTPHeaderValue(response.allHeaderFields, "Location"), next.url))
                return {};
            if (response.statusCode == 303 || ((response.statusCode == 301 || response.statusCode == 302) && request.httpMethod == "POST"))
            {
                next.httpMethod = "GET";
                next.httpBody.clear();
                next.httpBodyStream.reset();
            }
            bool follow = false;
            if (!Deliver(connection, [&](NSURLConnectionDelegate& delegate) { follow = delegate.WillSendRequest(connection, next, &response); }))
                return Ended();
            return follow ? Outcome { Outcome::FollowUp, 0 } : Ended();
        }

        Outcome DeliverWhole(ResponseReader& reader, const NSHTTPURLResponse& response, size_t length)
        {
            const uint8_t* bytes = nullptr;
            size_t count = 0;
            if (length > 0)
                reader.Take(length, &bytes, &count);
            const bool delivered = Deliver(connection, [&](NSURLConnectionDelegate& delegate) {
                delegate.DidReceiveResponse(connection, response);
                if (count > 0 && !connection.m_Cancelled)
                    delegate.DidReceiveData(connection, bytes, count);
                if (!connection.m_Cancelled)
                    delegate.DidFinishLoading(connection);
            });
            return delivered ? Outcome {} : Ended();
        }

        // Body blocks go to the delegate queue without the connection waiting for each: it goes on
        // receiving while the delegate takes them, in order, one drain at a time. The connection
        // waits only when a whole bound of bytes is still untaken, and before its next report.
        // Blocks are received into directly, and taken blocks come back to be filled again.
        struct BodyBlock
        {
            std::unique_ptr<uint8_t[]> bytes;  // room for kReceiveBlockBytes, not zero-filled
            size_t size = 0;
        };
        struct BodyPipe
        {
            std::mutex lock;
            std::condition_variable taken;
            std::vector<BodyBlock> blocks;
            std::vector<BodyBlock> spare;  // taken, to be filled again
            size_t untakenBytes = 0;
            bool draining = false;
        };
        static constexpr size_t kMostUntakenBodyBytes = 4 * 1024 * 1024;
        std::shared_ptr<BodyPipe> pipe;

        static void Drain(NSURLConnection& connection, BodyPipe& pipe)
        {
            for (;;)
            {
                std::vector<BodyBlock> blocks;
                {
                    std::lock_guard<std::mutex> lock(pipe.lock);
                    if (pipe.blocks.empty())
                    {
                        pipe.draining = false;
                        pipe.taken.notify_all();
                        return;
                    }
                    blocks.swap(pipe.blocks);
                }
                size_t bytes = 0;
                for (const BodyBlock& block : blocks)
                {
                    auto call = [&](NSURLConnectionDelegate& delegate) { delegate.DidReceiveData(connection, block.bytes.get(), block.size); };
                    CallDelegate(connection, call);
                    bytes += block.size;
                }
                std::lock_guard<std::mutex> lock(pipe.lock);
                pipe.untakenBytes -= bytes;
                std::move(blocks.begin(), blocks.end(), std::back_inserter(pipe.spare));
                pipe.taken.notify_all();
            }
        }

        // A block to fill, once fewer than the bound of bytes are untaken: a spare one when there
        // is one. False once the connection is cancelled.
        bool NextBlock(BodyBlock& block)
        {
            if (pipe == nullptr)
                pipe = std::make_shared<BodyPipe>();
            std::unique_lock<std::mutex> lock(pipe->lock);
            pipe->taken.wait(lock, [&] { return pipe->untakenBytes < kMostUntakenBodyBytes || connection.m_Cancelled; });
            if (connection.m_Cancelled)
                return false;
            if (pipe->spare.empty())
            {
                block.bytes = std::make_unique_for_overwrite<uint8_t[]>(kReceiveBlockBytes);
            }
            else
            {
                block = std::move(pipe->spare.back());
                pipe->spare.pop_back();
            }
            block.size = 0;
            return true;
        }

        bool PushBlock(BodyBlock&& block)
        {
            bool startDrain = false;
            {
                std::lock_guard<std::mutex> lock(pipe->lock);
                pipe->untakenBytes += block.size;
                pipe->blocks.push_back(std::move(block));
                startDrain = !pipe->draining;
                pipe->draining = true;
            }
            if (startDrain)
                connection.m_Queue->AddOperation([pipe = pipe, self = connection.shared_from_this()] { Drain(*self, *pipe); });
            return !connection.m_Cancelled;
        }

        // At most kReceiveBlockBytes.
        bool DeliverData(const uint8_t* bytes, size_t count)
        {
            if (connection.m_Queue == nullptr)
                return Deliver(connection, [&](NSURLConnectionDelegate& delegate) { delegate.DidReceiveData(connection, bytes, count); });
            BodyBlock block;
            if (connection.m_Cancelled || !NextBlock(block))
                return false;
            std::memcpy(block.bytes.get(), bytes, count);
            block.size = count;
            return PushBlock(std::move(block));
        }

        // Up to `wanted` bytes (at most kReceiveBlockBytes) received straight into a block for the
        // delegate queue; only when the reader has nothing buffered.
        IOStatus ReceiveIntoPipe(ResponseReader& reader, size_t wanted, size_t* count)
        {
            *count = 0;
            BodyBlock block;
            if (connection.m_Cancelled || !NextBlock(block))
                return IOStatus::Cancelled;
            const IOStatus status = reader.ReceiveUnbuffered(block.bytes.get(), wanted, &block.size);
            if (status != IOStatus::Ok)
                return status;
            *count = block.size;
            return PushBlock(std::move(block)) ? IOStatus::Ok : IOStatus::Cancelled;
        }

        // Waits until the delegate has taken every body block handed to it.
        void FinishBodyDelivery()
        {
            if (pipe == nullptr)
                return;
            std::unique_lock<std::mutex> lock(pipe->lock);
            pipe->taken.wait(lock, [&] { return !pipe->draining; });
        }

        // `length` bytes, or everything until the server closes when it is -1.
        Outcome ReadBody(ResponseReader& reader, int64_t length)
        {
            uint64_t left = length < 0 ? UINT64_MAX : static_cast<uint64_t>(length);
            while (left > 0)
            {
                const size_t wanted = static_cast<size_t>(std::min<uint64_t>(left, kReceiveBlockBytes));
                size_t count = 0;
                IOStatus status = IOStatus::Ok;
                if (connection.m_Queue != nullptr && reader.Buffered() == 0)
                {
                    status = ReceiveIntoPipe(reader, wanted, &count);
                }
                else
                {
                    const uint8_t* bytes = nullptr;
                    status = reader.Take(wanted, &bytes, &count);
                    if (status == IOStatus::Ok && !DeliverData(bytes, count))
                        return Ended();
                }
                if (status == IOStatus::Closed && length < 0)
                    return {};
                if (status != IOStatus::Ok)
                    return FailForStatus(status);
                left -= count;
            }
            return {};
        }

        Outcome ReadChunkedBody(ResponseReader& reader)
        {
            std::string line;
            for (;;)
            {
                IOStatus status = reader.ReadLine(line, kMaxChunkLineBytes);
                if (status == IOStatus::TooLong)
                    return Fail(NSURLErrorCannotParseResponse);
                if (status != IOStatus::Ok)
                    return FailForStatus(status);
                uint64_t size = 0;
                if (!ParseChunkSize(line, &size))
                    return Fail(NSURLErrorCannotParseResponse);
                if (size == 0)
                    return ReadTrailer(reader);
                const Outcome chunk = ReadBody(reader, static_cast<int64_t>(size));
                if (chunk.kind != Outcome::Finished)
                    return chunk;
                status = reader.ReadLine(line, 2);
                if (status == IOStatus::TooLong || (status == IOStatus::Ok && !line.empty()))
                    return Fail(NSURLErrorCannotParseResponse);
                if (status != IOStatus::Ok)
                    return FailForStatus(status);
            }
        }

        Outcome ReadTrailer(ResponseReader& reader)
        {
            size_t budget = kMaxResponseHeadBytes;
            std::string line;
            for (;;)
            {
                const IOStatus status = reader.ReadLine(line, budget);
                if (status == IOStatus::TooLong)
                    return Fail(NSURLErrorCannotParseResponse);
                if (status != IOStatus::Ok)
                    return FailForStatus(status);
                if (line.empty())
                    return {};
                budget -= line.size() + 1;
            }
        }
    };
};

NSURLConnection::NSURLConnection(const NSMutableURLRequest& request, std::shared_ptr<NSURLConnectionDelegate> delegate)
    : m_Request(request)
    , m_Delegate(std::move(delegate))
    , m_WakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

NSURLConnection::~NSURLConnection()
{
    if (m_WakeFd >= 0)
        close(m_WakeFd);
}

std::shared_ptr<NSURLConnection> NSURLConnection::Create(const NSMutableURLRequest& request, std::shared_ptr<NSURLConnectionDelegate> delegate)
{
    return std::shared_ptr<NSURLConnection>(new NSURLConnection(request, std::move(delegate)));
}

void NSURLConnection::Start()
{
    if (m_Started.exchange(true) || m_Delegate == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_CallLock);
        m_Running = true;
    }
    AddLiveConnection(shared_from_this());
    ConnectionThreads().AddOperation([self = shared_from_this()] { Private::Run(self); });
}

void NSURLConnection::Cancel()
{
    {
        // Under the call lock, so that a delegate call either is counted already or sees the flag.
        std::lock_guard<std::mutex> lock(m_CallLock);
        m_Cancelled = true;
    }
    const uint64_t one = 1;
    if (m_WakeFd >= 0 && write(m_WakeFd, &one, sizeof(one)) < 0)
        return;
}

bool NSURLConnection::CancelAndWait(double timeoutSeconds)
{
    Cancel();
    std::unique_lock<std::mutex> lock(m_CallLock);
    const std::thread::id self = std::this_thread::get_id();
    return m_CallEnded.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return (m_CallsInProgress == 0 && !m_Running) || m_CallingThread == self; });
}

void NSURLConnection::SetHostResolver(HostResolver resolver)
{
    s_HostResolver = resolver;
}
