#pragma once

#include "LoopbackAcceptor.h"

#include <atomic>
#include <memory>
#include <string>

struct ssl_ctx_st;

namespace tarnel::test
{
/** A TLS server on 127.0.0.1 in front of a plain server on loopback (a LocalHttpServer): each
    connection first completes a TLS handshake with the given certificate, and only then is a
    connection to the plain server opened and the decrypted bytes passed through both ways. So a
    client that rejects the certificate never reaches the plain server. Each connection is served on
    its own thread. */
class LocalTlsFront
{
public:
    /** certificateFile: PEM, the server's certificate first; keyFile: its PEM private key. port 0
        takes a free port. Throws std::runtime_error when the files or the port cannot be had. */
    LocalTlsFront (int backendPort, const std::string& certificateFile, const std::string& keyFile, int port = 0);
    /** Closes every connection and joins their threads. */
    ~LocalTlsFront();

    [[nodiscard]] int port() const noexcept { return acceptor.port(); }
    /** "https://" + host + ":<port>" + path. */
    [[nodiscard]] std::string url (const std::string& path = "/api/updates",
                                   const std::string& host = "127.0.0.1") const;

    /** TCP connections accepted: each counted before its handshake starts, so before the client
        can have judged the certificate. */
    [[nodiscard]] int connectionsAccepted() const noexcept { return acceptor.connectionsAccepted(); }
    /** Handshakes the server saw complete. A client may still reject the peer afterwards (libcurl
        checks the host name once the TLS 1.3 handshake is done). */
    [[nodiscard]] int handshakesCompleted() const noexcept { return completed.load(); }

    LocalTlsFront (const LocalTlsFront&) = delete;
    LocalTlsFront& operator= (const LocalTlsFront&) = delete;

private:
    void serve (int client);

    struct ContextFree
    {
        void operator() (ssl_ctx_st*) const noexcept;
    };

    int backendPort;
    std::unique_ptr<ssl_ctx_st, ContextFree> context;
    std::atomic<int> completed { 0 };
    LoopbackAcceptor acceptor; // last: its threads use everything above
};
} // namespace tarnel::test
