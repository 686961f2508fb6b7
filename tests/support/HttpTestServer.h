#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, listening on its own
// thread for the duration of one test. Every verb the loader sends reaches
// the test's handler, which fills in the reply; each connection carries one
// request, so nothing depends on connection reuse. The server stops in the
// destructor, after waking any handler still stalled in Stall().

#include <QString>

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What the server saw of one request.
struct TSeenRequest
{
    std::string Method;
    std::string Target; // path and query exactly as sent
    httplib::Headers Headers; // names compared without regard to case
    std::string Body;

    std::string Header(const std::string &Name) const
    {
        auto It = Headers.find(Name);
        return It == Headers.end() ? std::string() : It->second;
    }
    bool HasHeader(const std::string &Name) const { return Headers.count(Name) > 0; }
};

class THttpTestServer
{
public:
    // A stalled handler gives up after this long even if nobody releases it,
    // so a test that forgets to cannot hang the run. Long enough that the
    // client has surely given up first, however loaded the machine.
    static constexpr int MaxStallMs = 60000;
    using THandler = std::function<void(const httplib::Request &, httplib::Response &)>;

    // On OnPort when given (a server that comes back where it stopped),
    // else on a free port.
    explicit THttpTestServer(THandler Handler, int OnPort = 0) : m_Handler(std::move(Handler))
    {
        const auto Serve = [this](const httplib::Request &Request, httplib::Response &Response) {
            {
                std::lock_guard<std::mutex> Lock(m_Mutex);
                m_Requests.push_back({Request.method, Request.target, Request.headers, Request.body});
            }
            m_Handler(Request, Response);
        };
        m_Http.Get(".*", Serve);
        m_Http.Post(".*", Serve);
        m_Http.Put(".*", Serve);
        m_Http.Delete(".*", Serve);
        // One request per connection: the client sees the end of every reply
        // as the server meant it, and stop() finds no idle connection.
        m_Http.set_keep_alive_max_count(1);
        // httplib gives a body without a type "text/plain"; a handler that
        // sets an empty type means a reply that carries none.
        m_Http.set_post_routing_handler([](const httplib::Request &, httplib::Response &Response) {
            if (Response.has_header("Content-Type") && Response.get_header_value("Content-Type").empty())
                Response.headers.erase("Content-Type");
        });
        Port = OnPort > 0 ? (m_Http.bind_to_port("127.0.0.1", OnPort) ? OnPort : -1)
                          : m_Http.bind_to_any_port("127.0.0.1");
        if (Port < 0)
            return; // nothing listens: every connection is refused
        m_Thread = std::thread([this] { m_Http.listen_after_bind(); });
        // stop() does nothing until the accept loop runs; wait for it so the
        // destructor can always end the thread.
        while (!m_Http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~THttpTestServer()
    {
        {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        if (!m_Thread.joinable())
            return;
        m_Http.stop();
        m_Thread.join();
    }

    THttpTestServer(const THttpTestServer &) = delete;
    THttpTestServer &operator=(const THttpTestServer &) = delete;

    QString Url(const QString &Path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port).arg(Path);
    }

    std::vector<TSeenRequest> Requests() const
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Requests;
    }

    // Called from a handler: holds the reply back until Release(), the
    // server's end, or MaxStallMs. The client has normally given up by then.
    void Stall()
    {
        std::unique_lock<std::mutex> Lock(m_Mutex);
        const std::size_t Ticket = ++m_Held;
        m_Wake.wait_for(Lock, std::chrono::milliseconds(MaxStallMs),
                        [&] { return m_Released || m_Stopping || m_Freed >= Ticket; });
    }
    // How many handlers have stalled so far (each counted once it waits).
    std::size_t Held() const
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Held;
    }
    // Lets the handlers stalled so far go on; a later Stall holds again
    // (Release, by contrast, lets every later one through at once).
    void ReleaseHeld()
    {
        {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Freed = m_Held;
        }
        m_Wake.notify_all();
    }

    void Release()
    {
        {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Released = true;
        }
        m_Wake.notify_all();
    }

    // A port on which nothing listens: one a server has just given up.
    static int ClosedPort()
    {
        THttpTestServer Gone([](const httplib::Request &, httplib::Response &) {});
        return Gone.Port;
    }

    int Port = 0;

private:
    THandler m_Handler;
    httplib::Server m_Http;
    std::thread m_Thread;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Released = false;
    bool m_Stopping = false;
    std::size_t m_Held = 0;
    std::size_t m_Freed = 0;
    std::vector<TSeenRequest> m_Requests;
};

// Reply bodies that end in ways a plain set_content cannot express.

// A body whose size is known only by counting (chunked, no Content-Length).
inline void SetUnsizedContent(httplib::Response &Response, std::string Body, const std::string &ContentType)
{
    Response.set_chunked_content_provider(ContentType, [Body = std::move(Body)](size_t Offset, httplib::DataSink &Sink) {
        if (Offset < Body.size())
            Sink.write(Body.data() + Offset, Body.size() - Offset);
        else
            Sink.done();
        return true;
    });
}

// Content-Length promises more than Body; the connection closes after Body.
inline void SetBrokenContent(httplib::Response &Response, std::string Body, const std::string &ContentType)
{
    const size_t Promised = Body.size() * 2 + 100;
    Response.set_content_provider(Promised, ContentType, [Body = std::move(Body)](size_t Offset, size_t, httplib::DataSink &Sink) {
        if (Offset >= Body.size())
            return false; // breaks the transfer off
        Sink.write(Body.data() + Offset, Body.size() - Offset);
        return true;
    });
}
