// The saved answer state: what the course server keeps of a student's work
// on one problem between sessions, as a "kvxreviewdata" document. The
// server and the shell compare and replay it exactly, so attribute order,
// conditions and texts are fixed.

#include "problem/QVKController.h"
#include "problem/QVKProblem.h"
#include "problem/QVKXmlRoot.h"
#include "platform/xml/XmlPrettyWriter.h"
#include "utils/FloatText.h"
#include "utils/KVStrUtils.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>

#include <utility>

namespace {

const char *const SubjectNames[] = {"math", "econ", "finance", "accounting"};
const std::initializer_list<const char *> StateNames = {"notstarted", "waitinginput", "paused", "complete",
                                                         "waitinghint"};
const std::initializer_list<const char *> InitialValueNames = {"random", "default", "randomic", "custom"};

const char *NameAt(std::initializer_list<const char *> Names, int Index)
{
    return Index >= 0 && std::size_t(Index) < Names.size() ? Names.begin()[Index] : "";
}

// Xml with every character outside ASCII in element text and attribute
// values written as one decimal character reference (a character beyond
// the basic plane as its code point, not as two UTF-16 halves). The text
// posted to the course server is URL-encoded by Windows-1252 bytes, which
// keep only ASCII whole: a euro sign or an emoji written as itself came back
// as a byte the document's UTF-8 refused, or as "?". Names, comments,
// processing instructions and CDATA sections cannot hold a reference and are
// left as they are (the state's writer puts nothing but ASCII there).
QString WithCharacterReferences(const QString &Xml)
{
    enum { Text, Tag, Quoted, Skipped } where = Text;
    QChar quote;
    QString skipEnd; // what closes the skipped section
    QString out;
    out.reserve(Xml.size());
    const qsizetype n = Xml.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Xml.at(i);
        switch (where) {
        case Skipped:
            if (Xml.mid(i, skipEnd.size()) == skipEnd) {
                out += skipEnd;
                i += skipEnd.size() - 1;
                where = Text;
                continue;
            }
            out += c;
            continue;
        case Tag:
            if (c == u'"' || c == u'\'') {
                quote = c;
                where = Quoted;
            } else if (c == u'>') {
                where = Text;
            }
            out += c;
            continue;
        case Quoted:
            if (c == quote)
                where = Tag;
            break;
        case Text:
            if (c == u'<') {
                for (const auto &[open, close] : {std::pair{QStringLiteral("<!--"), QStringLiteral("-->")},
                                                  std::pair{QStringLiteral("<![CDATA["), QStringLiteral("]]>")},
                                                  std::pair{QStringLiteral("<?"), QStringLiteral("?>")}})
                    if (Xml.mid(i, open.size()) == open) {
                        where = Skipped;
                        skipEnd = close;
                        out += open;
                        i += open.size() - 1;
                        break;
                    }
                if (where == Skipped)
                    continue;
                where = Tag;
            }
            break;
        }
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < n && Xml.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, Xml.at(++i));
        out += QStringLiteral("&#") + QString::number(quint32(code)) + QLatin1Char(';');
    }
    return out;
}

} // namespace

QByteArray TQVKProblem::SaveReviewData()
{
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("kvxreviewdata"));
    doc.SetDocumentElement(root);

    root.SetAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    root.SetAttribute(QStringLiteral("time"), FormatUtcTimestamp(QDateTime::currentDateTime()));
    if (!PlayerVersion.isEmpty())
        root.SetAttribute(QStringLiteral("player"),
                          QLatin1String(SubjectNames[Subject]) + QLatin1Char('_') + PlayerVersion);
    if (m_SICommaFormatting)
        root.SetAttribute(QStringLiteral("usesi"), QStringLiteral("1"));
    if (!TestMode) {
        root.SetAttribute(QStringLiteral("state"), QLatin1String(NameAt(StateNames, State)));
        if (Attempted)
            root.SetAttribute(QStringLiteral("attempted"), QStringLiteral("1"));
        // A complete problem names no step: it is replayed to its end.
        if (CurrentStep)
            root.SetAttribute(QStringLiteral("step"),
                              State == qvkComplete ? QStringLiteral("$$$") : CurrentStep->Name);
        if (State == qvkWaitingInput)
            root.SetAttribute(QStringLiteral("tries"), QString::number(Tries));
    }
    if (!SourceId.isEmpty())
        root.SetAttribute(QStringLiteral("srcid"), SourceId);
    if (Subject == qvkSubjectFinance) {
        root.SetAttribute(QStringLiteral("ivindex"), QString::number(InitialValueIndex));
        root.SetAttribute(QStringLiteral("ic"), QLatin1String(NameAt(InitialValueNames, UsingInitialValues)));
    }
    if (ProblemType == qvkSocraticEx) {
        root.SetAttribute(QStringLiteral("socmaxpoints"), QString::number(SocMaxPoints));
        root.SetAttribute(QStringLiteral("soclastsolstep"), SocLastSolStep);
        root.SetAttribute(QStringLiteral("socpointmult"), FloatToStr(PointMultiplier));
        if (SocraticHistory)
            WriteSocraticSteps(root.AppendElement(QStringLiteral("socraticsteps")));
    }
    ObjectManager->SaveResponses(root);

    if (ReviewFormatter)
        return ReviewFormatter->WriteDocument(doc);
    return doc.Save();
}

