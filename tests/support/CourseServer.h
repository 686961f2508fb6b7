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
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TCourseServer
{
public:
    // How a request fails: NotFound (404), ServerError (500), Stall (no
    // reply until the client gave up and the server is released or
    // stopped), Truncated (a promised body cut off halfway), Empty (200
    // with no body).
    enum class TFault { NotFound, ServerError, Stall, Truncated, Empty };

    struct TRequest
    {
        std::string Path;
        std::map<std::string, std::string> Params; // decoded
        std::string Cookie;
        std::string Param(const std::string &Name) const
        {
            auto It = Params.find(Name);
            return It == Params.end() ? std::string() : It->second;
        }
        bool Has(const std::string &Name) const { return Params.count(Name) > 0; }
    };

    explicit TCourseServer(const QString &Root)
        : m_Root(QDir(Root).canonicalPath()),
          m_Http(std::make_unique<THttpTestServer>(
              [this](const httplib::Request &Request, httplib::Response &Response) { Serve(Request, Response); }))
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

    // Stops listening: from now on every connection is refused.
    void Stop() { m_Http.reset(); }
    bool Running() const { return m_Http != nullptr; }

    int Port = 0;

private:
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
        R.Path = Request.path;
        for (const auto &P : Request.params)
            R.Params[P.first] = P.second;
        R.Cookie = Request.get_header_value("Cookie");
        {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Requests.push_back(R);
        }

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
        if (!File.isEmpty())
            Body = ReadAll(File).toStdString();
        else if (Answers)
            Body = "<none/>";

        TFault Fault;
        if (TakeFault(R.Path, Fault)) {
            switch (Fault) {
            case TFault::NotFound:
                Response.status = 404;
                Response.set_content("Not found", "text/plain");
                return;
            case TFault::ServerError:
                Response.status = 500;
                Response.set_content("Internal server error", "text/plain");
                return;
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
    std::vector<TRequest> m_Requests;
    std::atomic<std::size_t> m_Stalled{0};
    std::unique_ptr<THttpTestServer> m_Http;
};
