#include "LocalTlsFront.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace tarnel::test
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto handshakeLimit = std::chrono::seconds (5);
// How long a client that stopped reading may hold up one write, and how long the front waits for
// the client to hang up after the reply; both only bound a broken test.
constexpr auto writeLimit = std::chrono::seconds (30);
constexpr auto lingerLimit = std::chrono::seconds (2);

struct SslFree
{
    void operator() (SSL* ssl) const noexcept { SSL_free (ssl); }
};

// Short slices, so that stopping the front is never held up by a quiet client.
bool waitFor (int socket, short events, const LoopbackAcceptor& acceptor, Clock::time_point deadline)
{
    while (! acceptor.isStopping() && Clock::now() < deadline)
    {
        pollfd fd { socket, events, 0 };
        const auto ready = ::poll (&fd, 1, 20);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

// After a non-blocking TLS call that did not finish: waits for what it needs; false when it failed for good.
bool waitToRetry (SSL* ssl, int socket, int result, const LoopbackAcceptor& acceptor, Clock::time_point deadline)
{
    switch (SSL_get_error (ssl, result))
    {
        case SSL_ERROR_WANT_READ:
            return waitFor (socket, POLLIN, acceptor, deadline);
        case SSL_ERROR_WANT_WRITE:
            return waitFor (socket, POLLOUT, acceptor, deadline);
        default:
            return false;
    }
}

bool writeAll (SSL* ssl, int socket, const char* data, std::size_t size, const LoopbackAcceptor& acceptor)
{
    const auto deadline = Clock::now() + writeLimit;
    while (size > 0)
    {
        ERR_clear_error();
        const auto written = SSL_write (ssl, data, static_cast<int> (size));
        if (written > 0)
        {
            data += written;
            size -= static_cast<std::size_t> (written);
        }
        else if (! waitToRetry (ssl, socket, written, acceptor, deadline))
        {
            return false;
        }
    }
    return true;
}

int connectToBackend (int port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons (static_cast<std::uint16_t> (port));
    if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

// Passes bytes both ways until one side ends. The plain server ending its reply becomes a TLS
// close_notify, as a real server's closing would.
void pump (SSL* ssl, int client, int backend, const LoopbackAcceptor& acceptor)
{
    char buffer[4096];

    while (! acceptor.isStopping())
    {
        if (SSL_pending (ssl) == 0)
        {
            pollfd fds[2] { { client, POLLIN, 0 }, { backend, POLLIN, 0 } };
            if (::poll (fds, 2, 20) < 0 && errno != EINTR)
                return;
        }

        ERR_clear_error();
        const auto got = SSL_read (ssl, buffer, static_cast<int> (sizeof (buffer)));
        if (got > 0)
        {
            if (! sendAll (backend, buffer, static_cast<std::size_t> (got)))
                return;
        }
        else
        {
            const auto error = SSL_get_error (ssl, got);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return; // the client hung up or broke the session
        }

        const auto answered = ::recv (backend, buffer, sizeof (buffer), MSG_DONTWAIT);
        if (answered == 0)
        {
            ERR_clear_error();
            (void) SSL_shutdown (ssl);
            ::shutdown (client, SHUT_WR);
            // Closing with unread input would reset the connection and could cost the client the
            // reply's tail, so wait for the client to hang up first.
            const auto deadline = Clock::now() + lingerLimit;
            while (waitFor (client, POLLIN, acceptor, deadline) && ::recv (client, buffer, sizeof (buffer), 0) > 0)
            {
            }
            return;
        }
        if (answered < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        if (answered > 0 && ! writeAll (ssl, client, buffer, static_cast<std::size_t> (answered), acceptor))
            return;
    }
}

ssl_ctx_st* makeContext (const std::string& certificateFile, const std::string& keyFile)
{
    auto* context = SSL_CTX_new (TLS_server_method());
    if (context == nullptr)
        throw std::runtime_error ("SSL_CTX_new");

    if (SSL_CTX_set_min_proto_version (context, TLS1_2_VERSION) != 1
        || SSL_CTX_use_certificate_chain_file (context, certificateFile.c_str()) != 1
        || SSL_CTX_use_PrivateKey_file (context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key (context) != 1)
    {
        SSL_CTX_free (context);
        throw std::runtime_error ("cannot load " + certificateFile + " / " + keyFile);
    }
    return context;
}
} // namespace

LocalTlsFront::LocalTlsFront (int backend, const std::string& certificateFile, const std::string& keyFile, int port)
    : backendPort (backend), context (makeContext (certificateFile, keyFile)),
      acceptor (port, SOCK_NONBLOCK, [this] (int client) { serve (client); })
{
}

LocalTlsFront::~LocalTlsFront() = default;

void LocalTlsFront::ContextFree::operator() (ssl_ctx_st* c) const noexcept { SSL_CTX_free (c); }

std::string LocalTlsFront::url (const std::string& path, const std::string& host) const
{
    return "https://" + host + ":" + std::to_string (port()) + path;
}

void LocalTlsFront::serve (int client)
{
    // OpenSSL writes with write(), which raises SIGPIPE once the client has gone; blocked, the
    // signal stays with this thread and the write just fails.
    sigset_t pipeSignal;
    sigemptyset (&pipeSignal);
    sigaddset (&pipeSignal, SIGPIPE);
    pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);

    const std::unique_ptr<SSL, SslFree> ssl (SSL_new (context.get()));
    if (ssl == nullptr || SSL_set_fd (ssl.get(), client) != 1)
        return;

    const auto deadline = Clock::now() + handshakeLimit;
    for (;;)
    {
        ERR_clear_error();
        const auto result = SSL_accept (ssl.get());
        if (result == 1)
            break;
        if (! waitToRetry (ssl.get(), client, result, acceptor, deadline))
            return;
    }
    ++completed;

    const int backend = connectToBackend (backendPort);
    if (backend < 0)
        return;

    pump (ssl.get(), client, backend, acceptor);
    ::close (backend);
}
} // namespace tarnel::test