void TQVKProblem::WriteReviewData(QIODevice &Stream)
{
    const QByteArray bytes = SaveReviewData();
    if (Stream.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Error writing review data: %1").arg(Stream.errorString()));
}

void TQVKProblem::SaveReviewDataToString(QString &Text)
{
    Text = WithCharacterReferences(QString::fromUtf8(SaveReviewData()));
}

void TQVKProblem::LoadReviewDataFromFile(const QString &FileName)
{
    ReviewDataLoaded = false;
    qint64 tooLarge = 0;
    const QByteArray bytes = ReadWholeFile(FileName, tooLarge);
    if (tooLarge > 0)
        throw Exception(QStringLiteral("The saved answers are too large: %1 bytes (at most %2)").arg(tooLarge).arg(MaxFileBytes));
    LoadReviewDataFromStream(bytes);
}

void TQVKProblem::LoadReviewDataFromStream(const QByteArray &Bytes)
{
    ReviewDataLoaded = false;
    // Parsed whole before anything is applied: a state that does not parse
    // leaves the problem as it was.
    TXmlParser parser;
    parser.MaxChildElements = MaxSavedChildElements;
    const TQVKXmlRoot doc = ParseXmlRoot(parser, Bytes, QStringLiteral("kvxreviewdata"));
    LogLoneHalves(parser);
    if (parser.SkippedElements() > 0)
        LogWarning(QStringLiteral("The saved answers keep at most %1 elements in one element; the rest is left out.")
                       .arg(MaxSavedChildElements));
    if (doc.Root) {
        ReadReviewData(doc.Root);
        ReviewDataLoaded = true;
    }
    if (ProblemType == qvkSocraticEx && HomeworkMode && !ReviewDataLoaded)
        UsingInitialValues = RandomInitialValues ? qvkRandomInitialValues : qvkDefaultInitialValues;
}

void TQVKProblem::ReadReviewData(TXmlNode Element)
{
    ObjectManager->LoadResponses(Element);
    SavedStep = Element.Attribute(QStringLiteral("step"));
    SavedTries = AttrToInt(Element.Attribute(QStringLiteral("tries")), 0);
    SavedState = TQVKProblemState(AttrToEnum(Element.Attribute(QStringLiteral("state")), StateNames, qvkNotStarted));
    Attempted = AttrToBool(Element.Attribute(QStringLiteral("attempted")), false);
    // An unrolled homework problem resumes at its last step.
    if (Unroll && HomeworkMode && SavedState != qvkComplete && Controller->GetActionCount() > 0)
        if (auto *last = dynamic_cast<TQVKDisplayAction *>(Controller->GetAction(Controller->GetActionCount() - 1)))
            SavedStep = last->StepName;
    if (ProblemType == qvkSocraticEx)
        PointMultiplier = AttrToFloat(Element.Attribute(QStringLiteral("socpointmult")), 1.0);
    if (Subject == qvkSubjectFinance) {
        InitialValueIndex = AttrToInt(Element.Attribute(QStringLiteral("ivindex")), -1);
        UsingInitialValues = TQVKUsingInitialValues(
            AttrToEnum(Element.Attribute(QStringLiteral("ic")), InitialValueNames, qvkRandomValues));
    }
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.Name().compare(QLatin1String("socraticsteps"), Qt::CaseInsensitive) == 0)
            ReadSocraticSteps(child);
}

void TQVKProblem::WriteSocraticSteps(TXmlNode Element)
{
    if (!SocraticHistory)
        return;
    for (const QString &entry : *SocraticHistory)
        Element.AppendElement(QStringLiteral("socstep")).SetAttribute(QStringLiteral("navto"), entry);
}

void TQVKProblem::ReadSocraticSteps(TXmlNode Element)
{
    if (SocraticHistory)
        SocraticHistory->clear();
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.Name().compare(QLatin1String("socstep"), Qt::CaseInsensitive) == 0)
            RecordSocraticNavigation(child.Attribute(QStringLiteral("navto")));
}
