#pragma once
// A course with saved work, for printing assignments against the course
// server on loopback: a homework of four items and a test of three. Items 1
// and 3 are the same break-even problem, each with saved answers of its own
// (item 1's fixed costs $66,000, item 3's $77,700, neither of which the
// problem draws by itself); item 2, and the homework's item 4, have none.
// An item given another item's saved answers, or a record posted under
// another item's number, then shows in the numbers.

#include "support/CourseServer.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace SavedWorkCourse {

// The fixed costs that only item 3's saved answers hold, and only item 1's,
// as digits alone (a printout's thousands separators left out).
inline const QString Item3FixedCosts = QStringLiteral("77700");
inline const QString Item1FixedCosts = QStringLiteral("66000");

// Saved answers of the break-even problem part way, on its second step.
inline QByteArray SavedBreakEven(int Price, int Margin, int Hundreds)
{
    return QStringLiteral("<kvxreviewdata version=\"1.0\" state=\"waitinginput\" attempted=\"1\" step=\"units\" "
                          "tries=\"0\"><data name=\"price\" value=\"%1\"/><data name=\"cm\" value=\"%2\"/>"
                          "<data name=\"vc\" value=\"%3\"/><data name=\"be_h\" value=\"%4\"/>"
                          "<data name=\"fixed\" value=\"%5\"/></kvxreviewdata>")
        .arg(Price)
        .arg(Margin)
        .arg(Price - Margin)
        .arg(Hundreds)
        .arg(Margin * Hundreds * 100)
        .toUtf8();
}

inline const QByteArray HomeworkList = QByteArrayLiteral(R"(<HomeworkResults partialcredit="yes">
  <ex id="201" points="2" file="break-even.qvk" answers="saved1.xml"/>
  <ex id="202" points="2" file="inventory.qvk"/>
  <ex id="203" points="2" file="break-even.qvk" answers="saved3.xml"/>
  <ex id="204" points="2" file="account-classification.qvk"/>
</HomeworkResults>)");
inline const QByteArray TestList = QByteArrayLiteral(R"(<testresults partialcredit="yes">
  <ex id="1" exerciseid="301" points="5" file="break-even.qvk" answers="saved1.xml"/>
  <ex id="2" exerciseid="302" points="5" file="inventory.qvk"/>
  <ex id="3" exerciseid="303" points="5" file="break-even.qvk" answers="saved3.xml"/>
</testresults>)");

// Text only a record of item N's own work carries in its saved answers
// ("data"): its saved price, or a variable only its problem has.
inline const std::map<int, std::string> ItemMarks = {{1, "value=\"97\" name=\"price\""},
                                                     {2, "name=\"supplier\""},
                                                     {3, "value=\"99\" name=\"price\""},
                                                     {4, "name=\"equity\""}};

inline void WriteFile(const QString &Name, const QByteArray &Text)
{
    QFile file(Name);
    if (file.open(QIODevice::WriteOnly))
        file.write(Text);
}

// The course page of List (a file in the same folder), as a course site
// serves it.
inline QByteArray Page(const QString &List)
{
    return QStringLiteral("<html><body><object id=\"player\">"
                          "<param name=\"GetNavigationListURL\" value=\"%1\">"
                          "<param name=\"GetExerciseURL\" value=\"item?list=%1\">"
                          "<param name=\"GetResultsURL\" value=\"results?list=%1\">"
                          "<param name=\"SubmitURL\" value=\"submit\">"
                          "<param name=\"ServerParams\" value=\"course=demo\">"
                          "</object></body></html>")
        .arg(List)
        .toUtf8();
}

// Writes the problems, the saved answers, the two lists ("homework.xml",
// "test.xml") and their pages ("homework.html", "test.html") into Folder.
inline void Write(const QString &Folder)
{
    const QDir dir(Folder);
    const QString examples = QStringLiteral(LEDGERLY_TEST_DATA "/../examples/");
    for (const char *name : {"break-even.qvk", "inventory.qvk", "account-classification.qvk"})
        QFile::copy(examples + QLatin1String(name), dir.filePath(QLatin1String(name)));
    WriteFile(dir.filePath(QStringLiteral("saved1.xml")), SavedBreakEven(97, 20, 33));
    WriteFile(dir.filePath(QStringLiteral("saved3.xml")), SavedBreakEven(99, 21, 37));
    WriteFile(dir.filePath(QStringLiteral("homework.xml")), HomeworkList);
    WriteFile(dir.filePath(QStringLiteral("test.xml")), TestList);
    WriteFile(dir.filePath(QStringLiteral("homework.html")), Page(QStringLiteral("homework.xml")));
    WriteFile(dir.filePath(QStringLiteral("test.html")), Page(QStringLiteral("test.xml")));
}

// The "item" numbers of the requests whose path ends with Suffix, in order.
inline std::vector<std::string> ItemsAsked(const TCourseServer &Server, const std::string &Suffix)
{
    std::vector<std::string> items;
    for (const TCourseServer::TRequest &r : Server.Requests(Suffix))
        if (r.Has("item"))
            items.push_back(r.Param("item"));
    return items;
}

// The requests that speak of one item as another, a line each: a request
// for saved answers ("/results") of another item than the one whose file
// was fetched just before it ("/item"), and a record ("/submit") whose
// "item" is not the item whose work its saved answers ("data") hold.
inline std::vector<std::string> RequestsForAnotherItem(const TCourseServer &Server)
{
    std::vector<std::string> wrong;
    std::string fetched;
    for (const TCourseServer::TRequest &r : Server.Requests()) {
        const auto ends = [&r](const std::string &Suffix) {
            return r.Path.size() >= Suffix.size()
                   && r.Path.compare(r.Path.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
        };
        if (ends("/item"))
            fetched = r.Param("item");
        else if (ends("/results") && r.Param("item") != fetched)
            wrong.push_back("saved answers of item " + r.Param("item") + " asked for item " + fetched);
        else if (ends("/submit") && r.Has("item")) {
            const std::string data = r.Param("data");
            for (const auto &[item, mark] : ItemMarks) {
                const bool own = std::to_string(item) == r.Param("item");
                if (own != (data.find(mark) != std::string::npos))
                    wrong.push_back("record of item " + r.Param("item") + (own ? " without" : " with")
                                    + " the work of item " + std::to_string(item) + ": " + data);
            }
        }
    }
    return wrong;
}

} // namespace SavedWorkCourse
