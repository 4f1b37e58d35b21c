#pragma once

#include "LoopbackAcceptor.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tarnel::test
{
/** One request as the server read it: the request line's method and target, and the header lines. */
struct HttpRequest
{
    std::string method, target, headers;
};

/** What the server does once a request has arrived. */
struct HttpReply
{
    enum class Then
    {
        close,   ///< send `bytes`, then close the connection
        hang,    ///< send `bytes` (maybe nothing), then keep the connection open and silent
        endless, ///< send `bytes`, then `x` characters until the client goes away
    };

    std::string bytes;
    Then then = Then::close;
    /** With Then::close: how long to keep the connection open after the bytes, so that the client
        has read them before it learns the connection is gone. */
    int closeAfterMs = 0;

    /** A complete reply with Content-Length. */
    static HttpReply withBody (int status, const std::string& body,
                               const std::string& contentType = "application/json");
    static HttpReply redirect (int status, const std::string& location);
    /** Announces announcedLength bytes, sends body (shorter), closes a little later. */
    static HttpReply cutOff (const std::string& body, std::size_t announcedLength);
    /** A chunked reply whose connection closes a little after the first chunk, without the final one. */
    static HttpReply chunkedCutOff (const std::string& firstChunk);
    /** Accepts the request and never answers. */
    static HttpReply silence();
    /** Status 200 without a length, body starting with prefix and never ending. */
    static HttpReply endless (const std::string& prefix);
};

/** A plain HTTP/1.1 server on 127.0.0.1 and a free port, for the tests of the update request. Each
    connection is served on its own thread; the handler may be called from several at once. */
class LocalHttpServer
{
public:
    using Handler = std::function<HttpReply (const HttpRequest&)>;

    explicit LocalHttpServer (Handler handler);
    /** Closes every connection, including hanging and endless ones, and joins their threads. */
    ~LocalHttpServer();

    [[nodiscard]] int port() const noexcept { return acceptor.port(); }
    /** "http://127.0.0.1:<port>" + path. */
    [[nodiscard]] std::string url (const std::string& path = "/api/updates") const;

    [[nodiscard]] std::vector<HttpRequest> requests() const;
    [[nodiscard]] std::size_t requestCount() const;
    /** Bytes sent after `bytes` by endless replies. */
    [[nodiscard]] std::size_t endlessBytesSent() const noexcept { return endlessSent.load(); }

    /** A loopback port on which nothing listens (bound once, then released). */
    [[nodiscard]] static int unusedPort();

    LocalHttpServer (const LocalHttpServer&) = delete;
    LocalHttpServer& operator= (const LocalHttpServer&) = delete;

private:
    void serve (int socket);
    [[nodiscard]] bool waitReadable (int socket) const;

    Handler handler;
    std::atomic<std::size_t> endlessSent { 0 };

    mutable std::mutex mutex;
    std::vector<HttpRequest> seen;
    LoopbackAcceptor acceptor; // last: its threads use everything above
};
} // namespace tarnel::test
