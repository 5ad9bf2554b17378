/*
 * Runs a small HTTP or HTTPS server on the loopback address for network tests, and makes the
 * certificates and keys it needs. One thread accepts connections and serves them one after
 * another: ServerStream carries the bytes, plain or through TLS, ReadRequest parses one request,
 * and the test's handler supplies the raw response. Parsed requests are kept under a mutex, so the
 * test's thread can read them while the server runs. Stop wakes the thread through an event
 * descriptor and joins it before the descriptors are closed.
 */
#include "Runtime/Testing/Network/LoopbackServer.h"

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <mbedtls/asn1write.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/des.h>
#include <mbedtls/md.h>
#include <mbedtls/oid.h>
#include <mbedtls/pkcs5.h>
#include <mbedtls/ecp.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

namespace
{
// Bounds a single socket read or write, not a whole request: a client that sends a little every
// few seconds can hold the serving thread for longer.
const int kIOTimeoutSeconds = 5;
// 1048576 bytes for head, body and chunk framing together. It is checked before a read, so the
// text can end up larger by at most one 4096-byte buffer.
const size_t kMaxRequestBytes = 1 << 20;

// The generator keeps a pointer to the entropy source for reseeding, so the two live in one object
// that must stay where it was built, and the generator is freed first.
struct Random
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context generator;
    Random()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&generator);
        mbedtls_ctr_drbg_seed(&generator, mbedtls_entropy_func, &entropy, nullptr, 0);
    }
    ~Random()
    {
        mbedtls_ctr_drbg_free(&generator);
        mbedtls_entropy_free(&entropy);
    }
};

// A P-256 key pair, newly generated or parsed from PEM. The context owns heap memory that the
// destructor frees, which is why keys are passed by reference and not copied.
struct Key
{
    mbedtls_pk_context pk;
    explicit Key(Random& random)
    {
        mbedtls_pk_init(&pk);
        mbedtls_pk_setup(&pk, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY));
        mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(pk), mbedtls_ctr_drbg_random, &random.generator);
    }
    explicit Key(const std::string& pem)
    {
        mbedtls_pk_init(&pk);
        // mbedTLS recognises PEM only when the length counts the terminating null, hence size() +
        // 1.
        mbedtls_pk_parse_key(&pk, reinterpret_cast<const unsigned char*>(pem.c_str()), pem.size() + 1, nullptr, 0);
    }
    std::string Pem()
    {
        std::vector<unsigned char> buffer(4096);
        if (mbedtls_pk_write_key_pem(&pk, buffer.data(), buffer.size()) != 0)
            return std::string();
        return reinterpret_cast<const char*>(buffer.data());
    }
    ~Key() { mbedtls_pk_free(&pk); }
};

