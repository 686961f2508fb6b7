/*
 * Answers real HTTP requests from a test over the loopback interface. The constructor binds and
 * listens before it starts the thread, so Port and Url can be used as soon as the object exists.
 * The thread takes connections one after the other: it parses the request, stores a copy under the
 * mutex, calls the handler without the mutex and sends what the returned TTestResponse describes.
 * The test reads the copies through Requests and ends a stall through Release.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and a free port, run on its own
// thread for the duration of one test. Each connection carries one request
// and is closed after the reply. The handler decides the reply, and can make
// the server stall (never answer until released or stopped, at most
// MaxStallMs) or break the transfer off in the middle of the body.

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct TTestRequest
{
    std::string Method;
    std::string Target; // path and query as sent
    std::map<std::string, std::string> Headers; // names in lower case
    std::string Body;

    // Lowers the asked name first, because the map's keys are in lower case: Header("X-Item")
    // finds "x-item". A missing header and one with an empty value both give an empty string;
    // HasHeader tells them apart.
    std::string Header(const std::string &Name) const
    {
        std::string Key = Name;
        std::transform(Key.begin(), Key.end(), Key.begin(), [](unsigned char C) { return char(std::tolower(C)); });
        auto It = Headers.find(Key);
        return It == Headers.end() ? std::string() : It->second;
    }
    bool HasHeader(const std::string &LowerName) const { return Headers.count(LowerName) > 0; }
};

struct TTestResponse
{
    enum TMode { Normal, NoLength, Stall, Break };
    int Status = 200;
    std::string ContentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // NoLength: the body ends with the connection, no Content-Length.
    // Stall: nothing is sent. Break: Content-Length promises more than the
    // body that is sent before the connection closes.
    TMode Mode = Normal;
    // Slept through on the server thread before the mode is looked at, so it also comes before a
    // stall. Release does not shorten it.
    int DelayMs = 0;
};

class TLoopbackServer
{
public:
    static constexpr int MaxStallMs = 10000;
    using THandler = std::function<TTestResponse(const TTestRequest &)>;

    explicit TLoopbackServer(THandler Handler) : m_Handler(std::move(Handler))
    {
        m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int One = 1;
        ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &One, sizeof One);
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname below reads back which one it
        // was.
        Addr.sin_port = 0;
        ::bind(m_Listen, reinterpret_cast<sockaddr *>(&Addr), sizeof Addr);
        ::listen(m_Listen, 16);
        socklen_t Len = sizeof Addr;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr *>(&Addr), &Len);
        Port = ntohs(Addr.sin_port);
        // Started last, when the socket listens and the members declared after m_Thread have been
        // constructed too.
        m_Thread = std::thread([this] { Serve(); });
    }

    // The stop flag comes first so that the thread's loops and a stalled reply see it. The join
    // precedes the close, because the thread polls m_Listen until it ends.
    ~TLoopbackServer()
    {
        m_Stop = true;
        Release();
        m_Thread.join();
        ::close(m_Listen);
    }

    TLoopbackServer(const TLoopbackServer &) = delete;
    TLoopbackServer &operator=(const TLoopbackServer &) = delete;

    QString Url(const QString &Path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port).arg(Path);
    }

    std::vector<TTestRequest> Requests() const
    {
        // The server thread may add a request at the same moment, so the caller gets a copy made
        // under the lock.
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Requests;
    }

    // Lets a stalled reply end (the connection is closed without an answer).
    void Release()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        // Never set back to false, so later stalls on this server end at once.
        m_Released = true;
        m_Wake.notify_all();
    }

    // A port on which nothing listens.
    static int ClosedPort()
    {
        // The socket is bound to get a free port number but never listens, and is closed before
        // the number is returned.
        int S = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(S, reinterpret_cast<sockaddr *>(&Addr), sizeof Addr);
        socklen_t Len = sizeof Addr;
        ::getsockname(S, reinterpret_cast<sockaddr *>(&Addr), &Len);
        ::close(S);
        return ntohs(Addr.sin_port);
    }

    int Port = 0;

private:
    void Serve()
    {
        while (!m_Stop) {
            pollfd P{m_Listen, POLLIN, 0};
            // Waits at most 20 ms, so that m_Stop is looked at again soon even when nobody
            // connects.
            if (::poll(&P, 1, 20) <= 0)
                continue;
            int Conn = ::accept(m_Listen, nullptr, nullptr);
            if (Conn < 0)
                continue;
            HandleConnection(Conn);
            ::close(Conn);
        }
    }

    // Reads into Buffer until Pred is met, the peer closes, or the server
    // stops; false unless Pred was met.
    bool ReadUntil(int Conn, std::string &Buffer, const std::function<bool()> &Pred)
    {
        char Chunk[4096];
        // Pred is tried before each read, so a body that arrived together with the head needs no
        // further bytes.
        while (!Pred()) {
            pollfd P{Conn, POLLIN, 0};
            if (m_Stop)
                return false;
            if (::poll(&P, 1, 20) <= 0)
                continue;
            ssize_t N = ::recv(Conn, Chunk, sizeof Chunk, 0);
            if (N <= 0)
                return false;
            Buffer.append(Chunk, size_t(N));
        }
        return true;
    }

    void HandleConnection(int Conn)
    {
        std::string Buffer;
        if (!ReadUntil(Conn, Buffer, [&] { return Buffer.find("\r\n\r\n") != std::string::npos; }))
            return;
        const size_t HeadEnd = Buffer.find("\r\n\r\n");
        TTestRequest Request;
        size_t LineEnd = Buffer.find("\r\n");
        const std::string First = Buffer.substr(0, LineEnd);
        // For "POST /a?b=1 HTTP/1.1" the spaces are at 4 and 11, which gives a target of 11 - 4 -
        // 1 = 6 characters, "/a?b=1".
        const size_t S1 = First.find(' ');
        const size_t S2 = First.find(' ', S1 + 1);
        Request.Method = First.substr(0, S1);
        Request.Target = First.substr(S1 + 1, S2 - S1 - 1);
        size_t Pos = LineEnd + 2;
        while (Pos < HeadEnd) {
            LineEnd = Buffer.find("\r\n", Pos);
            const std::string Line = Buffer.substr(Pos, LineEnd - Pos);
            const size_t Colon = Line.find(':');
            if (Colon != std::string::npos) {
                std::string Name = Line.substr(0, Colon);
                std::transform(Name.begin(), Name.end(), Name.begin(), [](unsigned char C) { return char(std::tolower(C)); });
                std::string Value = Line.substr(Colon + 1);
                // For a value of nothing but spaces the search gives npos, and the erase then
                // empties the string.
                Value.erase(0, Value.find_first_not_of(' '));
                Request.Headers[Name] = Value;
            }
            Pos = LineEnd + 2;
        }
        const size_t Length = Request.HasHeader("content-length") ? std::stoul(Request.Header("content-length")) : 0;
        const size_t BodyStart = HeadEnd + 4;
        if (!ReadUntil(Conn, Buffer, [&] { return Buffer.size() >= BodyStart + Length; }))
            return;
        Request.Body = Buffer.substr(BodyStart, Length);
        {
            // Stored before the handler runs, so a test can see the request while its reply is
            // delayed or stalled. The lock ends with this block, which lets the handler call
            // Requests itself.
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Requests.push_back(Request);
        }

        const TTestResponse Response = m_Handler(Request);
        if (Response.DelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(Response.DelayMs));
        if (Response.Mode == TTestResponse::Stall) {
            std::unique_lock<std::mutex> Lock(m_Mutex);
            // The mutex is free during the wait, so Requests and Release can still be called.
            m_Wake.wait_for(Lock, std::chrono::milliseconds(MaxStallMs), [this] { return m_Released || m_Stop; });
            return;
        }
        std::string Out = "HTTP/1.1 " + std::to_string(Response.Status) + " " + ReasonPhrase(Response.Status) + "\r\n";
        if (!Response.ContentType.empty())
            Out += "Content-Type: " + Response.ContentType + "\r\n";
        for (const auto &H : Response.Headers)
            Out += H.first + ": " + H.second + "\r\n";
        // A Normal reply states its true length. Break with a body of 10 bytes promises 10 * 2 +
        // 100 = 120, and even an empty body promises 100.
        if (Response.Mode == TTestResponse::Normal)
            Out += "Content-Length: " + std::to_string(Response.Body.size()) + "\r\n";
        else if (Response.Mode == TTestResponse::Break)
            Out += "Content-Length: " + std::to_string(Response.Body.size() * 2 + 100) + "\r\n";
        Out += "Connection: close\r\n\r\n";
        Out += Response.Body;
        SendAll(Conn, Out);
    }

    static void SendAll(int Conn, const std::string &Data)
    {
        size_t Sent = 0;
        while (Sent < Data.size()) {
            // MSG_NOSIGNAL turns a peer that has gone into an error return instead of a SIGPIPE,
            // which would end the test program. A call may take only part of the data, hence the
            // loop.
            ssize_t N = ::send(Conn, Data.data() + Sent, Data.size() - Sent, MSG_NOSIGNAL);
            if (N <= 0)
                return;
            Sent += size_t(N);
        }
    }

    static std::string ReasonPhrase(int Status)
    {
        switch (Status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    THandler m_Handler;
    int m_Listen = -1;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    // Guards m_Requests and m_Released; mutable so that the const Requests can lock it.
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Released = false;
    std::vector<TTestRequest> m_Requests;
};
