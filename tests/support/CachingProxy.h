#pragma once
// A caching server on loopback in front of another server, as a school's or
// a hotel's network puts one between the player and the course server: it
// keeps the reply to a GET that carries no cache headers of its own and
// answers the same address from what it kept, unless the request says
// "Cache-Control: no-cache" or "Pragma: no-cache" (it then asks the server
// again and keeps the new reply). Every other request goes through as it
// is, with its cookies, body and content type.

#include "support/HttpTestServer.h"

#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class TCachingProxy
{
public:
    explicit TCachingProxy(int UpstreamPort)
        : m_Upstream(UpstreamPort),
          m_Http(std::make_unique<THttpTestServer>(
              [this](const httplib::Request &Request, httplib::Response &Response) { Serve(Request, Response); }))
    {
    }

    QString Url(const QString &Path) const { return m_Http->Url(Path); }
    // Replies given from what was kept, without asking the server.
    int Hits() const { return m_Hits; }

private:
    struct TKept
    {
        int Status = 0;
        std::string Body;
        std::string ContentType;
    };

    static bool Contains(const std::string &Text, const char *Word)
    {
        return Text.find(Word) != std::string::npos;
    }

    void Serve(const httplib::Request &Request, httplib::Response &Response)
    {
        const bool get = Request.method == "GET";
        const bool fresh = Contains(Request.get_header_value("Cache-Control"), "no-cache")
                           || Contains(Request.get_header_value("Pragma"), "no-cache");
        if (get && !fresh) {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            if (auto kept = m_Kept.find(Request.target); kept != m_Kept.end()) {
                ++m_Hits;
                Response.status = kept->second.Status;
                Response.set_content(kept->second.Body, kept->second.ContentType);
                return;
            }
        }
        httplib::Client client("127.0.0.1", m_Upstream);
        httplib::Headers headers;
        if (Request.has_header("Cookie"))
            headers.emplace("Cookie", Request.get_header_value("Cookie"));
        const std::string type = Request.get_header_value("Content-Type");
        const httplib::Result reply = get ? client.Get(Request.target, headers)
                                          : client.Post(Request.target, headers, Request.body, type);
        if (!reply) {
            Response.status = 502;
            return;
        }
        TKept kept{reply->status, reply->body, reply->get_header_value("Content-Type")};
        Response.status = kept.Status;
        Response.set_content(kept.Body, kept.ContentType);
        const bool cacheHeaders =
            reply->has_header("Cache-Control") || reply->has_header("Expires") || reply->has_header("Pragma");
        if (get && kept.Status == 200 && !cacheHeaders) {
            std::lock_guard<std::mutex> Lock(m_Mutex);
            m_Kept[Request.target] = std::move(kept);
        }
    }

    int m_Upstream;
    std::mutex m_Mutex;
    std::map<std::string, TKept> m_Kept;
    std::atomic<int> m_Hits{0};
    std::unique_ptr<THttpTestServer> m_Http;
};
