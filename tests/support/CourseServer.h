#pragma once
// A course server on loopback for the session's tests and for trying course
// pages by hand (the course-server program serves examples/ with it).
//
// It serves a folder (Root):
// - any file under Root by its path: navigation lists, pages, problems;
// - ".../item?list=L&..." the problem file of one item of the navigation
//   list L (a path relative to the request's folder): by "item" (the N-th
//   "ex" element, from 1), else by "exerciseId" (the first "ex" whose "id"
//   matches, and "chapterid"/"sectionid" when "chapterId"/"sId" are sent).
//   The file is the item's "file" attribute, relative to the list; the
//   player itself ignores that attribute;
// - ".../results?list=L&item=N" the item's saved answers: its "answers"
//   attribute's file, or an empty "<none/>" document (no saved answers).
// - ".../submit", ".../grade", ".../graph", ".../header": the posts of
//   records, grades and graph images and the print headers; each answers
//   the next reply a test gave (Reply), else "OK". A post's body is
//   recorded as text: a scrambled one ("application/x-binary") is
//   unscrambled first (each byte XOR 0x5B), and the pairs of a form body
//   join the request's parameters, decoded.
// Nothing outside Root is served. Every request is recorded with its
// decoded parameters and its Cookie header, and a test can make requests
// fail in the ways a real server fails.

#include "support/HttpTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QXmlStreamReader>