// Signs the subject's public key with the issuer's private key and returns the certificate as DER,
// or an empty vector when writing fails. Passing the same key and name as subject and issuer gives
// a self-signed certificate. The validity dates are written YYYYMMDDhhmmss in UTC.
std::vector<uint8_t> WriteCertificate(Random& random, Key& subjectKey, Key& issuerKey, const char* subject, const char* issuer, bool authority, int serial,
    const char* notBefore = "20200101000000", const char* notAfter = "20991231235959")
{
    mbedtls_x509write_cert writer;
    mbedtls_x509write_crt_init(&writer);
    mbedtls_x509write_crt_set_version(&writer, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg(&writer, MBEDTLS_MD_SHA256);
    mbedtls_x509write_crt_set_subject_key(&writer, &subjectKey.pk);
    mbedtls_x509write_crt_set_issuer_key(&writer, &issuerKey.pk);
    mbedtls_x509write_crt_set_subject_name(&writer, subject);
    mbedtls_x509write_crt_set_issuer_name(&writer, issuer);
    mbedtls_mpi serialNumber;
    mbedtls_mpi_init(&serialNumber);
    mbedtls_mpi_lset(&serialNumber, serial);
    mbedtls_x509write_crt_set_serial(&writer, &serialNumber);
    mbedtls_x509write_crt_set_validity(&writer, notBefore, notAfter);
    // -1 sets no limit on the length of the chain below an authority.
    mbedtls_x509write_crt_set_basic_constraints(&writer, authority ? 1 : 0, -1);
    if (authority)
        mbedtls_x509write_crt_set_key_usage(&writer, MBEDTLS_X509_KU_KEY_CERT_SIGN | MBEDTLS_X509_KU_CRL_SIGN);
    std::vector<uint8_t> buffer(4096);
    const int length = mbedtls_x509write_crt_der(&writer, buffer.data(), buffer.size(), mbedtls_ctr_drbg_random, &random.generator);
    mbedtls_mpi_free(&serialNumber);
    mbedtls_x509write_crt_free(&writer);
    if (length <= 0)
        return {};
    // The writer fills the end of the buffer.
    return std::vector<uint8_t>(buffer.end() - length, buffer.end());
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// One accepted connection, plain or TLS, with bounded reads and writes.
class ServerStream
{
public:
    // Takes over the socket, which the destructor closes. With certificates the TLS handshake runs
    // right here, so the caller must check Usable() before reading.
    ServerStream(int socket, const TestCertificates* certificates)
        : m_Socket(socket)
    {
        timeval timeout = { kIOTimeoutSeconds, 0 };
        // Set before the handshake, so that a client that connects and stays silent cannot block
        // it forever.
        setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        setsockopt(m_Socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        // The contexts are initialised for plain connections too, because the destructor frees
        // them in either case.
        mbedtls_ssl_init(&m_Ssl);
        mbedtls_ssl_config_init(&m_Config);
        mbedtls_x509_crt_init(&m_Chain);
        mbedtls_pk_init(&m_Key);
        if (certificates != nullptr)
            m_Usable = StartTLS(*certificates);
    }

    ~ServerStream()
    {
        // The closing alert still travels over the socket, so it goes out before the contexts are
        // freed and the socket is closed.
        if (m_Tls)
            mbedtls_ssl_close_notify(&m_Ssl);
        mbedtls_ssl_free(&m_Ssl);
        mbedtls_ssl_config_free(&m_Config);
        mbedtls_x509_crt_free(&m_Chain);
        mbedtls_pk_free(&m_Key);
        close(m_Socket);
    }

    bool Usable() const { return m_Usable; }

    // Bytes appended to `out`; false at the end or on an error.
    bool Receive(std::string& out)
    {
        unsigned char buffer[4096];
        const int received = m_Tls ? mbedtls_ssl_read(&m_Ssl, buffer, sizeof(buffer)) : static_cast<int>(recv(m_Socket, buffer, sizeof(buffer), 0));
        // Zero means the client has closed the connection; negative is an error or a timeout.
        if (received <= 0)
            return false;
        out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(received));
        return true;
    }

    void Send(const std::string& bytes)
    {
        size_t at = 0;
        while (at < bytes.size())
        {
            const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
            // Either call may take fewer bytes than offered: if 4000 of 10000 are sent, the next
            // round starts at byte 4000. MSG_NOSIGNAL turns a write to a closed connection into an
            // error instead of a SIGPIPE that would end the test process.
            const int sent = m_Tls ? mbedtls_ssl_write(&m_Ssl, data, bytes.size() - at) : static_cast<int>(send(m_Socket, data, bytes.size() - at, MSG_NOSIGNAL));
            if (sent <= 0)
                return;
            at += static_cast<size_t>(sent);
        }
    }

private:
    bool StartTLS(const TestCertificates& certificates)
    {
        // The server's certificate must come first in the chain, since the private key belongs to
        // that one; the authority follows it.
        if (mbedtls_x509_crt_parse_der(&m_Chain, certificates.serverDer.data(), certificates.serverDer.size()) != 0
            || mbedtls_x509_crt_parse_der(&m_Chain, certificates.authorityDer.data(), certificates.authorityDer.size()) != 0
            || mbedtls_pk_parse_key(&m_Key, reinterpret_cast<const unsigned char*>(certificates.serverKeyPem.c_str()), certificates.serverKeyPem.size() + 1, nullptr, 0) != 0
            || mbedtls_ssl_config_defaults(&m_Config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT) != 0)
            return false;
        mbedtls_ssl_conf_rng(&m_Config, mbedtls_ctr_drbg_random, &m_Random.generator);
        if (mbedtls_ssl_conf_own_cert(&m_Config, &m_Chain, &m_Key) != 0 || mbedtls_ssl_setup(&m_Ssl, &m_Config) != 0)
            return false;
        // mbedTLS keeps the address of m_Socket, as it does those of the configuration and the
        // generator, so the stream must not move in memory afterwards.
        mbedtls_ssl_set_bio(&m_Ssl, &m_Socket, SendPlain, ReceivePlain, nullptr);
        if (mbedtls_ssl_handshake(&m_Ssl) != 0)
            return false;
        // Set only once the handshake is complete; after a failed one the destructor sends no
        // closing alert.
        m_Tls = true;
        return true;
    }

    static int SendPlain(void* context, const unsigned char* bytes, size_t length)
    {
        const ssize_t sent = send(*static_cast<int*>(context), bytes, length, MSG_NOSIGNAL);
        // A timeout is reported as a plain failure too, not as a wish to retry, so the handshake
        // or transfer ends there.
        return sent < 0 ? -1 : static_cast<int>(sent);
    }

    static int ReceivePlain(void* context, unsigned char* out, size_t capacity)
    {
        const ssize_t received = recv(*static_cast<int*>(context), out, capacity, 0);
        return received < 0 ? -1 : static_cast<int>(received);
    }

    int m_Socket;
    bool m_Usable = true;
    bool m_Tls = false;
    Random m_Random;
    mbedtls_ssl_context m_Ssl;
    mbedtls_ssl_config m_Config;
    mbedtls_x509_crt m_Chain;
    mbedtls_pk_context m_Key;
};

// Reads from the stream until `text` holds `length` bytes; false when it ends first.
bool ReceiveUntil(ServerStream& stream, std::string& text, size_t length)
{
    // The length is counted from the start of the text, not from what is already there. A read may
    // bring in more than that, and the surplus stays in the text for the next step.
    while (text.size() < length)
    {
        if (text.size() > kMaxRequestBytes || !stream.Receive(text))
            return false;
    }
    return true;
}

// Looks for the line break at or after `from` and puts its position in *end. The search restarts
// at `from` after a read, so a break split between two reads is still found.
bool ReceiveLine(ServerStream& stream, std::string& text, size_t from, size_t* end)
{
    for (;;)
    {
        *end = text.find("\r\n", from);
        if (*end != std::string::npos)
            return true;
        if (text.size() > kMaxRequestBytes || !stream.Receive(text))
            return false;
    }
}

// Parses one request: the head up to the blank line, then a chunked body or one of the announced
// length. The text keeps all bytes received, and positions in it only move forward. False means
// that the connection ended, timed out or exceeded the size limit.
bool ReadRequest(ServerStream& stream, LoopbackServer::Request& request)
{
    std::string text;
    size_t headEnd = std::string::npos;
    while ((headEnd = text.find("\r\n\r\n")) == std::string::npos)
    {
        // A client that speaks TLS to the plain server is turned away at once.
        if (!text.empty() && text[0] == 0x16)
            return false;
        if (text.size() > kMaxRequestBytes || !stream.Receive(text))
            return false;
    }
    size_t lineStart = 0;
    size_t lineEnd = text.find("\r\n");
    request.requestLine = text.substr(0, lineEnd);
    // The last header line ends exactly at headEnd, which stops the loop. For "GET / HTTP/1.1",
    // then "A: b" and the blank line, lineEnd goes from 14 to 20, and headEnd is 20. Without
    // headers the two are equal from the start.
    while (lineEnd < headEnd)
    {
        lineStart = lineEnd + 2;
        lineEnd = text.find("\r\n", lineStart);
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        // A line without a colon is skipped. Spaces before the value are dropped, and a value of
        // nothing but spaces becomes empty.
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos ? line.size() : line.find_first_not_of(' ', colon + 1)));
    }
    size_t at = headEnd + 4;
    // Chunked encoding is tested first, so a Content-Length sent beside it is ignored.
    if (EqualsIgnoringCase(request.Header("Transfer-Encoding"), "chunked"))
    {
        for (;;)
        {
            size_t end = 0;
            if (!ReceiveLine(stream, text, at, &end))
                return false;
            // The size is hexadecimal, so "1a" means 26 bytes; parsing stops at the first other
            // character, which passes over a chunk extension after a semicolon.
            const size_t size = std::stoul(text.substr(at, end - at), nullptr, 16);
            at = end + 2;
            // The closing chunk is not recorded in chunkSizes; two more bytes, the final line
            // break, complete the request.
            if (size == 0)
                return ReceiveUntil(stream, text, at + 2);
            // The extra two bytes are the line break after the data. For "5", a break, "hello" and
            // a break, `at` moves 3 past the size line and then 7 more, to the next size line.
            if (!ReceiveUntil(stream, text, at + size + 2))
                return false;
            request.chunkSizes.push_back(size);
            request.body += text.substr(at, size);
            at += size + 2;
        }
    }
    const std::string contentLength = request.Header("Content-Length");
    // Without a Content-Length the body is empty, and nothing is read beyond the head.
    const size_t length = contentLength.empty() ? 0 : std::stoul(contentLength);
    if (!ReceiveUntil(stream, text, at + length))
        return false;
    request.body = text.substr(at, length);
    return true;
}
}

