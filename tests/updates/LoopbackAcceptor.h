#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnel::test
{
/** A TCP socket bound to 127.0.0.1 and port (0 = a free one, then written back to port). Throws
    std::runtime_error when the port cannot be had. */
[[nodiscard]] int bindLoopback (int& port);

/** Sends all of data, blocking; false when the peer has gone. Never raises SIGPIPE. */
[[nodiscard]] bool sendAll (int socket, const char* data, std::size_t size);

/** Listens on 127.0.0.1 and serves each accepted connection on a thread of its own, until it is
    destroyed. The test servers hold one as their last member, so that its destructor has joined
    every connection before the rest of the server goes. */
class LoopbackAcceptor
{
public:
    /** Called on the connection's own thread; the socket is closed once it returns. It must
        return soon after isStopping() turns true. */
    using Serve = std::function<void (int socket)>;

    /** port 0 takes a free one; acceptFlags go to accept4 (SOCK_CLOEXEC is always added). Throws
        std::runtime_error when the port cannot be had. */
    LoopbackAcceptor (int port, int acceptFlags, Serve serve);
    /** Stops accepting, then waits for every connection's thread. */
    ~LoopbackAcceptor();

    [[nodiscard]] int port() const noexcept { return boundPort; }
    [[nodiscard]] bool isStopping() const noexcept { return stopping.load(); }
    /** Connections accepted so far. */
    [[nodiscard]] int connectionsAccepted() const noexcept { return accepted.load(); }

    LoopbackAcceptor (const LoopbackAcceptor&) = delete;
    LoopbackAcceptor& operator= (const LoopbackAcceptor&) = delete;

private:
    void acceptLoop();

    Serve serve;
    int flags;
    int listener = -1;
    int boundPort = 0;
    int wakePipe[2] { -1, -1 };
    std::atomic<bool> stopping { false };
    std::atomic<int> accepted { 0 };

    std::mutex mutex;
    std::vector<std::thread> connections;
    std::thread acceptor;
};
} // namespace tarnel::test
