/*
 * Plays a scripted HTTP server for the update tests. The acceptor hands each connection to serve,
 * which reads one request up to the blank line, records it, asks the handler for a reply, sends
 * its bytes and then closes, stays silent or keeps sending. The HttpReply builders write the raw
 * bytes themselves, so they can also produce replies that break off or never end. Connection
 * threads share the list of requests, guarded by the mutex, and an atomic byte count. Waits on a
 * socket poll in slices of 20 ms, so that a stopping server is noticed soon.
 */
#include "LocalHttpServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace tarnel::test
{
namespace
{
std::string statusText (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string statusLine (int status)
{
    // Real servers lead with Server or Date; JUCE 7.0.5's curl stream loses whichever header comes first.
    return "HTTP/1.1 " + std::to_string (status) + " " + statusText (status) + "\r\nServer: tarnel-test\r\n";
}
} // namespace

HttpReply HttpReply::withBody (int status, const std::string& body, const std::string& contentType)
{
    return { statusLine (status) + "Content-Type: " + contentType
                 + "\r\nContent-Length: " + std::to_string (body.size()) + "\r\nConnection: close\r\n\r\n" + body,
             Then::close };
}

// The zero length tells the client that no body follows, so it need not wait for the close.
HttpReply HttpReply::redirect (int status, const std::string& location)
{
    return { statusLine (status) + "Location: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
             Then::close };
}

// With a 10-byte body and 100 announced, the client is still waiting for 90 bytes when the
// connection closes 200 ms later.
HttpReply HttpReply::cutOff (const std::string& body, std::size_t announcedLength)
{
    return { statusLine (200) + "Content-Type: application/json\r\nContent-Length: " + std::to_string (announcedLength)
                 + "\r\nConnection: close\r\n\r\n" + body,
             Then::close, 200 };
}

HttpReply HttpReply::chunkedCutOff (const std::string& firstChunk)
{
    char size[32];
    // Chunk sizes are hexadecimal in HTTP, so 26 bytes are announced as "1a". The closing "0"
    // chunk is left out on purpose.
    std::snprintf (size, sizeof (size), "%zx\r\n", firstChunk.size());
    return { statusLine (200)
                 + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + size
                 + firstChunk + "\r\n",
             Then::close, 200 };
}

HttpReply HttpReply::silence() { return { {}, Then::hang }; }

// With neither a length nor chunks, only the end of the connection marks the end of the body.
HttpReply HttpReply::endless (const std::string& prefix)
{
    return { statusLine (200) + "Content-Type: application/json\r\nConnection: close\r\n\r\n" + prefix, Then::endless };
}

//==============================================================================
LocalHttpServer::LocalHttpServer (Handler h)
    : handler (std::move (h)), acceptor (0, 0, [this] (int socket) { serve (socket); })
{
}

// Members go in reverse order, so the acceptor ends its threads while the handler, the mutex and
// the list still exist.
LocalHttpServer::~LocalHttpServer() = default;

std::string LocalHttpServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port()) + path;
}

std::vector<HttpRequest> LocalHttpServer::requests() const
{
    // The copy is made under the lock, so the caller can walk through it while connections go on
    // adding requests.
    const std::lock_guard<std::mutex> guard (mutex);
    return seen;
}

std::size_t LocalHttpServer::requestCount() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return seen.size();
}

int LocalHttpServer::unusedPort()
{
    // Port 0 asks the system for a free one, and bindLoopback puts the number it got in here.
    int port = 0;
    ::close (bindLoopback (port));
    return port;
}

// True means that recv will not block, which also covers a closed or broken connection; recv then
// tells them apart. False means that the server is stopping or poll failed.
bool LocalHttpServer::waitReadable (int socket) const
{
    while (! acceptor.isStopping())
    {
        pollfd fd { socket, POLLIN, 0 };
        const auto ready = ::poll (&fd, 1, 20);
        if (ready > 0)
            return true;
        if (ready < 0)
            return false;
    }
    return false;
}

void LocalHttpServer::serve (int socket)
{
    std::string received;
    char buffer[2048];

    // A request may arrive in pieces, so the search covers everything received so far and finds an
    // end mark split between two reads.
    while (received.find ("\r\n\r\n") == std::string::npos)
    {
        if (! waitReadable (socket))
            return;
        const auto got = ::recv (socket, buffer, sizeof (buffer), 0);
        if (got <= 0)
            return;
        received.append (buffer, static_cast<std::size_t> (got));

        // Not HTTP (a TLS handshake, say): hang up at once, as a plain server would after its parser failed.
        if (received[0] < 'A' || received[0] > 'Z')
            return;
    }

    HttpRequest request;
    const auto lineEnd = received.find ("\r\n");
    const auto line = received.substr (0, lineEnd);
    const auto firstSpace = line.find (' ');
    const auto secondSpace = line.find (' ', firstSpace + 1);
    request.method = line.substr (0, firstSpace);
    // In "GET /api/updates HTTP/1.1" the spaces are at 3 and 16, so 12 characters are taken from
    // position 4.
    request.target = line.substr (firstSpace + 1, secondSpace - firstSpace - 1);
    request.headers = received.substr (lineEnd + 2, received.find ("\r\n\r\n") - lineEnd - 2);

    {
        // Recorded before the reply goes out, so a client that has its answer is already counted.
        // The lock ends before the handler runs, so a slow handler does not hold up other
        // connections.
        const std::lock_guard<std::mutex> guard (mutex);
        seen.push_back (request);
    }

    const auto reply = handler (request);
    if (! sendAll (socket, reply.bytes.data(), reply.bytes.size()))
        return;

    switch (reply.then)
    {
        case HttpReply::Then::close:
            // Zero for complete replies; the cut-off ones give the client 200 ms to read what was
            // sent.
            std::this_thread::sleep_for (std::chrono::milliseconds (reply.closeAfterMs));
            ::shutdown (socket, SHUT_WR);
            return;

        case HttpReply::Then::hang:
            // Silent until the client gives up (recv gives 0) or the server stops.
            while (waitReadable (socket) && ::recv (socket, buffer, sizeof (buffer), 0) > 0)
            {
            }
            return;

        case HttpReply::Then::endless:
        {
            // Never blocks in send, so a client that stops reading cannot keep the server from stopping.
            const std::string filler (1024, 'x');
            while (! acceptor.isStopping())
            {
                pollfd fd { socket, POLLOUT, 0 };
                // On a timeout the loop goes round again, which is where a stop is noticed while
                // the client is not reading.
                if (::poll (&fd, 1, 20) <= 0)
                    continue;
                if ((fd.revents & (POLLERR | POLLHUP)) != 0)
                    return;
                // MSG_NOSIGNAL turns a write to a vanished client into an error instead of a
                // SIGPIPE that would end the test process. MSG_DONTWAIT sends what fits, perhaps
                // 300 of the 1024 bytes, and only that is counted.
                const auto sent = ::send (socket, filler.data(), filler.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                // A full buffer is no reason to stop, so those two codes lead back to poll.
                if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    return;
                if (sent > 0)
                    endlessSent += static_cast<std::size_t> (sent);
            }
            return;
        }
    }
}
} // namespace tarnel::test