// Makes an authority that signs itself and a server certificate signed by it. The host name
// appears solely as the common name, because no alternative names are written.
TestCertificates MakeTestCertificates(const char* hostName)
{
    Random random;
    Key authorityKey(random);
    Key serverKey(random);
    const char* authorityName = "CN=Vorel Test Authority,O=Vorel Tests";
    const std::string serverName = std::string("CN=") + hostName + ",O=Vorel Tests";
    TestCertificates certificates;
    certificates.authorityDer = WriteCertificate(random, authorityKey, authorityKey, authorityName, authorityName, true, 1);
    certificates.serverDer = WriteCertificate(random, serverKey, authorityKey, serverName.c_str(), authorityName, false, 2);
    certificates.serverKeyPem = serverKey.Pem();
    certificates.authorityKeyPem = authorityKey.Pem();
    return certificates;
}

// Issues another server certificate under an existing authority, with a new key and the given
// validity dates. The authority's key must be the one passed in, and the issuer name must equal
// the name MakeTestCertificates gave it, or a client cannot link the two.
TestCertificates MakeTestLeaf(const TestCertificates& authority, const char* hostName, const char* notBefore, const char* notAfter)
{
    Random random;
    Key authorityKey(authority.authorityKeyPem);
    Key serverKey(random);
    const char* authorityName = "CN=Vorel Test Authority,O=Vorel Tests";
    const std::string serverName = std::string("CN=") + hostName + ",O=Vorel Tests";
    TestCertificates leaf = authority;
    // Leaves are numbered from 101 on, so those made in one process differ from one another and
    // from the fixed serials used elsewhere here.
    static int s_Serial = 100;
    leaf.serverDer = WriteCertificate(random, serverKey, authorityKey, serverName.c_str(), authorityName, false, ++s_Serial, notBefore, notAfter);
    leaf.serverKeyPem = serverKey.Pem();
    return leaf;
}

