// The navigation list, the addresses of each item's files, and moving
// between items.
#include "shell/PlayerActiveForm.h"

#include "platform/xml/XmlDom.h"
#include "utils/AttrReaders.h"
#include "utils/Exceptions.h"
#include "utils/HostHooks.h"
#include "utils/KVStrUtils.h"

#include <QFile>

#include <algorithm>

namespace {

// Deletes the downloaded list however the read ends.
struct TRemoveOnExit
{
    QString Name;
    ~TRemoveOnExit()
    {
        if (!Name.isEmpty())
            QFile::remove(Name);
    }
};

bool IsEx(const TXmlNode &Node)
{
    return Node.IsElement() && Node.Name().compare(QLatin1String("ex"), Qt::CaseInsensitive) == 0;
}

QString Attr(const TXmlNode &Node, const char *Name) { return Node.Attribute(QString::fromLatin1(Name)); }

// A web page where saved answers were asked for: what a proxy or a server
// under load sends, with status 200, in their place ("Service
// Unavailable"). It answers nothing that was asked. A page that is not
// well-formed is left to the reader of the answers, which says why it
// cannot read it.
bool IsWebPage(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TXmlParser parser;
    // Only the root's name is wanted: a document of many elements is
    // checked whole without being kept.
    parser.MaxChildElements = 1;
    try {
        const std::unique_ptr<TXmlDocument> doc = parser.Parse(file.readAll());
        const TXmlNode root = doc->DocumentElement();
        return root && root.Name().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
    } catch (const EXmlParseError &) {
        return false;
    }
}

} // namespace

