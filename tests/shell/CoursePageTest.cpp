// A course page's object parameters as the host program reads them.
#include "shell/CoursePage.h"
#include "shell/LedgerlyStartup.h"
#include "shell/PlayerActiveForm.h"

#include <gtest/gtest.h>

namespace {

TEST(CoursePage, ParametersOfTheFirstObjectInPageOrder)
{
    struct TCase
    {
        const char *Name;
        QByteArray Html;
        TPageParams Expected;
    } const cases[] = {
        {"plain",
         R"(<html><body><object id="p"><param name="Source" value="a.qvk"><param name="Cookies" value="s=1"></object>)",
         {{"Source", "a.qvk"}, {"Cookies", "s=1"}}},
        {"sloppy markup, upper case, inside fallback text",
         R"(<HTML><BODY><p>Hi<OBJECT><PARAM NAME=ServerParams VALUE="a=1&amp;b=2"><p><param name=x value=y></p>)",
         {{"ServerParams", "a=1&b=2"}, {"x", "y"}}},
        {"a nested object's and a nameless param are left out",
         R"(<object><param name="a" value="1"><object><param name="b" value="2"></object><param value="3"><param name="c"></object>)",
         {{"a", "1"}, {"c", ""}}},
        {"only the first object", R"(<object><param name="a" value="1"></object><object><param name="b" value="2"></object>)",
         {{"a", "1"}}},
        {"no object", "<html><body><param name=\"a\" value=\"1\"></body></html>", {}},
        {"empty", "", {}},
        {"not HTML at all", QByteArray("\x00\x01\xff<<<>>>", 9), {}},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(ReadPageParams(c.Html), c.Expected) << c.Name;
}

TEST(CoursePage, DeepPagesReadWithoutRecursion)
{
    QByteArray html = "<html><body>";
    for (int i = 0; i < 50000; ++i)
        html += "<div>";
    html += "<object><param name=\"a\" value=\"1\"></object>";
    const TPageParams params = ReadPageParams(html);
    // libxml2 stops at its depth limit; what it read is walked safely.
    EXPECT_LE(params.size(), 1);
}

TEST(CoursePage, ParametersBecomeTheFormsSettings)
{
    StartLedgerly();
    TPlayerActiveForm form;
    const QUrl base(QStringLiteral("http://127.0.0.1:8080/course/homework.html"));
    struct TCase
    {
        const char *Name;
        const char *Value;
        std::function<QString()> Read;
        const char *Expected;
    } const cases[] = {
        {"GetNavigationListURL", "homework.xml", [&] { return form.GetNavigationListURL; }, "http://127.0.0.1:8080/course/homework.xml"},
        {"getexerciseurl", "item?list=homework.xml", [&] { return form.GetExerciseURL; }, "http://127.0.0.1:8080/course/item?list=homework.xml"},
        {"GETRESULTSURL", "/other/results", [&] { return form.GetResultsURL; }, "http://127.0.0.1:8080/other/results"},
        {"Source", "https://elsewhere.example/p.qvk", [&] { return form.Source; }, "https://elsewhere.example/p.qvk"},
        {"ServerParams", "a=1&b=2", [&] { return form.ServerParams; }, "a=1&b=2"},
        {"Cookies", "sid=x; u=y", [&] { return form.Cookies; }, "sid=x; u=y"},
        {"PreviewTestItem", "true", [&] { return QString::number(form.PreviewTestItem); }, "1"},
        {"CurQuestion", "3", [&] { return QString::number(form.PendingItem); }, "2"},
        {"SectionId", "abc", [&] { return QString::number(form.SectionId()); }, "-1"},
    };
    for (const TCase &c : cases) {
        EXPECT_TRUE(ApplyPageParam(form, QLatin1String(c.Name), QLatin1String(c.Value), base)) << c.Name;
        EXPECT_EQ(c.Read(), QLatin1String(c.Expected)) << c.Name;
    }
    EXPECT_FALSE(ApplyPageParam(form, QStringLiteral("Color"), QStringLiteral("red"), base));
    // A page read from a file: addresses relative to its folder.
    ApplyPageParam(form, QStringLiteral("Source"), QStringLiteral("p.qvk"), QUrl::fromLocalFile(QStringLiteral("/srv/c/page.html")));
    EXPECT_EQ(form.Source, "file:///srv/c/p.qvk");
}

} // namespace