TestCertificates MakeSelfSignedTestCertificates(const char* hostName)
{
    Random random;
    Key key(random);
    const std::string name = std::string("CN=") + hostName + ",O=Vorel Self Signed";
    TestCertificates certificates;
    certificates.serverDer = WriteCertificate(random, key, key, name.c_str(), name.c_str(), false, 7);
    // The certificate is its own issuer, so it fills both places, and a server using it loads it
    // into its chain twice.
    certificates.authorityDer = certificates.serverDer;
    certificates.serverKeyPem = key.Pem();
    certificates.authorityKeyPem = certificates.serverKeyPem;
    return certificates;
}

namespace
{
// ASN.1 is written backwards from the end of the buffer; each helper answers the bytes it added.
struct BackwardWriter
{
    std::vector<unsigned char> buffer = std::vector<unsigned char>(8192);
    // Starts one past the end and moves down as elements are written. It points into this object's
    // buffer, so it must be declared after it, and a copied writer would still point into the old
    // one.
    unsigned char* cursor = buffer.data() + buffer.size();

    size_t Raw(const unsigned char* bytes, size_t length) { return static_cast<size_t>(mbedtls_asn1_write_raw_buffer(&cursor, buffer.data(), bytes, length)); }
    size_t Octets(const unsigned char* bytes, size_t length) { return static_cast<size_t>(mbedtls_asn1_write_octet_string(&cursor, buffer.data(), bytes, length)); }
    size_t Integer(int value) { return static_cast<size_t>(mbedtls_asn1_write_int(&cursor, buffer.data(), value)); }
    size_t Oid(const char* oid, size_t length) { return static_cast<size_t>(mbedtls_asn1_write_oid(&cursor, buffer.data(), oid, length)); }
    // Wraps the contentLength bytes written last and returns the size of the header alone, which
    // callers add to the content. For 19 bytes of content that is 2, one for the length and one
    // for the tag, making 21.
    size_t Sequence(size_t contentLength)
    {
        size_t added = static_cast<size_t>(mbedtls_asn1_write_len(&cursor, buffer.data(), contentLength));
        added += static_cast<size_t>(mbedtls_asn1_write_tag(&cursor, buffer.data(), MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE));
        return added;
    }
    std::vector<uint8_t> Written() const { return std::vector<uint8_t>(static_cast<const unsigned char*>(cursor), buffer.data() + buffer.size()); }
};
}