QString TPlayerActiveForm::WithServerParams(const QString &Url) const
{
    if (ServerParams.isEmpty())
        return Url;
    return Url + (Url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + ServerParams;
}

void TPlayerActiveForm::ReadNavigationList()
{
    HomeworkList = false;
    TestList = false;
    m_Panel->HomeworkMode = false;
    LoadFailed = false;
    TickCounter = 0;
    int counter = 0;
    int firstUngradedEssay = -1;

    if (GetNavigationListURL.isEmpty())
        return;
    const QString url = WithServerParams(GetNavigationListURL);
    m_Panel->ClearItems();

    TRemoveOnExit file{DownloadToTempFile(url, nullptr, true)};
    if (file.Name.isEmpty())
        return;
    QFile in(file.Name);
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Navigation list could not be read"));
    const QByteArray bytes = in.readAll();
    in.close();

    // A failed download leaves an empty file: a document without a root.
    // Anything else that does not parse (a cut-off download, an error page)
    // raises the parser's message. Either way the caller retries with the
    // student's consent.
    if (bytes.trimmed().isEmpty())
        throw Exception(QStringLiteral("Navigation XML contains no root node"));
    std::unique_ptr<TXmlDocument> doc;
    try {
        TXmlParser parser;
        doc = parser.Parse(bytes);
    } catch (const EXmlParseError &e) {
        throw Exception(e.Message);
    }
    const TXmlNode root = doc ? doc->DocumentElement() : TXmlNode();
    if (!root)
        throw Exception(QStringLiteral("Navigation XML contains no root node"));

    const QString rootName = root.Name();
    bool cut = false;
    const auto full = [this, &cut] {
        cut = m_Panel->GetItemCount() >= MaxNavigationItems;
        return cut;
    };
    const auto is = [&rootName](const char *Name) {
        return rootName.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
    };

    if (is("navigation")) {
        m_Panel->UseOrdinals = AttrToBool(Attr(root, "useordinals"), false);
        for (TXmlNode ex = root.FirstChild(); ex; ex = ex.NextSibling()) {
            if (!IsEx(ex))
                continue;
            if (full())
                break;
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Id = AttrToInt(Attr(ex, "id"), -1);
            // Exercise lists carry whole scores only.
            item->LastCorrect = AttrToInt(Attr(ex, "lastcorrect"), -1);
            item->Points = AttrToInt(Attr(ex, "points"), 1);
            item->ObjectiveId = AttrToInt(Attr(ex, "objectiveid"), -1);
            item->SectionId = AttrToInt(Attr(ex, "sectionid"), -1);
            if (item->LastCorrect >= 1)
                item->LastCorrect = item->Points;
            item->IdAlias = Attr(ex, "idalias");
            item->Title = Attr(ex, "title");
            item->FullTitle = Attr(ex, "fulltitle");
            item->Ordinal = counter++;
            m_Panel->AddItem(std::move(item));
        }
    } else if (is("testresults")) {
        TestList = true;
        SetTimeSpent(std::max(0, AttrToInt(Attr(root, "timespent"), 0)));
        m_Panel->TimeLimit = AttrToInt(Attr(root, "timelimit"), -1);
        SetWarningLimit(AttrToInt(Attr(root, "warninglimit"), -1));
        m_Panel->ShowTime = AttrToBool(Attr(root, "showtime"), false);
        m_Panel->ProfView = AttrToBool(Attr(root, "profview"), false);
        UsePlainText = AttrToBool(Attr(root, "useplaintext"), false);
        const QString handedIn = Attr(root, "handedin");
        m_Panel->PartialCredit = AttrToBool(Attr(root, "partialcredit"), false);
        for (TXmlNode ex = root.FirstChild(); ex; ex = ex.NextSibling()) {
            if (!IsEx(ex))
                continue;
            if (full())
                break;
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Id = AttrToInt(Attr(ex, "id"), -1);
            item->LastCorrect = AttrToFloat(Attr(ex, "lastcorrect"), -1);
            item->Points = AttrToInt(Attr(ex, "points"), 1);
            item->Essay = AttrToBool(Attr(ex, "essay"), false);
            item->Graded = AttrToBool(Attr(ex, "graded"), false);
            item->ExerciseId = AttrToInt(Attr(ex, "exerciseid"), -1);
            item->ChapterId = AttrToInt(Attr(ex, "chapterid"), -1);
            item->SectionId = AttrToInt(Attr(ex, "sectionid"), -1);
            item->Ordinal = counter;
            if (firstUngradedEssay < 0 && item->IsUngradedEssay())
                firstUngradedEssay = counter;
            ++counter;
            m_Panel->AddItem(std::move(item));
        }
        if (m_Panel->GradeEssay)
            SelectItem(std::max(0, firstUngradedEssay));
        m_Panel->HandedInText = handedIn;
        if (!handedIn.isEmpty() || m_Panel->ProfView) {
            m_Panel->ReviewMode = true;
            m_Panel->BuildReviewSummary(m_Panel->HandedInText, m_Panel->TimeSpent);
        }
    } else if (is("HomeworkResults")) {
        HomeworkList = true;
        m_Panel->HomeworkMode = true;
        m_Panel->PartialCredit = AttrToBool(Attr(root, "partialcredit"), false);
        m_Panel->NoRetries = AttrToBool(Attr(root, "noretries"), false);
        for (TXmlNode ex = root.FirstChild(); ex; ex = ex.NextSibling()) {
            if (!IsEx(ex))
                continue;
            if (full())
                break;
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Id = AttrToInt(Attr(ex, "id"), -1);
            item->ChapterId = AttrToInt(Attr(ex, "chapterid"), -1);
            item->SectionId = AttrToInt(Attr(ex, "sectionid"), -1);
            item->LastCorrect = AttrToFloat(Attr(ex, "lastcorrect"), -1);
            item->InProgress = AttrToInt(Attr(ex, "inprogress"), 0);
            item->Points = AttrToInt(Attr(ex, "points"), 1);
            item->IdAlias = Attr(ex, "idalias");
            item->Title = Attr(ex, "title");
            item->FullTitle = Attr(ex, "fulltitle");
            item->ExerciseId = item->Id;
            item->Ordinal = counter++;
            m_Panel->AddItem(std::move(item));
        }
    } else {
        throw Exception(QStringLiteral("Navigation XML contains unknown root node <") + rootName
                        + QStringLiteral(">"));
    }
    if (cut)
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessage(QStringLiteral("The navigation list keeps at most %1 items; the rest is left out.")
                                       .arg(MaxNavigationItems));
}

void TPlayerActiveForm::GetItemFile(int Index, QString &FileName)
{
    if (GetExerciseURL.isEmpty())
        return;
    QString url = WithServerParams(GetExerciseURL);
    const bool exerciseList = !TestList && !HomeworkList;
    if (!exerciseList) {
        url = SetUrlParam(url, QStringLiteral("item"), QString::number(Index + 1));
    } else {
        if (Index < 0 || Index >= m_Panel->GetItemCount())
            return;
        const TQVKExerciseInfo &item = *m_Panel->Items[std::size_t(Index)];
        ItemExerciseId = item.Id;
        ItemChapterId = item.ChapterId;
        m_SectionId = item.SectionId;
        url = SetUrlParam(url, QStringLiteral("exerciseId"), QString::number(item.Id));
        if (item.ChapterId >= 0)
            url = SetUrlParam(url, QStringLiteral("chapterId"), QString::number(item.ChapterId));
        if (item.SectionId >= 0)
            url = SetUrlParam(url, QStringLiteral("sId"), QString::number(item.SectionId));
    }
    FileName = DownloadToTempFile(url);
    if (exerciseList) {
        // The panel keeps an exercise list's item file for the item's guided
        // solution and sample problem; the one it replaces is no longer read.
        if (m_ExerciseItemFile != FileName)
            DeleteFile(m_ExerciseItemFile);
        m_ExerciseItemFile = FileName;
    }
}

void TPlayerActiveForm::GetReviewDataFile(int Index, QString &FileName)
{
    if (GetResultsURL.isEmpty()) {
        FileName.clear();
        return;
    }
    QString url = WithServerParams(GetResultsURL);
    url += url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    url += QStringLiteral("item=") + QString::number(Index + 1);
    // The panel deletes the file once it has read it; one that did not read
    // is deleted once the problem is shown.
    DeleteFile(m_ReviewFile);
    bool downloaded = false;
    FileName = DownloadToTempFile(url, &downloaded, true);
    if (!downloaded || IsWebPage(FileName)) {
        // Shown without them, the item would look untouched and the next
        // post would overwrite the student's work on the server: the load
        // fails instead, and Try Again fetches item and answers anew. A
        // web page in their place is as much a failed download.
        if (!FileName.isEmpty())
            QFile::remove(FileName);
        FileName.clear();
        throw Exception(QStringLiteral("The saved answers could not be downloaded."));
    }
    m_ReviewFile = FileName;
}

void TPlayerActiveForm::SelectItem(int Index)
{
    if (!Started) {
        PendingItem = Index;
        return;
    }
    if (HomeworkList)
        m_Panel->GoToHomeworkItem(Index);
    else if (TestList)
        m_Panel->GoToTestItem(Index);
    else
        m_Panel->GoToExerciseItem(Index);
    ActivatePanel();
}

void TPlayerActiveForm::ItemChosen(TQVKExerciseInfo *Item)
{
    if (!Item)
        return;
    if ((TestList || HomeworkList) && !m_Panel->ConfirmLeave(false))
        return;
    SelectItem(Item->Ordinal);
}

int TPlayerActiveForm::FindItem(int Id, int ChapterId, int SectionId) const
{
    const auto &items = m_Panel->Items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TQVKExerciseInfo &item = *items[i];
        if (item.Id == Id && (ChapterId < 0 || item.ChapterId == ChapterId)
            && (SectionId < 0 || item.SectionId == SectionId))
            return int(i);
    }
    return -1;
}

