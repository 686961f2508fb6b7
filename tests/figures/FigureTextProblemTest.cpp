// Figure texts in a problem, seen through the figure's real control: a
// formula drawn with the problem's values, math-image texts against a math
// server on loopback (the GIF at its pixel size, "!Error" when no picture
// comes, one request at every paint), and a figure whose picture does not
// read dropped with the load warning.

#include "figures/FigureKinds.h"

#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <QUrlQuery>
#include <QWidget>

#include <memory>
#include <mutex>

namespace {

// A GIF of Width x Height pixels in one colour, its LZW data written as
// literal codes with a clear code after every two, so the code width
// stays 3 bits.
std::string SolidGif(int Width, int Height, unsigned char R, unsigned char G, unsigned char B)
{
    std::string g = "GIF89a";
    auto word = [&](int V) {
        g += char(V & 0xFF);
        g += char((V >> 8) & 0xFF);
    };
    word(Width);
    word(Height);
    g += char(0x80); // a global table of two colours
    g += char(0);
    g += char(0);
    g += {char(R), char(G), char(B), char(0xFF), char(0xFF), char(0xFF)};
    g += char(0x2C);
    word(0);
    word(0);
    word(Width);
    word(Height);
    g += char(0);
    g += char(2); // LZW minimum code size
    std::string data;
    unsigned acc = 0;
    int bits = 0;
    auto code = [&](unsigned C) {
        acc |= C << bits;
        bits += 3;
        while (bits >= 8) {
            data += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    const int pixels = Width * Height;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            code(4); // clear
        code(0);
    }
    code(5); // end
    if (bits > 0)
        data += char(acc & 0xFF);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        g += char(block.size());
        g += block;
    }
    g += char(0);
    g += char(0x3B);
    return g;
}

// Answers image queries with Gif, or with an HTML page when it is empty.
class TMathServer
{
public:
    TMathServer()
        : Server([this](const httplib::Request &, httplib::Response &Out) {
              std::lock_guard<std::mutex> lock(m_Mutex);
              if (!m_Gif.empty())
                  Out.set_content(m_Gif, "image/gif");
              else
                  Out.set_content("<html/>", "text/html");
          })
    {}
    void SetGif(const std::string &Gif)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Gif = Gif;
    }
    QString Url() const { return Server.Url(QStringLiteral("/mathserver/MathServ")); }
    std::size_t Count() const { return Server.Requests().size(); }
    QString LastExpr() const
    {
        const std::string target = Server.Requests().back().Target;
        const QString query = QString::fromStdString(target.substr(target.find('?') + 1));
        return QUrlQuery(query).queryItemValue(QStringLiteral("expr"), QUrl::FullyDecoded);
    }

    THttpTestServer Server;

private:
    std::mutex m_Mutex;
    std::string m_Gif;
};

constexpr QRgb White = 0xFFFFFFFFu;

class FigureTextProblem : public ::testing::Test
{
protected:
    FigureTextProblem()
    {
        RegisterProblemObjectKinds();
        RegisterFigureObjectKinds();
    }

    void Load(const QString &Objects)
    {
        Problem.LoadFromStream(
            (QStringLiteral("<qvk><objects>") + Objects + QStringLiteral("</objects></qvk>")).toUtf8());
        Problem.MathServer = Math.Url();
        Problem.ObjectManager->EvaluateAll();
    }
    // The figure Name as its control shows it after an update.
    QImage Shown(const QString &Name)
    {
        TQVKNamedObject *figure = Problem.FindObject(Name);
        if (!figure)
            return {};
        std::unique_ptr<QObject> control(figure->MakeControl(nullptr, QString(), QString()));
        int baseline = 0;
        figure->UpdateControl(nullptr, control.get(), baseline);
        auto *widget = qobject_cast<QWidget *>(control.get());
        return widget ? widget->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    }
    static QString Figure(const QString &Name, const QString &Text)
    {
        return QStringLiteral("<figure name=\"%1\" width=\"120\" height=\"50\"><text originx=\"10\" originy=\"20\" "
                              "fontname=\"Times New Roman\" %2/></figure>")
            .arg(Name, Text);
    }
    static QRect InkBox(const QImage &Image)
    {
        QRect box;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (Image.pixel(x, y) != White)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    TQVKProblem Problem;
    TMathServer Math;
};

} // namespace