// Returns the key as an encrypted PKCS#8 structure in DER, or an empty vector when the key cannot
// be written. Since elements are written backwards, those that come last in the structure are
// written first.
std::vector<uint8_t> MakeEncryptedTestKeyDer(const std::string& keyPem, const char* password)
{
    // The EC key as an unencrypted PKCS#8 PrivateKeyInfo around its SEC1 form.
    Key key(keyPem);
    std::vector<unsigned char> sec1(2048);
    const int sec1Length = mbedtls_pk_write_key_der(&key.pk, sec1.data(), sec1.size());
    if (sec1Length <= 0)
        return {};
    BackwardWriter info;
    // mbedTLS fills this buffer from its end as well, so the key starts sec1Length bytes before
    // it.
    size_t length = info.Octets(sec1.data() + sec1.size() - sec1Length, static_cast<size_t>(sec1Length));
    size_t algorithm = info.Oid(MBEDTLS_OID_EC_GRP_SECP256R1, MBEDTLS_OID_SIZE(MBEDTLS_OID_EC_GRP_SECP256R1));
    algorithm += info.Oid(MBEDTLS_OID_EC_ALG_UNRESTRICTED, MBEDTLS_OID_SIZE(MBEDTLS_OID_EC_ALG_UNRESTRICTED));
    length += algorithm + info.Sequence(algorithm);
    length += info.Integer(0);
    length += info.Sequence(length);
    std::vector<uint8_t> plain = info.Written();

    // PKCS#7 padding to the 3DES block, then encryption under a PBKDF2 key.
    const size_t padding = 8 - plain.size() % 8;
    // Each added byte holds the number of bytes added: 67 bytes get five bytes of value 5. A
    // length that already divides by 8 gets a full block of 8, so there is always padding to
    // remove.
    plain.insert(plain.end(), padding, static_cast<uint8_t>(padding));
    const unsigned char salt[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    unsigned char iv[8] = { 9, 8, 7, 6, 5, 4, 3, 2 };
    const int iterations = 2048;
    // Three DES keys of 8 bytes each.
    unsigned char derived[24];
    mbedtls_md_context_t hmac;
    mbedtls_md_init(&hmac);
    // The 1 asks for HMAC, which PBKDF2 needs. SHA-1 is the default of that scheme, so the
    // parameters written below need not name it.
    mbedtls_md_setup(&hmac, mbedtls_md_info_from_type(MBEDTLS_MD_SHA1), 1);
    mbedtls_pkcs5_pbkdf2_hmac(&hmac, reinterpret_cast<const unsigned char*>(password), std::strlen(password), salt, sizeof(salt), iterations, sizeof(derived), derived);
    mbedtls_md_free(&hmac);
    std::vector<unsigned char> encrypted(plain.size());
    mbedtls_des3_context des;
    mbedtls_des3_init(&des);
    mbedtls_des3_set3key_enc(&des, derived);
    unsigned char chainIv[8];
    // The encryption overwrites the vector it is given; the original has to stay intact, because
    // it is written into the output below.
    std::memcpy(chainIv, iv, sizeof(iv));
    mbedtls_des3_crypt_cbc(&des, MBEDTLS_DES_ENCRYPT, plain.size(), chainIv, plain.data(), encrypted.data());
    mbedtls_des3_free(&des);

    BackwardWriter out;
    // The encrypted bytes come last in the structure, so they go in first. The cipher, the key
    // derivation and the PBES2 wrapper follow, with sizes added up separately so that each
    // sequence covers just its own content.
    size_t total = out.Octets(encrypted.data(), encrypted.size());
    size_t scheme = out.Octets(iv, sizeof(iv));
    scheme += out.Oid(MBEDTLS_OID_DES_EDE3_CBC, MBEDTLS_OID_SIZE(MBEDTLS_OID_DES_EDE3_CBC));
    scheme += out.Sequence(scheme);
    size_t kdfParameters = out.Integer(iterations);
    kdfParameters += out.Octets(salt, sizeof(salt));
    kdfParameters += out.Sequence(kdfParameters);
    size_t kdf = kdfParameters + out.Oid(MBEDTLS_OID_PKCS5_PBKDF2, MBEDTLS_OID_SIZE(MBEDTLS_OID_PKCS5_PBKDF2));
    kdf += out.Sequence(kdf);
    size_t parameters = scheme + kdf;
    parameters += out.Sequence(parameters);
    size_t encryption = parameters + out.Oid(MBEDTLS_OID_PKCS5_PBES2, MBEDTLS_OID_SIZE(MBEDTLS_OID_PKCS5_PBES2));
    encryption += out.Sequence(encryption);
    total += encryption;
    total += out.Sequence(total);
    return out.Written();
}

// Stands in for a name lookup: the three accepted hosts lead to the loopback address at the given
// port. For any other host it returns false and leaves the list untouched.
bool ResolveLoopbackTestHosts(const std::string& host, int32_t port, std::vector<sockaddr_storage>& addresses)
{
    if (host != "vorel.test" && host != "other.test" && host != "127.0.0.1")
        return false;
    sockaddr_storage storage = {};
    sockaddr_in* address = reinterpret_cast<sockaddr_in*>(&storage);
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<uint16_t>(port));
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addresses.push_back(storage);
    return true;
}