#include <atomic>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TCourseServer
{
public:
    // How a request fails: NotFound (404), ServerError (500),
    // ServerErrorWithBody (500 carrying the reply it would have had),
    // StallThenServe (held until Release, then answered as usual), Stall (no
    // reply until the client gave up and the server is released or
    // stopped), Truncated (a promised body cut off halfway), Empty (200
    // with no body).
    enum class TFault { NotFound, ServerError, ServerErrorWithBody, StallThenServe, Stall, Truncated, Empty };

    struct TRequest
    {
        std::string Method;
        std::string Path;
        std::map<std::string, std::string> Params; // decoded, query and form body
        std::string Cookie;
        std::string ContentType;
        // The post's body as sent, unscrambled when it was scrambled.
        std::string Body;
        bool Scrambled = false;
        std::string Param(const std::string &Name) const
        {
            auto It = Params.find(Name);
            return It == Params.end() ? std::string() : It->second;
        }
        bool Has(const std::string &Name) const { return Params.count(Name) > 0; }
    };

    explicit TCourseServer(const QString &Root)
        : m_Root(QDir(Root).canonicalPath()), m_Http(Listen(0))
    {
        Port = m_Http->Port;
    }

    QString Url(const QString &Path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port).arg(Path);
    }

    // The next Times requests whose path ends with PathSuffix (every path
    // for an empty suffix) fail with Fault; Times -1: every one from now on.
    void Fail(const std::string &PathSuffix, TFault Fault, int Times = 1)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Faults.push_back({PathSuffix, Fault, Times});
    }
    void ClearFaults()
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Faults.clear();
    }
    // The next Times answers of a path ending with PathSuffix are Body
    // (Times -1: every one from now on). Faults still apply to them.
    void Reply(const std::string &PathSuffix, const std::string &Body, int Times = 1)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Replies.push_back({PathSuffix, Body, Times});
    }
    // Called on the server's thread with every request once recorded.
    std::function<void(const TRequest &)> OnRequest;
    // Lets a stalled request go on (its reply then reaches a client that
    // still waits).
    void Release()
    {
        if (m_Http)
            m_Http->Release();
    }

    // The pairs of a form body or query, percent-decoded to bytes.
    static std::map<std::string, std::string> DecodeForm(const std::string &Text)
    {
        std::map<std::string, std::string> Pairs;
        std::size_t From = 0;
        while (From <= Text.size()) {
            std::size_t To = Text.find('&', From);
            if (To == std::string::npos)
                To = Text.size();
            const std::string Pair = Text.substr(From, To - From);
            if (!Pair.empty()) {
                const std::size_t Eq = Pair.find('=');
                Pairs[Decode(Pair.substr(0, Eq))] = Eq == std::string::npos ? std::string() : Decode(Pair.substr(Eq + 1));
            }
            From = To + 1;
        }
        return Pairs;
    }
    static std::string Decode(const std::string &Text)
    {
        std::string Out;
        for (std::size_t i = 0; i < Text.size(); ++i) {
            if (Text[i] == '%' && i + 2 < Text.size() + 0 && std::isxdigit((unsigned char)Text[i + 1]) &&
                std::isxdigit((unsigned char)Text[i + 2])) {
                Out += char(std::stoi(Text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                Out += Text[i] == '+' ? ' ' : Text[i];
            }
        }
        return Out;
    }

    std::vector<TRequest> Requests() const
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        return m_Requests;
    }
    // The requests whose path ends with PathSuffix.
    std::vector<TRequest> Requests(const std::string &PathSuffix) const
    {
        std::vector<TRequest> Found;
        for (const TRequest &R : Requests())
            if (EndsWith(R.Path, PathSuffix))
                Found.push_back(R);
        return Found;
    }

    // How many requests have been held back by a Stall fault so far.
    std::size_t Stalled() const { return m_Stalled; }
    // How many StallThenServe requests are waiting or have waited (each
    // counted once it waits), and the release of those alone: a later one
    // is held again.
    std::size_t Held() const { return m_Http ? m_Http->Held() : 0; }
    void ReleaseHeld()
    {
        if (m_Http)
            m_Http->ReleaseHeld();
    }

    // Stops listening: from now on every connection is refused.
    void Stop() { m_Http.reset(); }
    // Listens again on the same port, as a server back after a fault;
    // false when the port could not be had again.
    bool Restart()
    {
        if (!m_Http)
            m_Http = Listen(Port);
        return m_Http->Port == Port;
    }
    bool Running() const { return m_Http != nullptr; }

    int Port = 0;

private:
    std::unique_ptr<THttpTestServer> Listen(int OnPort)
    {
        return std::make_unique<THttpTestServer>(
            [this](const httplib::Request &Request, httplib::Response &Response) { Serve(Request, Response); }, OnPort);
    }

    struct TReplyRule
    {
        std::string Suffix;
        std::string Body;
        int Times;
    };
    bool TakeReply(const std::string &Path, std::string &Body)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        for (auto It = m_Replies.begin(); It != m_Replies.end(); ++It) {
            if (!EndsWith(Path, It->Suffix))
                continue;
            Body = It->Body;
            if (It->Times > 0 && --It->Times == 0)
                m_Replies.erase(It);
            return true;
        }
        return false;
    }
    static bool Answered(const std::string &Path)
    {
        for (const char *Suffix : {"/submit", "/grade", "/graph", "/header"})
            if (EndsWith(Path, Suffix))
                return true;
        return false;
    }

    struct TFaultRule
    {
        std::string Suffix;
        TFault Fault;
        int Times;
    };

    static bool EndsWith(const std::string &Text, const std::string &Suffix)
    {
        return Text.size() >= Suffix.size() && Text.compare(Text.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
    }

    bool TakeFault(const std::string &Path, TFault &Fault)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        for (auto It = m_Faults.begin(); It != m_Faults.end(); ++It) {
            if (!EndsWith(Path, It->Suffix))
                continue;
            Fault = It->Fault;
            if (It->Times > 0 && --It->Times == 0)
                m_Faults.erase(It);
            return true;
        }
        return false;
    }

    // The file Path names under Root; empty when it is outside Root or
    // missing.
    QString Resolve(const QString &Path) const
    {
        const QString Full = QFileInfo(Path).canonicalFilePath();
        if (Full.isEmpty() || !(Full == m_Root || Full.startsWith(m_Root + QLatin1Char('/'))))
            return QString();
        return QFileInfo(Full).isFile() ? Full : QString();
    }

    static std::string ContentType(const QString &File)
    {
        if (File.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) || File.endsWith(QLatin1String(".qvk"), Qt::CaseInsensitive))
            return "text/xml";
        if (File.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) || File.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
            return "text/html";
        return "application/octet-stream";
    }

    static QByteArray ReadAll(const QString &File)
    {
        QFile F(File);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

    // The attribute Attribute of the list's item picked by the request.
    QString ItemAttribute(const QString &List, const TRequest &R, const QString &Attribute) const
    {
        QXmlStreamReader Xml(ReadAll(List));
        const int Wanted = R.Has("item") ? std::atoi(R.Param("item").c_str()) : 0;
        const QString Id = QString::fromStdString(R.Param("exerciseId"));
        int Ordinal = 0;
        while (!Xml.atEnd()) {
            if (Xml.readNext() != QXmlStreamReader::StartElement
                || Xml.name().compare(QLatin1String("ex"), Qt::CaseInsensitive) != 0)
                continue;
            ++Ordinal;
            const QXmlStreamAttributes A = Xml.attributes();
            bool Match = false;
            if (Wanted > 0)
                Match = Ordinal == Wanted;
            else if (!Id.isEmpty())
                Match = A.value(QLatin1String("id")) == Id
                        && (!R.Has("chapterId") || A.value(QLatin1String("chapterid")) == QString::fromStdString(R.Param("chapterId")))
                        && (!R.Has("sId") || A.value(QLatin1String("sectionid")) == QString::fromStdString(R.Param("sId")));
            if (Match)
                return A.value(Attribute).toString();
        }
        return QString();
    }

    void Serve(const httplib::Request &Request, httplib::Response &Response)
    {
        TRequest R;
        R.Method = Request.method;
        R.Path = Request.path;
        for (const auto &P : Request.params)
            R.Params[P.first] = P.second;
        R.Cookie = Request.get_header_value("Cookie");
        R.ContentType = Request.get_header_value("Content-Type");
        if (Request.method == "POST") {
            R.Body = Request.body;
            R.Scrambled = R.ContentType == "application/x-binary" && !EndsWith(R.Path, "/graph");
            if (R.Scrambled)
                for (char &C : R.Body)
                    C = char(C ^ 0x5B);
            if (R.Scrambled || R.ContentType == "application/x-www-form-urlencoded")
                for (const auto &P : DecodeForm(R.Body))
                    R.Params[P.first] = P.second;
        }
        {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Requests.push_back(R);
        }
        if (OnRequest)
            OnRequest(R);

        const QString Path = QString::fromStdString(Request.path);
        QString File;
        bool Answers = false;
        if (Path.endsWith(QLatin1String("/item")) || Path.endsWith(QLatin1String("/results"))) {
            Answers = Path.endsWith(QLatin1String("/results"));
            const QString Folder = m_Root + Path.left(Path.lastIndexOf(QLatin1Char('/')));
            const QString List = Resolve(Folder + QLatin1Char('/') + QString::fromStdString(R.Param("list")));
            const QString Named = List.isEmpty() ? QString()
                                                 : ItemAttribute(List, R, Answers ? QStringLiteral("answers") : QStringLiteral("file"));
            if (!Named.isEmpty())
                File = Resolve(QFileInfo(List).absolutePath() + QLatin1Char('/') + Named);
        } else {
            File = Resolve(m_Root + Path);
        }

        std::string Body;
        const bool Scripted = TakeReply(R.Path, Body);
        const bool Answer = Scripted || Answered(R.Path);
        if (Answer) {
            if (!Scripted)
                Body = "OK";
        } else if (!File.isEmpty()) {
            Body = ReadAll(File).toStdString();
        } else if (Answers) {
            Body = "<none/>";
        }

        TFault Fault;
        bool Faulty = TakeFault(R.Path, Fault);
        if (Faulty && Fault == TFault::StallThenServe) {
            ++m_Stalled;
            m_Http->Stall();
            Faulty = false;
        }
        if (Faulty) {
            switch (Fault) {
            case TFault::NotFound:
                Response.status = 404;
                Response.set_content("Not found", "text/plain");
                return;
            case TFault::ServerError:
                Response.status = 500;
                Response.set_content("Internal server error", "text/plain");
                return;
            case TFault::ServerErrorWithBody:
                Response.status = 500;
                Response.set_content(Body, "text/plain");
                return;
            case TFault::StallThenServe:
            case TFault::Stall:
                ++m_Stalled;
                m_Http->Stall();
                Response.status = 503;
                return;
            case TFault::Truncated:
                SetBrokenContent(Response, Body.substr(0, Body.size() / 2), ContentType(File));
                return;
            case TFault::Empty:
                Response.set_content("", "text/xml");
                return;
            }
        }
        if (Answer) {
            Response.set_content(Body, "text/plain");
            return;
        }
        if (File.isEmpty() && !Answers) {
            Response.status = 404;
            Response.set_content("Not found", "text/plain");
            return;
        }
        Response.set_content(Body, Answers && File.isEmpty() ? "text/xml" : ContentType(File));
    }

    QString m_Root;
    mutable std::mutex m_Mutex;
    std::vector<TFaultRule> m_Faults;
    std::vector<TReplyRule> m_Replies;
    std::vector<TRequest> m_Requests;
    std::atomic<std::size_t> m_Stalled{0};
    std::unique_ptr<THttpTestServer> m_Http;
};
