#pragma once
// A math server on loopback for the tests that play pages holding math
// images: every text query ("?expr=...&form=input") is answered with Reply
// as plain text, every other query (a picture's) with a one-pixel GIF. A
// test may hold the replies: each held request waits, in the server's own
// thread, until the test lets it go, so a player asking meanwhile sits in
// its wait for as long as the test wants, whatever the machine's speed.

#include "support/HttpTestServer.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

class TMathServer
{
public:
    TMathServer()
        : m_Http([this](const httplib::Request &Request, httplib::Response &Response) {
              if (m_Holding)
                  m_Http.Stall();
              if (Request.has_param("form")) {
                  std::lock_guard<std::mutex> Lock(m_Mutex);
                  Response.set_content(m_Reply, "text/plain");
              } else {
                  Response.set_content(std::string(OnePixelGif, sizeof OnePixelGif - 1), "image/gif");
              }
          })
    {
    }

    // The address a problem's MathServer takes.
    QString Url() const { return m_Http.Url(QStringLiteral("/mathserver/MathServ")); }

    // The text of every text reply from now on.
    void SetReply(const std::string &Text)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Reply = Text;
    }

    // Every request from now on waits until ReleaseHeld (or the server's
    // end); Hold(false) lets later ones through at once.
    void Hold(bool Value) { m_Holding = Value; }
    // How many requests have been held so far, and the release of those.
    std::size_t Held() const { return m_Http.Held(); }
    void ReleaseHeld() { m_Http.ReleaseHeld(); }

    std::size_t Count() const { return m_Http.Requests().size(); }

private:
    static constexpr char OnePixelGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01"
                                          "\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    std::atomic<bool> m_Holding{false};
    mutable std::mutex m_Mutex;
    std::string m_Reply = "x^2";
    // Last: it stops (and wakes a held request) before the rest goes.
    THttpTestServer m_Http;
};