// Returns the first header of that name, whatever its case; a missing header and an empty one look
// the same to the caller.
std::string LoopbackServer::Request::Header(const char* name) const
{
    for (const auto& header : headers)
    {
        if (EqualsIgnoringCase(header.first, name))
            return header.second;
    }
    return std::string();
}

LoopbackServer::LoopbackServer(Handler handler, const TestCertificates* certificates)
    : m_Handler(std::move(handler))
    , m_Certificates(certificates)
{
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // The address leaves the port at zero, so the system picks a free one and getsockname tells
    // which. If a step fails, no thread is started.
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listener, 64) != 0
        || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    m_Port = ntohs(address.sin_port);
    m_Wake = eventfd(0, EFD_CLOEXEC);
    // Started last, because Serve uses the listener and the wake descriptor. The certificates are
    // kept by pointer and have to outlive the server.
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer()
{
    Stop();
}

// Asks the serving thread to finish and waits for a connection in progress to be served. May be
// called before the destructor, which calls it again: the thread is then no longer joinable and
// the descriptors are -1.
void LoopbackServer::Stop()
{
    if (m_Thread.joinable())
    {
        const uint64_t one = 1;
        if (write(m_Wake, &one, sizeof(one)) == sizeof(one))
            m_Thread.join();
        else
            m_Thread.detach();
    }
    if (m_Wake >= 0)
        close(m_Wake);
    if (m_Listener >= 0)
        close(m_Listener);
    m_Wake = -1;
    m_Listener = -1;
}

std::string LoopbackServer::Url(const char* path) const
{
    // The path needs its own leading slash, since none is put after the port.
    return std::string(m_Certificates != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Returns a copy, so the caller can go through it without the lock while more requests arrive.
    return m_Requests;
}

void LoopbackServer::Serve()
{
    for (;;)
    {
        pollfd watched[2] = { { m_Listener, POLLIN, 0 }, { m_Wake, POLLIN, 0 } };
        // The wake descriptor is looked at first, so a connection waiting at the same moment as a
        // stop is not accepted.
        if (poll(watched, 2, 1000) < 0 || watched[1].revents != 0)
            return;
        if (watched[0].revents == 0)
            continue;
        const int connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Counts accepted connections, including those whose handshake or request then fails, so
        // it can exceed the number of requests.
        ++m_Connections;
        ServeConnection(connection);
    }
}

void LoopbackServer::ServeConnection(int socket)
{
    // Closes the socket when this method returns, so a connection carries one request and the
    // client sees the end of the response by the close.
    ServerStream stream(socket, m_Certificates);
    if (!stream.Usable())
        return;
    Request request;
    if (!ReadRequest(stream, request))
        return;
    {
        // Stored before the answer goes out, so a client that has its response can count on the
        // request being listed. The lock ends with this block, which lets the handler call
        // Requests() itself.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(request);
    }
    // The handler runs on the serving thread, so state it shares with the test needs its own
    // protection.
    stream.Send(m_Handler(request));
}
