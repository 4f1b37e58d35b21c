/*
 * Accepts loopback TCP connections on one thread and hands each accepted socket to a serving
 * thread of its own, which closes it when the callback returns. The constructor binds and listens
 * before it starts the accepting thread. That thread sleeps in poll on the listener and on a pipe,
 * and the destructor writes to the pipe to end it. Callbacks learn of the same shutdown through
 * the shared stopping flag.
 */
#include "LoopbackAcceptor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace tarnel::test
{
int bindLoopback (int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error ("socket");

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons (static_cast<std::uint16_t> (port));

    socklen_t length = sizeof (address);
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("bind");
    }

    // With port 0 the kernel chose the port in bind, and getsockname has put it into address.
    port = ntohs (address.sin_port);
    return fd;
}

bool sendAll (int socket, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const auto sent = ::send (socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t> (sent);
    }
    return true;
}

//==============================================================================
LoopbackAcceptor::LoopbackAcceptor (int port, int acceptFlags, Serve s)
    : serve (std::move (s)), flags (acceptFlags | SOCK_CLOEXEC), boundPort (port)
{
    listener = bindLoopback (boundPort);
    if (::listen (listener, 16) != 0 || ::pipe2 (wakePipe, O_CLOEXEC) != 0)
    {
        ::close (listener);
        throw std::runtime_error ("listen");
    }

    acceptor = std::thread ([this] { acceptLoop(); });
}

LoopbackAcceptor::~LoopbackAcceptor()
{
    stopping = true;
    // The loop's poll has no time limit, so without this byte it would sleep until another client
    // connected, and the join would wait with it.
    [[maybe_unused]] const auto written = ::write (wakePipe[1], "x", 1);
    acceptor.join();

    // The acceptor has ended, so no thread can be added any more.
    std::vector<std::thread> running;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        running.swap (connections);
    }
    for (auto& t : running)
        t.join();

    ::close (listener);
    ::close (wakePipe[0]);
    ::close (wakePipe[1]);
}

void LoopbackAcceptor::acceptLoop()
{
    for (;;)
    {
        pollfd fds[2] { { listener, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0)
            continue;

        // Checked before the listener, so a client that arrives together with the wake-up byte is
        // not accepted.
        if (stopping.load())
            return;

        if ((fds[0].revents & POLLIN) != 0)
        {
            const int socket = ::accept4 (listener, nullptr, nullptr, flags);
            if (socket >= 0)
            {
                ++accepted;
                const std::lock_guard<std::mutex> guard (mutex);
                connections.emplace_back (
                    [this, socket]
                    {
                        serve (socket);
                        ::close (socket);
                    });
            }
        }
    }
}
} // namespace tarnel::test