TEST_F(FigureTextProblem, FormulaShowsTheProblemsValues)
{
    Load(QStringLiteral("<var name=\"x\" type=\"int\"><constraint><incl><expr>7</expr></incl></constraint></var>")
         + Figure(QStringLiteral("named"), QStringLiteral("formula=\"1\" value=\"~x+1\""))
         + Figure(QStringLiteral("literal"), QStringLiteral("formula=\"1\" value=\"7+1\""))
         + Figure(QStringLiteral("other"), QStringLiteral("formula=\"1\" value=\"9+1\""))
         + Figure(QStringLiteral("plain"), QStringLiteral("value=\"~x+1\""))
         + Figure(QStringLiteral("plainliteral"), QStringLiteral("value=\"7+1\"")));
    const QImage named = Shown(QStringLiteral("named"));
    ASSERT_FALSE(named.isNull());
    EXPECT_FALSE(InkBox(named).isEmpty());
    EXPECT_EQ(named, Shown(QStringLiteral("literal")));
    EXPECT_NE(named, Shown(QStringLiteral("other")));
    // Plain texts are expanded too.
    const QImage plainLiteral = Shown(QStringLiteral("plainliteral"));
    EXPECT_EQ(Shown(QStringLiteral("plain")), plainLiteral);
    EXPECT_EQ(Math.Count(), 0u);

    // The figure hands its problem to its texts, and takes it away.
    TQVKNamedObject *plain = Problem.FindObject(QStringLiteral("plain"));
    plain->SetProblem(nullptr);
    EXPECT_NE(Shown(QStringLiteral("plain")), plainLiteral);
    plain->SetProblem(&Problem);
    EXPECT_EQ(Shown(QStringLiteral("plain")), plainLiteral);
    // Texts of the text format read the problem as well (y 37 is window
    // row 29, world y 20).
    plain->Clear();
    plain->ImportText(QStringLiteral("TEXT, 10, 37, \"~x+1\""));
    EXPECT_EQ(Shown(QStringLiteral("plain")), plainLiteral);
}

TEST_F(FigureTextProblem, MathImageIsAskedForAtEveryPaintAndDrawnAtItsSize)
{
    Math.SetGif(SolidGif(20, 10, 0xFF, 0, 0));
    Load(QStringLiteral("<var name=\"x\" type=\"int\"><constraint><incl><expr>5</expr></incl></constraint></var>")
         + Figure(QStringLiteral("f"), QStringLiteral("mathimage=\"1\" formula=\"1\" value=\"~x^2\" meval=\"1\"")));
    const QImage shown = Shown(QStringLiteral("f"));
    ASSERT_EQ(Math.Count(), 1u);
    // The value in parentheses, the evaluate option sent.
    EXPECT_EQ(Math.LastExpr(), QStringLiteral("(5)^2"));
    EXPECT_NE(Math.Server.Requests().back().Target.find("evaluate=yes"), std::string::npos);
    // The GIF at its pixel size, its top-left corner 10 pixels above the
    // text's corner at window (10, 30).
    EXPECT_EQ(InkBox(shown), QRect(10, 20, 20, 10));
    EXPECT_EQ(shown.pixel(15, 25), qRgb(255, 0, 0));

    // Nothing is kept: every paint asks again, and draws what comes.
    Shown(QStringLiteral("f"));
    EXPECT_EQ(Math.Count(), 2u);
    Math.SetGif(SolidGif(30, 4, 0, 0, 0xFF));
    const QImage again = Shown(QStringLiteral("f"));
    EXPECT_EQ(Math.Count(), 3u);
    EXPECT_EQ(InkBox(again), QRect(10, 26, 30, 4));
    EXPECT_EQ(again.pixel(30, 28), qRgb(0, 0, 255));
}

TEST_F(FigureTextProblem, NoPictureDrawsErrorText)
{
    Math.SetGif(std::string());
    Load(Figure(QStringLiteral("f"), QStringLiteral("mathimage=\"1\" value=\"x^2\""))
         + Figure(QStringLiteral("same"), QStringLiteral("value=\"!Error\""))
         + Figure(QStringLiteral("upper"), QStringLiteral("value=\"!ERROR\"")));
    const QImage shown = Shown(QStringLiteral("f"));
    EXPECT_EQ(Math.Count(), 1u);
    EXPECT_FALSE(InkBox(shown).isEmpty());
    EXPECT_EQ(shown, Shown(QStringLiteral("same")));
    EXPECT_NE(shown, Shown(QStringLiteral("upper")));

    // A server that cannot be reached gives the same.
    Problem.MathServer = QStringLiteral("http://127.0.0.1:%1/").arg(THttpTestServer::ClosedPort());
    EXPECT_EQ(Shown(QStringLiteral("f")), Shown(QStringLiteral("same")));
}

TEST_F(FigureTextProblem, FigureWithABadPictureIsDroppedWithAWarning)
{
    Load(QStringLiteral("<figure name=\"bad\"><picture>bm90IGEgcG5n</picture></figure>"
                        "<figure name=\"good\"><text value=\"kept\"/></figure>"));
    EXPECT_EQ(Problem.FindObject(QStringLiteral("bad")), nullptr);
    EXPECT_NE(Problem.FindObject(QStringLiteral("good")), nullptr);
    ASSERT_TRUE(Problem.LoadMessages);
    EXPECT_TRUE(
        Problem.LoadMessages->join(QLatin1Char('\n')).contains(QLatin1String("[Warning] Figure picture is not a PNG")))
        << Problem.LoadMessages->join(QLatin1Char('\n')).toStdString();
}
