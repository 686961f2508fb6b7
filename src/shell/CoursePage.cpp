/*
 * Takes settings from a course page's HTML and puts them on the player form. ReadPageParams finds
 * the page's first object element and lists its name and value pairs; ApplyPageParam sets one pair
 * through a table of setters keyed by name. The two share no state, so a pair need not come from a
 * page to be applied.
 */
#include "shell/CoursePage.h"

#include "platform/xml/XmlDom.h"
#include "shell/PlayerActiveForm.h"
#include "utils/AttrReaders.h"

#include <functional>
#include <map>

namespace {

bool Is(const TXmlNode &Node, const char *Name)
{
    return Node.IsElement() && Node.Name().compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

// The next node in document order below Top, not entering Node's children
// when Enter is false; null past the end.
TXmlNode Next(TXmlNode Node, const TXmlNode &Top, bool Enter)
{
    if (Enter && Node.FirstChild())
        return Node.FirstChild();
    // Climbs until a node has a next sibling, but stops at Top before looking at Top's own
    // siblings. With an object that holds one param and is followed by a paragraph, the step after
    // the param climbs to the object and the walk ends.
    while (Node && !(Node == Top) && !Node.NextSibling())
        Node = Node.Parent();
    if (!Node || Node == Top)
        return TXmlNode();
    return Node.NextSibling();
}

} // namespace

TPageParams ReadPageParams(const QByteArray &Html)
{
    TPageParams params;
    const std::unique_ptr<TXmlDocument> doc = TXmlParser::ParseHtml(Html);
    const TXmlNode root = doc->DocumentElement();
    if (!root)
        return params;
    // Walked without recursion: a page may nest deeply.
    TXmlNode object;
    for (TXmlNode node = root; node; node = Next(node, root, true))
        if (Is(node, "object")) {
            object = node;
            break;
        }
    if (!object)
        return params;
    for (TXmlNode node = object.FirstChild(); node;) {
        if (Is(node, "param") && !node.Attribute(QStringLiteral("name")).isEmpty())
            params.append({node.Attribute(QStringLiteral("name")), node.Attribute(QStringLiteral("value"))});
        // A nested object is stepped over whole, while other elements are entered, so a param
        // wrapped in a div is still found.
        node = Next(node, object, !Is(node, "object"));
    }
    return params;
}

bool ApplyPageParam(TPlayerActiveForm &Form, const QString &Name, const QString &Value, const QUrl &Base)
{
    // An empty address stays empty, because resolving an empty reference gives the base itself.
    // With a base of /course/unit1/page.htm, the value ../data.xml becomes /course/data.xml.
    const auto address = [&Base](const QString &V) {
        const QString v = V.trimmed();
        if (v.isEmpty() || Base.isEmpty())
            return v;
        return Base.resolved(QUrl(v)).toString();
    };
    // The value -1 counts as true besides what AttrToBool accepts.
    const auto toBool = [](const QString &V) { return AttrToBool(V, false) || V.trimmed() == QLatin1String("-1"); };
    using TSetter = std::function<void(const QString &)>;
    // Keys must be lower case, because the name is lowered before the lookup. The setters capture
    // this call's Form and Base by reference, so the map has to be built anew on each call and
    // cannot be made static.
    const std::map<QString, TSetter> setters = {
        {QStringLiteral("source"), [&](const QString &V) { Form.Source = address(V); }},
        {QStringLiteral("submiturl"), [&](const QString &V) { Form.SubmitURL = address(V); }},
        {QStringLiteral("serverparams"), [&](const QString &V) { Form.ServerParams = V; }},
        {QStringLiteral("showsubmitresult"), [&](const QString &V) { Form.ShowSubmitResult = toBool(V); }},
        {QStringLiteral("getresultsurl"), [&](const QString &V) { Form.GetResultsURL = address(V); }},
        {QStringLiteral("previewtestitem"), [&](const QString &V) { Form.PreviewTestItem = toBool(V); }},
        {QStringLiteral("getnavigationlisturl"), [&](const QString &V) { Form.GetNavigationListURL = address(V); }},
        {QStringLiteral("getexerciseurl"), [&](const QString &V) { Form.GetExerciseURL = address(V); }},
        {QStringLiteral("cookies"), [&](const QString &V) { Form.Cookies = V; }},
        {QStringLiteral("emailgraphurl"), [&](const QString &V) { Form.EmailGraphURL = address(V); }},
        {QStringLiteral("getprintquestionheaderurl"), [&](const QString &V) { Form.GetPrintQuestionHeaderURL = address(V); }},
        {QStringLiteral("gradeessayurl"), [&](const QString &V) { Form.GradeEssayURL = address(V); }},
        {QStringLiteral("curquestion"), [&](const QString &V) { Form.SetCurQuestion(AttrToInt(V, 1)); }},
        {QStringLiteral("exerciseid"), [&](const QString &V) { Form.SetExerciseId(AttrToInt(V, 0)); }},
        {QStringLiteral("sectionid"), [&](const QString &V) { Form.SetSectionId(AttrToInt(V, -1)); }},
        {QStringLiteral("objectiveid"), [&](const QString &V) { Form.SetObjectiveId(AttrToInt(V, -1)); }},
    };
    const auto it = setters.find(Name.trimmed().toLower());
    if (it == setters.end())
        return false;
    it->second(Value);
    return true;
}