int TPlayerActiveForm::FindObjectiveItem(int ObjectiveId) const
{
    if (ObjectiveId < 0)
        return 0;
    const auto &items = m_Panel->Items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->ObjectiveId == ObjectiveId)
            return int(i);
    return 0;
}

// ---- the host's item properties ----------------------------------------------------------

int TPlayerActiveForm::CurQuestion() const { return m_Panel->ItemIndex + 1; }

// The page counts questions from 1; anything below names the first, and
// the subtraction cannot overflow at the smallest integer.
void TPlayerActiveForm::SetCurQuestion(int Value) { SelectItem(std::max(Value, 1) - 1); }

int TPlayerActiveForm::ExerciseId() const
{
    if (TestList || HomeworkList)
        return m_Panel->ItemIndex + 1;
    const TQVKExerciseInfo *item = m_Panel->GetCurrentItem();
    return item ? item->Id : -1;
}

void TPlayerActiveForm::SetExerciseId(int Value)
{
    if (Started)
        SelectItem(FindItem(Value, -1, m_SectionId));
    else
        PendingItem = Value;
}

int TPlayerActiveForm::SectionId() const
{
    const TQVKExerciseInfo *item = m_Panel->GetCurrentItem();
    return item ? item->SectionId : -1;
}

int TPlayerActiveForm::ObjectiveId() const { return m_Panel->ObjectiveId; }

void TPlayerActiveForm::SetObjectiveId(int Value)
{
    if (Started && Value != m_Panel->ObjectiveId) {
        m_Panel->SetObjectiveId(Value);
        m_Panel->BuildNavigation();
        ItemChosen(m_Panel->GetItem(FindObjectiveItem(Value)));
    } else {
        m_Panel->SetObjectiveId(Value);
    }
}

QString TPlayerActiveForm::ExerciseDisplayName() const
{
    const TQVKExerciseInfo *item = m_Panel->GetCurrentItem();
    if (!item)
        return QString();
    if (!item->Title.isEmpty())
        return item->Title;
    if (!item->IdAlias.isEmpty())
        return item->IdAlias;
    return QString::number(item->Id);
}
