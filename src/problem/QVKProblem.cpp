/*
 * Ties a problem document together: it owns the managers for objects, windows, layout and script,
 * loads and saves them as XML, plays the script on a page, and turns references in text into
 * values. A load resets everything, parses the bytes, refuses oversized texts and then hands each
 * child element to its manager. Display evaluates the objects, builds the frames and starts the
 * script with NextStep; Redisplay and reopened homework step through the same script again. The
 * managers point back to the problem, so the order in which they are freed matters. The pixel
 * totals of pictures sit in a map beside the class, keyed by problem.
 */
#include "problem/QVKProblem.h"
#include "problem/QVKAnswerKind.h"

#include "problem/QVKLayoutManager.h"
#include "problem/QVKPictureBudget.h"

#include <array>

#include "expr/QVKEvaluator.h"
#include "expr/QVKExpression.h"
#include "expr/QVKModelManager.h"
#include "expr/QVKValue.h"
#include "equation/KVEqUtils.h"
#include "expr/QVKExprParser.h"
#include "platform/richtext/RVDocument.h"
#include "problem/QVKArray.h"
#include "problem/QVKVariable.h"
#include "problem/QVKCommaText.h"
#include "problem/QVKController.h"
#include "problem/QVKMathText.h"
#include "problem/QVKWindow.h"
#include "problem/QVKXmlRoot.h"
#include "utils/HoldFormText.h"
#include "utils/IntText.h"
#include "utils/KVMath.h"
#include "utils/KVStrUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTime>

#include <unordered_map>
#include <vector>

TQVKSubject TQVKProblem::Subject = qvkSubjectAccounting;
QString TQVKProblem::DtdFolder;

// The position in this table is the bit number in QuestionTypes: "MC" is entry 2 and so bit value
// 4. Documents store the codes, not the bits, so a changed code would no longer be recognised in
// documents already saved.
const TQVKQuestionInfo QVKQuestionTypes[17] = {
    {"SA", "Short Answer"},        {"Numeric", "Numeric"},       {"MC", "Multiple choice"},
    {"TF", "True/False"},          {"Graphing", "Graphing"},     {"DrawGraph", "Draw Graph"},
    {"ModelGraph", "Model Graph"}, {"DataGraph", "Data Graph"},  {"PointPlot", "Point Plotting"},
    {"Timeline", "Timeline"},      {"Fillin", "Fill-in-the-blank"}, {"Essay", "Essay"},
    {"Table", "Table"},            {"Journal", "Journal Entries"}, {"Taccount", "T-Accounts"},
    {"Finstat", "Fin. Statements"}, {"Workbooks", "Workbooks"},
};

namespace {

const QStringList DefaultToolButtons = {QStringLiteral("over"), QStringLiteral("mnum"), QStringLiteral("super"),
                                        QStringLiteral("abs"),  QStringLiteral("sqrt"), QStringLiteral("nroot"),
                                        QStringLiteral("sub"),  QStringLiteral("pair")};
// The order has to match the enum: ReadMeta casts the result of the name lookup to the type, and
// WriteMeta uses the type as an index into this list. The currency names below work the same way.
const QStringList ProblemTypeNames = {QStringLiteral("exercise"), QStringLiteral("guided"),
                                      QStringLiteral("sample"), QStringLiteral("socratic")};
const QStringList CurrencyNames = {QStringLiteral("dollar"), QStringLiteral("pound"), QStringLiteral("euro"),
                                   QStringLiteral("yen")};
// The children of "qvk" whose readers are parts not built yet (none now).
constexpr std::array<const char *, 0> KeptParts{};

bool SameText(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

QString MetaName(const QString &Line)
{
    // A line without "=" counts as a name with no value, so the whole line is returned.
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return eq >= 0 ? Line.left(eq) : Line;
}

} // namespace

TQVKProblem::TQVKProblem() : TQVKElement(nullptr)
{
    // Pictures in rich text are charged to the same total as any other caller of
    // ChargePicturePixels for this problem, so they share one limit. The callbacks hold a plain
    // pointer to the problem, which works because the picture store is its member.
    m_RichTextPictures.Charge = [this](qint64 Pixels) { return ChargePicturePixels(this, Pixels); };
    m_RichTextPictures.Refund = [this](qint64 Pixels) { RefundPicturePixels(this, Pixels); };
    CreateParts();
}

TQVKProblem::~TQVKProblem()
{
    // Freeing the controls below moves the keyboard focus; the frames that
    // follow it must not call on a document half gone.
    if (LayoutManager)
        for (const auto &frame : LayoutManager->Frames)
            if (IQVKFramePanel *panel = frame->Panel())
                panel->ForgetProblem();
    // The total is stored under the problem's address. If the entry stayed, a later problem
    // created at the same address would start with this one's pixels already counted. A refund
    // that comes in afterwards finds no entry and does nothing.
    ResetPicturePixels(this);
    // The graph tool window works on this document's graphs.
    CloseGraphToolWindow();
    // Objects may ask the document while they go: free them first.
    ObjectManager.reset();
    ModelManager.reset();
    LayoutManager.reset();
    Controller.reset();
    WindowManager.reset();
}

// Replaces the managers with empty ones and puts the play state back to its start. It serves both
// the constructor and Reset, so it has to work with no managers yet as well as with those of a
// loaded document.
void TQVKProblem::CreateParts()
{
    Controller.reset();
    WindowManager.reset();
    WindowManager = std::make_unique<TQVKWindowManager>(this);
    Controller = std::make_unique<TQVKController>(this);
    LayoutManager.reset();
    LayoutManager = std::make_unique<TQVKLayoutManager>(this);
    // The host's preview flag is a setting of the player, not of the
    // document: it outlives every load.
    const bool preview = ObjectManager && ObjectManager->PreviewTestItem;
    ObjectManager.reset();
    ObjectManager = std::make_unique<TQVKObjectManager>(this);
    ObjectManager->PreviewTestItem = preview;
    // The step shown last went with the windows.
    CurrentStep = nullptr;
    // Not rebuilt here: Models() makes a new one when a model is first asked for.
    ModelManager.reset();
    // The dictionary holds plain pointers to elements it does not own. Those of the old windows
    // are gone by now, so a lookup must not find them.
    ElementDictionary.clear();
    MetaData.clear();
    ResetPicturePixels(this);
    m_RichTextPictures.Clear();
    Answered = false;
    State = qvkNotStarted;
    AllCorrect = true;
    ToolButtonList = DefaultToolButtons;
    Attempted = false;
    PointMultiplier = 1.0;
}

// Before every load. The problem type stays: a document without a
// "problemtype" meta keeps the type of the one loaded before it.
void TQVKProblem::Reset()
{
    Log.clear();
    ReviewDataUnread = false;
    LoadMessages.reset();
    UsedGroupPoints.clear();
    SocraticHistory.reset();
    TakenHints.reset();
    m_KeptParts.clear();
    // The page the last document showed goes with it: the next display
    // builds frames of its own, and the old ones (their text, pictures and
    // controls) would stay on the page, owned by it, for as long as it
    // lives.
    if (LayoutManager)
        LayoutManager->FreePanels();
    // CreateParts replaces the layout manager, which is why the panels had to be freed through the
    // old one before this call.
    CreateParts();
    StyleSheet.Clean();
    SavedStep.clear();
    SavedState = qvkNotStarted;
    SavedTries = 0;
    InitialValueIndex = -1;
    StaticInitialValueIndex = -1;
    QuestionTypes = 0;
    SICommaChar = QLatin1Char(' ');
}

void TQVKProblem::AssignStyleSheet(const TQVKStyleSheet &Sheet) { StyleSheet = Sheet; }

// ---------------------------------------------------------------------------
// Loading

namespace {

QString FileTooLargeText(qint64 Size)
{
    return QStringLiteral("The problem file is too large: %1 bytes (at most %2)").arg(Size).arg(TQVKProblem::MaxFileBytes);
}

// Items and characters of one stored text, counted the way the rich-text
// reader will count them, or more: every element inside its document part
// counts as an item (rows and cells of tables too), the contents of its
// runs as characters.
bool TextWithinCaps(TXmlNode Text)
{
    // The walk keeps its own list of pending nodes instead of calling itself, so a deeply nested
    // text cannot use up the call stack.
    long long items = 0, chars = 0;
    std::vector<TXmlNode> pending;
    for (TXmlNode child = Text.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && SameText(child.Name(), "document"))
            pending.push_back(child);
    while (!pending.empty()) {
        const TXmlNode node = pending.back();
        pending.pop_back();
        for (TXmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
            if (!child.IsElement())
                continue;
            // Counts first and compares after: the item that reaches the cap exactly still passes,
            // and the next one ends the walk without looking at the rest.
            if (++items > TRVDocument::MaxItemsPerText)
                return false;
            // The characters of a run are counted here, but the element is still put on the list
            // below, so elements inside it count as items too.
            if (SameText(child.Name(), "text") || SameText(child.Name(), "utext")) {
                chars += child.TextContent().size();
                if (chars > TRVDocument::MaxCharsPerText)
                    return false;
            }
            pending.push_back(child);
        }
    }
    return true;
}

} // namespace

// The first stored text (an "rvxml" element anywhere in the document) past
// the rich-text caps, as a load message; empty when there is none. Laying
// such a text out would take minutes and gigabytes, so the document is
// refused at once rather than when the step is shown.
QString TQVKProblem::OversizedText(TXmlNode Root)
{
    // The list is worked from its end, so branches are visited last one first. When several texts
    // are too large, the one reported need not be the first in the document.
    std::vector<TXmlNode> pending{Root};
    while (!pending.empty()) {
        const TXmlNode node = pending.back();
        pending.pop_back();
        for (TXmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
            if (!child.IsElement())
                continue;
            // The walk does not go down into a stored text; TextWithinCaps has its own walk for
            // that.
            if (!SameText(child.Name(), "rvxml")) {
                pending.push_back(child);
                continue;
            }
            if (TextWithinCaps(child))
                continue;
            // The name comes from the element that directly contains the text. Without a name the
            // message just says "A text".
            const QString owner = node.Attribute(QStringLiteral("name"));
            return QStringLiteral("A text%1 holds more than %2 items or %3 characters")
                .arg(owner.isEmpty() ? QString() : QStringLiteral(" of <%1>").arg(owner))
                .arg(TRVDocument::MaxItemsPerText)
                .arg(TRVDocument::MaxCharsPerText);
        }
    }
    return QString();
}

QByteArray TQVKProblem::ReadWholeFile(const QString &FileName, qint64 &TooLargeSize)
{
    // Zero tells the caller that the size was acceptable. Empty bytes alone would not tell a
    // refused file from an empty one.
    TooLargeSize = 0;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    if (file.size() > MaxFileBytes) {
        // Not even read: the file could be as large as the disk.
        TooLargeSize = file.size();
        return {};
    }
    return file.readAll();
}

void TQVKProblem::LoadFromFile(const QString &FileName)
{
    ReviewDataLoaded = false;
    qint64 tooLarge = 0;
    const QByteArray bytes = ReadWholeFile(FileName, tooLarge);
    if (tooLarge > 0) {
        // Reset must come before ParseError: it drops LoadMessages, and the error would go with
        // them. It also means that a refused file leaves an empty problem behind, not the previous
        // document. ParseError throws, so LoadFromStream is not reached.
        Reset();
        ParseError(FileTooLargeText(tooLarge));
    }
    LoadFromStream(bytes);
}

void TQVKProblem::LoadFromStream(const QByteArray &Bytes)
{
    DocumentFiles.reset();
    Reset();
    ReviewDataLoaded = false;
    // Random values are the starting point; a "useiv" meta read further down switches to custom
    // ones.
    UsingInitialValues = qvkRandomValues;
    // Checked here as well as in ReadWholeFile, because bytes can be passed in directly without
    // coming from a file.
    if (Bytes.size() > MaxFileBytes)
        ParseError(FileTooLargeText(Bytes.size()));

    TXmlParser parser;
    // Both callbacks have to be in place before ParseXmlRoot, which does the parsing with this
    // parser.
    parser.ResolveDtd = [this](const QString &SystemId, QByteArray &Dtd) { return ResolveDtd(SystemId, Dtd); };
    parser.OnError = [this](const TXmlParseMessage &Error, bool &GoOn) { DoParseError(Error, GoOn); };
    if (LoadMessages)
        LoadMessages->clear();
    else
        LoadMessages = std::make_unique<QStringList>();

    const TQVKXmlRoot doc = ParseXmlRoot(parser, Bytes, QStringLiteral("qvk"));
    // Logged before the root is tested, so the notes are in the log even when the document is then
    // refused for having no root.
    LogLoneHalves(parser);
    if (!doc.Root)
        ParseError(QStringLiteral("QVK is not a valid format"));
    const QString tooLarge = OversizedText(doc.Root);
    if (!tooLarge.isEmpty())
        ParseError(tooLarge);
    ReadFromXML(doc.Root);
}

// The DTD a document names is looked up by its file name alone in the
// program's own folder. The identifier itself is never opened: as a path it
// could name any local file, as a URL it would reach the network.
bool TQVKProblem::ResolveDtd(const QString &SystemId, QByteArray &Dtd)
{
    QString name = SystemId;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    QString folder = DtdFolder;
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    // Without a program folder there is nowhere to look: never the current
    // directory.
    const QString path = folder.isEmpty() ? name : QDir(folder).filePath(name);
    QFile file(path);
    // The tests on folder and name come before open, so with either of them empty no file is
    // touched. "." and ".." hold no slash and would pass the cut above, but they name folders.
    if (folder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        !file.open(QIODevice::ReadOnly)) {
        const QString reason = file.errorString().isEmpty() ? QStringLiteral("File not found") : file.errorString();
        if (OnErrorMessage)
            OnErrorMessage(QStringLiteral("Error opening DTD file: %1\r\n%2").arg(path, reason), TMessageKind::Error);
        return false;
    }
    Dtd = file.readAll();
    return true;
}

// ---------------------------------------------------------------------------
// Display and values

namespace {

// Homework reopened in a later session: the steps the student already went
// through are played again with their saved answers, each marked and
// locked, up to the step the student was on. A step name that is no longer
// in the script ("$$$" for a finished problem) plays to the end.
void ResumeAtSavedStep(TQVKProblem &P)
{
    // Without a saved step there is nothing to play back, and the problem stays on the first step
    // that Display has shown.
    if (P.SavedStep.isEmpty())
        return;
    P.Answered = P.AnyAnswered();
    P.AllCorrect = true;
    // With steps A, B and C and a saved step C, the loop finishes A, moves to B, finishes it,
    // moves to C and stops there with C still open. FinishAll can itself complete the problem, so
    // the state is tested before NextStep is called again.
    while (P.CurrentStep && P.CurrentStep->Name.compare(P.SavedStep, Qt::CaseInsensitive) != 0) {
        P.ObjectManager->FinishAll();
        if (P.State == qvkComplete)
            break;
        P.Attempted = true;
        P.NextStep();
    }
    // The loop leaves the saved step unfinished. For a paused problem that step is finished as
    // well and its control infos are dropped. The state is then set by hand, so the host has to be
    // told here.
    if (P.SavedState == qvkPaused) {
        P.ObjectManager->FinishAll();
        P.ObjectManager->ClearControlInfos();
        P.State = qvkPaused;
        P.NotifyChange();
    } else if (P.SavedState == qvkWaitingInput && P.State == qvkWaitingInput) {
        // The tries already used on the step count; a step that no longer
        // waits (the saved one is gone) has none to count.
        P.Tries = P.SavedTries;
    }
}

} // namespace

void TQVKProblem::Display(QObject *APanel)
{
    // The flag is cleared by a destructor because Display returns from several places and may
    // throw. If it stayed set, AnswerChanged would take the student's later changes for part of
    // building the page.
    struct TInitting
    {
        bool &Flag;
        explicit TInitting(bool &F) : Flag(F) { Flag = true; }
        ~TInitting() { Flag = false; }
    } initting(Initting);

    Panel = APanel;
    AllCorrect = true;
    WrongAnswersShown = false;
    CurrentStep = nullptr;
    Tries = 0;
    // AddAnswerPoints adds nothing while printing, so the total must not be cleared then either:
    // nothing would bring it back.
    if (!Printing)
        TotalAnswerPoints = 0;
    Answered = false;
    NotPlayed = false;
    State = qvkNotStarted;
    ObjectManager->RefreshPopupStepPanels();

    // Values are needed before anything is shown, and they are computed even when no panel was
    // given.
    ObjectManager->EvaluateAll();
    // Custom initial values never vary; otherwise the problem is algorithmic
    // when any of its variables can take another value at the next play.
    IsAlgorithmic = false;
    // The search ends at the first variable that can vary; one is enough to make the whole problem
    // algorithmic.
    if (UsingInitialValues != qvkCustomInitialValues)
        for (int i = 0; i < ObjectManager->GetObjectCount() && !IsAlgorithmic; ++i)
            if (auto *variable = dynamic_cast<TQVKVariable *>(ObjectManager->GetObject(i)))
                IsAlgorithmic = variable->IsRandomized();

    const bool notForTests = AttrToBool(MetaValue(QStringLiteral("notest")), false) || ProblemType == qvkSocraticEx;
    if (TestMode && notForTests) {
        // Such a problem is not played as a test item: the page shows only
        // a notice saying so.
        if (Panel)
            LayoutManager->ShowNotice(Panel, QStringLiteral("This problem can not be displayed as a test item."));
        NotPlayed = true;
        State = qvkNotStarted;
        UpdateInputMarker();
        NotifyChange();
        return;
    }
    // The frames of the page and the first step come from the layout manager
    // and the controller. Without a page (drawing values only) the script
    // is not played.
    if (!Panel)
        return;
    UpdateViewStyle();
    // The frames must exist before the first step is played. Without panels ShowStep would in most
    // cases just note the step as current and go on.
    LayoutManager->BuildFrames(Panel);
    NextStep();
    if (HomeworkMode) {
        if (ProblemType == qvkSocraticEx)
            ReplaySocraticHistory();
        else
            ResumeAtSavedStep(*this);
        // Tries left over from the saved step count as an attempt, even when no earlier step was
        // played back.
        if (Tries > 0)
            Attempted = true;
        // An instructor reviewing homework left part way sees the answers of
        // the step it was left on marked too.
        if (ReviewMode && State != qvkComplete) {
            ObjectManager->FinishAll();
            AllCorrect = false;
            NotifyChange();
        }
    }
    LayoutManager->UpdateScrollBars();
    RefreshFrames();
}

void TQVKProblem::Redisplay(QObject *APanel)
{
    // These are kept aside because playing the script again below overwrites all three. The step
    // is used later only for comparing pointers.
    const int tries = Tries;
    const TQVKProblemState state = State;
    TQVKElement *const step = CurrentStep;
    // Refreshing has to be cleared on the early returns too. While it is set, homework answers are
    // not editable and AnswerChanged leaves ReviewDataUnread alone.
    struct TRefreshing
    {
        TQVKProblem &P;
        ~TRefreshing() { P.Refreshing = false; }
    } refreshing{*this};
    Refreshing = true;
    // Cleared so that an old saved state cannot influence this replay; a Socratic problem that was
    // waiting for a hint sets it again below.
    SavedState = qvkNotStarted;
    if (!Printing)
        TotalAnswerPoints = 0;
    Panel = APanel;
    CurrentStep = nullptr;
    if (!Panel)
        return;
    LayoutManager->BuildFrames(Panel);
    Controller->Restart();
    // A detour under way belongs to the page that goes: the new one
    // starts at the script's first step.
    Controller->DetourStack.clear();
    // Progress, hints and used group points all belong to the play that is being repeated. They
    // are cleared before NextStep, or the replay would start with them already used.
    ObjectManager->ResetProgressAll();
    SocLastSolStep.clear();
    ClearTakenHints();
    UsedGroupPoints.clear();
    NextStep();
    if (!HomeworkMode)
        return;
    if (ProblemType == qvkSocraticEx) {
        if (state == qvkWaitingHint)
            SavedState = qvkWaitingHint;
        ReplaySocraticHistory();
    } else {
        // An unfinished problem stops as soon as its old step is current again, with that step
        // still open. A completed one has to go past that step, so its loop ends only when the
        // state is complete or no step is left.
        while (CurrentStep && (CurrentStep != step || state == qvkComplete)) {
            ObjectManager->FinishAll();
            if (State == qvkComplete)
                break;
            NextStep();
        }
        if (state == qvkPaused) {
            ObjectManager->FinishAll();
            ObjectManager->ClearControlInfos();
            State = qvkPaused;
        }
    }
    // Played back to the same step, the student has the tries left that
    // were left; a page started again at its first step has them all.
    Tries = tries;
}

void TQVKProblem::RegenerateValues()
{
    Log.clear();
    Attempted = false;
    // Held values are dropped before the evaluation so that they cannot carry over into the new
    // set. No frames are built and no script is started here.
    ObjectManager->ClearHeldValues();
    ObjectManager->EvaluateAll();
}

// Starts the problem over with the managers it has: they are emptied, not replaced as in Reset.
// The document's log, metadata and styles are not touched.
void TQVKProblem::Clear()
{
    ResetPicturePixels(this);
    m_RichTextPictures.Clear();
    WindowManager->Clear();
    Controller->Clear();
    ObjectManager->Clear();
    LayoutManager->Clear();
    UsedGroupPoints.clear();
    CurrentStep = nullptr;
    Tries = 0;
    Answered = false;
    State = qvkNotStarted;
    AllCorrect = true;
    // The first step places its answers again: their points are counted
    // afresh, not on top of the first play's.
    if (!Printing)
        TotalAnswerPoints = 0;
    // The flow starts again at its first step; a problem never displayed
    // has no page to play it on.
    if (Panel)
        NextStep();
}

// ---------------------------------------------------------------------------
// Elements and objects

void TQVKProblem::RenameElement(TQVKElement *Element, const QString &NewName)
{
    // Names are compared without regard to case, so a change of case alone ends here and the
    // element keeps its old spelling.
    if (!Element || NewName.compare(Element->Name, Qt::CaseInsensitive) == 0)
        return;
    // Tested before anything is changed, so a refused name leaves both the element and the
    // dictionary as they were.
    if (ElementDictionary.contains(NewName.toLower()))
        throw Exception(QStringLiteral("Element with name %1 already exists.").arg(NewName));
    const QString old = Element->Name;
    // The entry is removed only when it points to this element, so that renaming cannot throw out
    // another one registered under the same name.
    if (!old.isEmpty() && ElementDictionary.value(old.toLower()) == Element)
        ElementDictionary.remove(old.toLower());
    Element->Name = NewName;
    // An empty new name takes the element out of the dictionary without putting it back in.
    if (!NewName.isEmpty())
        ElementDictionary.insert(NewName.toLower(), Element);
    // References have to follow only when one real name replaces another. An element getting its
    // first name, or losing its name, sends no notice.
    if (!old.isEmpty() && !NewName.isEmpty())
        ElementRenamed(old, NewName);
}

TQVKElement *TQVKProblem::FindElement(const QString &AName) const { return ElementDictionary.value(AName.toLower()); }

TQVKNamedObject *TQVKProblem::FindObject(const QString &AName) const
{
    // The manager is null while it is being freed or replaced: unique_ptr's reset clears the
    // pointer before it deletes the object. Objects that look for others from their destructors
    // then get null.
    return ObjectManager ? ObjectManager->FindObject(AName) : nullptr;
}
bool TQVKProblem::HasEssay() const { return ObjectManager->HasEssay(); }
TQVKNamedObject *TQVKProblem::FindEssay() const
{
    // The search runs over control infos, not over all objects, so an essay without an info is not
    // found.
    for (const auto &info : ObjectManager->ControlInfos)
        if (info && info->Object)
            if (IQVKAnswerKind *kind = AnswerKindInterface(info->Object);
                kind && kind->AnswerKind() == TQVKAnswerKind::Essay)
                return info->Object;
    return nullptr;
}
bool TQVKProblem::HasAccountingTable() const { return ObjectManager->HasAccountingTable(); }
void TQVKProblem::ResetArrays() { ObjectManager->ResetArrays(); }
double TQVKProblem::GetEarnedPoints() const { return ObjectManager->GetEarnedPoints(); }

void TQVKProblem::AddAnswerPoints(int Points)
{
    if (!Printing)
        TotalAnswerPoints += Points;
}

// A homework page being rebuilt counts as read-only, because the answers put back during the
// replay are not new input. Outside homework a rebuilt page stays editable.
bool TQVKProblem::AnswersEditable() const { return !ReviewMode && !HandedInCopy && !(HomeworkMode && Refreshing); }

void TQVKProblem::AnswerChanged()
{
    // Only the student's own change counts, not one made while the page is
    // built.
    if (!Printing && !Initting && !Refreshing)
        ReviewDataUnread = false;
    // One answer is enough: the rest need not be asked.
    if (!Printing && !Answered)
        for (const auto &info : ObjectManager->ControlInfos)
            if (info->Object && info->Object->IsAnswerControl(info.get()) && !info->Object->IsEmpty(info.get())) {
                // Stays set once it is true, even if the student empties the answer again; a new
                // display, a clear or a reset puts it back.
                Answered = true;
                break;
            }
    NotifyChange();
}

void TQVKProblem::NotifyChange()
{
    if (OnChange)
        OnChange(this);
}

int TQVKProblem::ChooseInitialValueIndex(int Count)
{
    // The value -1 means that nothing has been chosen yet. After the first draw, later calls get
    // the same index whatever Count they pass, so variables that take their values by this index
    // stay on the same set.
    if (InitialValueIndex == -1)
        InitialValueIndex = RandomInt(Count);
    return InitialValueIndex;
}

// A negative index means random values again. The empty text passed to SetMetaValue then removes
// the "useiv" entry, so the next save does not bring the custom set back.
void TQVKProblem::SetStaticInitialValueIndex(int Index)
{
    StaticInitialValueIndex = Index;
    if (Index < 0) {
        SetMetaValue(QStringLiteral("useiv"), QString());
        InitialValueIndex = -1;
        UsingInitialValues = qvkRandomValues;
    } else {
        SetMetaValue(QStringLiteral("useiv"), QString::number(Index));
        InitialValueIndex = Index;
        UsingInitialValues = qvkCustomInitialValues;
    }
}

QString TQVKProblem::MathClientSource() const
{
    // With the reference "B1" and the id "7" the result is "B1: 7"; without a reference it is "7".
    return BookRef.isEmpty() ? SourceId : BookRef + QStringLiteral(": ") + SourceId;
}

// ---------------------------------------------------------------------------
// XML

void TQVKProblem::ReadFromXML(TXmlNode Element)
{
    DocVersion = Element.Attribute(QStringLiteral("version"));
    // A currency name that is not in the list counts as dollar, and WriteToXML leaves the
    // attribute out for dollar.
    Currency = TCurrencyType(AttrToEnum(Element.Attribute(QStringLiteral("currency")), CurrencyNames, currDollar));
    Unroll = AttrToBool(Element.Attribute(QStringLiteral("unroll")), false);
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        switch (child.Type()) {
        case TXmlNodeType::Element: {
            const QString name = child.Name();
            bool kept = false;
            // The list is empty at present, so this loop makes no pass. An element named in it
            // would be kept as raw XML and not handed to a reader, and WriteToXML would put it
            // back.
            for (const char *part : KeptParts)
                if (SameText(name, part)) {
                    m_KeptParts.append({QLatin1String(part), child.ToXml()});
                    kept = true;
                }
            if (kept)
                continue;
            // Each part reads its own element. An element nobody knows is noted in the load
            // messages and does not stop the load.
            if (SameText(name, "objects"))
                ObjectManager->ReadFromXML(child);
            else if (SameText(name, "windows"))
                WindowManager->ReadFromXML(child);
            else if (SameText(name, "controller"))
                Controller->ReadFromXML(child);
            else if (SameText(name, "layout"))
                LayoutManager->ReadFromXML(child);
            else if (SameText(name, "meta"))
                ReadMeta(child);
            else if (SameText(name, "toolbuttons"))
                ReadToolButtons(child);
            else if (SameText(name, "styles"))
                ReadStyles(child);
            else
                LogUnknownNode(child);
            break;
        }
        case TXmlNodeType::Comment:
        case TXmlNodeType::Text:
        case TXmlNodeType::CData:
            break;
        default:
            LogUnknownNode(child);
            break;
        }
    }
    // Done after the last child, since the parts may come in any order in the document.
    ReorderSteps();
}

void TQVKProblem::WriteToXML(TXmlNode Element)
{
    Element.SetAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    if (Currency != currDollar)
        Element.SetAttribute(QStringLiteral("currency"), CurrencyNames.value(Currency));
    if (Unroll)
        Element.SetAttribute(QStringLiteral("unroll"), QStringLiteral("1"));
    // Metadata is brought up to date from the objects and written first, as direct children of the
    // root, ahead of the element of each part.
    WriteMeta(Element);
    WriteToolButtons(Element.AppendElement(QStringLiteral("toolbuttons")));
    WriteStyles(Element.AppendElement(QStringLiteral("styles")));
    ObjectManager->WriteToXML(Element.AppendElement(QStringLiteral("objects")));
    WindowManager->WriteToXML(Element.AppendElement(QStringLiteral("windows")));
    TXmlDocument *doc = Element.OwnerDocument();
    LayoutManager->WriteToXML(Element.AppendElement(QStringLiteral("layout")));
    for (const char *part : KeptParts) {
        bool written = false;
        for (const auto &[tag, xml] : m_KeptParts)
            if (tag == QLatin1String(part) && doc) {
                // If the kept XML cannot be parsed again, the error is swallowed, "written" stays
                // false and an empty element takes its place, so the save still goes through.
                try {
                    Element.AppendChild(doc->ImportXml(xml));
                    written = true;
                } catch (const EXmlParseError &) {
                }
            }
        if (!written)
            Element.AppendElement(QLatin1String(part));
    }
    Controller->WriteToXML(Element.AppendElement(QStringLiteral("controller")));
}

QByteArray TQVKProblem::SaveToBytes()
{
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("qvk"));
    doc.SetDocumentElement(root);
    WriteToXML(root);
    return doc.Save(true);
}

QString TQVKProblem::MetaValue(const QString &AName) const
{
    // For "notest=yes" the answer is "yes". A line without "=" is found by its whole text and
    // returned whole, because the search gives -1 and the cut starts at 0.
    for (const QString &line : MetaData)
        if (MetaName(line).compare(AName, Qt::CaseInsensitive) == 0)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1);
    return QString();
}

void TQVKProblem::SetMetaValue(const QString &AName, const QString &Value)
{
    // Changes the first entry with this name, ignoring case, and writes the name the way the
    // caller spells it. An empty value deletes the entry, and an empty value for a name not
    // present adds nothing.
    for (int i = 0; i < MetaData.size(); ++i)
        if (MetaName(MetaData[i]).compare(AName, Qt::CaseInsensitive) == 0 && MetaData[i].contains(QLatin1Char('='))) {
            if (Value.isEmpty())
                MetaData.removeAt(i);
            else
                MetaData[i] = AName + QLatin1Char('=') + Value;
            return;
        }
    if (!Value.isEmpty())
        MetaData.append(AName + QLatin1Char('=') + Value);
}

void TQVKProblem::ReadMeta(TXmlNode Element)
{
    const QString name = Element.Attribute(QStringLiteral("name"));
    const QString value = Element.Attribute(QStringLiteral("value"));
    if (name.isEmpty() || value.isEmpty())
        return;
    // The type is kept in its own field and not in MetaData; WriteMeta adds the entry when saving.
    // An unknown type name counts as an exercise.
    if (SameText(name, "problemtype")) {
        ProblemType = TQVKProblemType(AttrToEnum(value, ProblemTypeNames, qvkExercise));
        return;
    }
    SetMetaValue(name, value);
    if (SameText(name, "atversion")) {
        // ReferenceText asks this flag before it gives a symbolic variable in its "eq" form.
        VersionAtLeast4 = CompareVersions(ParseVersion(value), TKVVersion{4, 0, 0, 0}) >= 0;
    } else if (SameText(name, "qtype")) {
        SetQuestionTypesText(value);
    } else if (SameText(name, "useiv")) {
        std::int32_t index = 0;
        // Text that is not a whole number ends the load with an exception; there is no silent
        // return to random values.
        if (!TryStrToInt32(value, index))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        StaticInitialValueIndex = index;
        UsingInitialValues = qvkCustomInitialValues;
    }
}

void TQVKProblem::RemoveUrlMeta()
{
    MetaData.removeIf([](const QString &Line) { return Line.left(4).compare(QLatin1String("url."), Qt::CaseInsensitive) == 0; });
}

void TQVKProblem::WriteMeta(TXmlNode Root)
{
    // The "url." entries are thrown away here and rebuilt by StoreMetaData below. Links that were
    // renamed or deleted since the last save would otherwise stay in the document.
    RemoveUrlMeta();
    SetMetaValue(QStringLiteral("problemtype"), ProblemTypeNames.value(ProblemType));
    // Display refuses this type as a test item in any case; the entry says the same to whoever
    // reads only the metadata.
    if (ProblemType == qvkSocraticEx)
        SetMetaValue(QStringLiteral("notest"), QStringLiteral("yes"));
    QStringList kinds;
    GetObjectKinds(kinds);
    SetMetaValue(QStringLiteral("objects"), CommaTextOf(kinds));
    SetMetaValue(QStringLiteral("currency"), CurrencyNames.value(Currency));
    SetMetaValue(QStringLiteral("qtype"), GetQuestionTypesText());
    // Has to run after the removal above and before the loop below, which writes out whatever
    // MetaData then holds.
    ObjectManager->StoreMetaData();
    for (const QString &line : MetaData) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        QString value = eq >= 0 ? line.mid(eq + 1) : QString();
        value.remove(QLatin1Char('\r'));
        TXmlNode meta = Root.AppendElement(QStringLiteral("meta"));
        meta.SetAttribute(QStringLiteral("name"), MetaName(line));
        meta.SetAttribute(QStringLiteral("value"), value);
    }
}

void TQVKProblem::GetObjectKinds(QStringList &List) const
{
    QStringList kinds;
    for (const auto &object : ObjectManager->Holder->Components) {
        // Any spelling of "figure" is listed in lower case. Other kinds keep the spelling of the
        // first object found, since the test below ignores case.
        const QString kind = SameText(object->ElementName, "figure") ? QStringLiteral("figure") : object->ElementName;
        bool known = false;
        for (const QString &k : kinds)
            known |= k.compare(kind, Qt::CaseInsensitive) == 0;
        if (!known)
            kinds << kind;
    }
    std::sort(kinds.begin(), kinds.end(),
              [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    // Adds to whatever the caller's list already holds; only the kinds found here are sorted and
    // free of duplicates.
    List << kinds;
}

QString TQVKProblem::GetQuestionTypesText() const
{
    QStringList codes;
    // Codes come out in table order. With QuestionTypes at 5, bits 0 and 2 are set and the codes
    // are "SA" and "MC".
    for (int i = 0; i < 17; ++i)
        if (QuestionTypes & (1u << i))
            codes << QLatin1String(QVKQuestionTypes[i].Code);
    return CommaTextOf(codes);
}

void TQVKProblem::SetQuestionTypesText(const QString &Text)
{
    // The old set is replaced, not extended. A code that is not in the table sets no bit and is
    // dropped without a message.
    QuestionTypes = 0;
    for (const QString &code : ParseCommaText(Text))
        for (int i = 0; i < 17; ++i)
            if (SameText(code, QVKQuestionTypes[i].Code))
                QuestionTypes |= 1u << i;
}

static bool SubjectShowsToolButtons()
{
    return TQVKProblem::Subject == qvkSubjectFinance || TQVKProblem::Subject == qvkSubjectAccounting;
}

void TQVKProblem::ReadToolButtons(TXmlNode Element)
{
    // Replaces the default buttons altogether; nothing is merged with them.
    ToolButtonList = ParseCommaText(Element.Attribute(QStringLiteral("names")));
    if (SubjectShowsToolButtons())
        ShowToolButtons = AttrToBool(Element.Attribute(QStringLiteral("show")), false);
}

void TQVKProblem::WriteToolButtons(TXmlNode Element)
{
    Element.SetAttribute(QStringLiteral("names"), CommaTextOf(ToolButtonList));
    if (SubjectShowsToolButtons() && ShowToolButtons)
        Element.SetAttribute(QStringLiteral("show"), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------
// Log and load messages

void TQVKProblem::LogMessage(const QString &Message, bool BlankLineFirst)
{
    if (BlankLineFirst)
        Log.append(QString());
    // An empty message makes a blank line without a time. Other lines have the time, a tab and
    // then the text.
    Log.append(Message.isEmpty() ? QString() : LongTimeText(QTime::currentTime()) + QLatin1Char('\t') + Message);
    if (LogWindow && LogWindowHooks.AddLine) {
        if (BlankLineFirst)
            LogWindowHooks.AddLine(LogWindow, QString());
        // The window gets the line as it was stored, so both show the same time.
        LogWindowHooks.AddLine(LogWindow, Log.last());
    }
}

void TQVKProblem::LogLoneHalves(const TXmlParser &Parser)
{
    for (const TXmlParseMessage &m : Parser.LoneHalves())
        LogMessage(m.Message + QStringLiteral(" (") + m.Detail + QStringLiteral(")."), false);
}

void TQVKProblem::LogWarning(const QString &Message)
{
    if (!LoadMessages)
        LoadMessages = std::make_unique<QStringList>();
    LoadMessages->append(QStringLiteral("[Warning] ") + Message);
}

void TQVKProblem::ParseError(const QString &Message)
{
    if (!LoadMessages)
        LoadMessages = std::make_unique<QStringList>();
    LoadMessages->append(QStringLiteral("[Error] ") + Message);
    // This call never returns. The load code relies on that: after reporting a missing root it
    // goes on to use the root with no further test.
    throw TQVKParseException(Message);
}

void TQVKProblem::LogUnknownNode(TXmlNode Node)
{
    if (!LoadMessages)
        LoadMessages = std::make_unique<QStringList>();
    switch (Node.Type()) {
    case TXmlNodeType::Comment:
    case TXmlNodeType::Text:
    case TXmlNodeType::CData:
        return;
    case TXmlNodeType::Element:
        // An unknown element takes two entries, the tag and then its full XML, so a reader of the
        // list has to treat them as a pair.
        LoadMessages->append(QStringLiteral("[Unknown Element]"));
        LoadMessages->append(Node.ToXml());
        return;
    default:
        LoadMessages->append(QStringLiteral("Unknown Node] ") + Node.ToXml());
        return;
    }
}

// ---------------------------------------------------------------------------
// IQVKProblem

QString TQVKProblem::ExpandVariablesEx(const QString &Text, int Flags)
{
    // The names being expanded guard against references that lead back to
    // themselves: such a reference stays as typed.
    QStringList expanding;
    // Starts with an empty list of names for each call, so separate calls cannot block each
    // other's references.
    QString result;
    ExpandInto(Text, Flags, expanding, result);
    return result;
}

namespace {

bool IsNameChar(QChar C)
{
    const char16_t c = C.unicode();
    // Only plain ASCII letters, digits and the underscore count, so an accented letter ends an
    // unbracketed name.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The object a reference names at Pos (just after its "~"): bracketed, the
// run up to ".", "\" or "]" when an object has exactly that name; else the
// longest beginning of the name characters that names an object. End is
// where the name stops.
TQVKNamedObject *ReadReferenceName(const TQVKObjectHolder &Holder, const QString &Text, qsizetype Pos,
                                   bool &Bracketed, qsizetype &End)
{
    Bracketed = Pos < Text.size() && Text[Pos] == QLatin1Char('[');
    if (Bracketed) {
        qsizetype e = Pos + 1;
        while (e < Text.size() && Text[e] != QLatin1Char('.') && Text[e] != QLatin1Char('\\') &&
               Text[e] != QLatin1Char(']'))
            ++e;
        // Set even when no object has the name. A bracketed name is never shortened to find a
        // match, unlike the one below.
        End = e;
        return Holder.FindComponent(Text.mid(Pos + 1, e - Pos - 1));
    }
    qsizetype e = Pos;
    while (e < Text.size() && IsNameChar(Text[e]))
        ++e;
    // With objects Rate and Rate2, "~Rate2x" is tried as "Rate2x" and then as "Rate2", which fits.
    // The "x" stays in the text. Trying the short names first would find Rate and leave "2x"
    // behind.
    for (qsizetype len = e - Pos; len > 0; --len)
        if (TQVKNamedObject *object = Holder.FindComponent(Text.mid(Pos, len))) {
            End = Pos + len;
            return object;
        }
    End = Pos;
    return nullptr;
}

bool IsField(const TQVKNamedObject *Object)
{
    return Object->ElementName.compare(QLatin1String("field"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Copies Text to Result and puts values in place of references. A value is itself expanded by a
// nested call, so it may contain references of its own; all levels share the same Expanding list.
void TQVKProblem::ExpandInto(const QString &Text, int Flags, QStringList &Expanding, QString &Result)
{
    const TQVKObjectHolder &holder = *ObjectManager->Holder;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n) {
        const QChar c = Text[i];
        if (c != QLatin1Char('~')) {
            Result += c;
            ++i;
            continue;
        }
        bool bracketed = false;
        qsizetype end = i + 1;
        TQVKNamedObject *object = ReadReferenceName(holder, Text, i + 1, bracketed, end);
        // Only the "~" is copied, and the name after it follows as ordinary text. If A holds "~B"
        // and B holds "~A", expanding "~A" goes to B, meets A again and ends with the text "~A"
        // instead of running forever.
        if (!object || Expanding.contains(object->Name(), Qt::CaseInsensitive)) {
            Result += c;
            ++i;
            continue;
        }
        const QString name = object->Name();
        Expanding.append(name);
        const bool isArray = dynamic_cast<TQVKArray *>(object) != nullptr;
        qsizetype pos = end;
        if (pos < n && Text[pos] == QLatin1Char('.')) {
            const qsizetype start = pos + 1;
            QString property;
            qsizetype after = start;
            // An array element can be picked by another object: in "~List.~Row" the property
            // becomes "~Row", and the array is left to make sense of it.
            if (isArray && start < n && Text[start] == QLatin1Char('~')) {
                bool innerBracketed = false;
                qsizetype innerEnd = start + 1;
                if (TQVKNamedObject *inner = ReadReferenceName(holder, Text, start + 1, innerBracketed, innerEnd)) {
                    property = QLatin1Char('~') + inner->Name();
                    after = innerEnd;
                }
            } else if (bracketed) {
                // In brackets the property is the whole run up to "\" or "]", so it may contain
                // characters that an unbracketed one cannot.
                qsizetype e = start;
                while (e < n && Text[e] != QLatin1Char('\\') && Text[e] != QLatin1Char(']'))
                    ++e;
                const QString candidate = Text.mid(start, e - start);
                if (!candidate.isEmpty() && object->HasProperty(candidate)) {
                    property = candidate;
                    after = e;
                }
            } else {
                qsizetype e = start;
                while (e < n && IsNameChar(Text[e]))
                    ++e;
                // Again the longest fit wins: when "output" is a property and "outputs" is not,
                // "~x.outputs" gives the output followed by an "s".
                for (qsizetype len = e - start; len > 0; --len)
                    if (object->HasProperty(Text.mid(start, len))) {
                        property = Text.mid(start, len);
                        after = start + len;
                        break;
                    }
            }
            if (!property.isEmpty()) {
                ExpandInto(ReferenceText(object, property, Flags), Flags, Expanding, Result);
                pos = after;
            } else {
                // A dot with no property after it is just a dot. "~x." at the end of a sentence
                // becomes the value and a full stop. In brackets nothing is replaced: "~[x.foo]"
                // with an unknown "foo" gets its beginning put back, and the loop copies "foo]"
                // after it.
                if (bracketed)
                    Result += QStringLiteral("~[") + name + QLatin1Char('.');
                else
                    ExpandInto(ReferenceText(object, QString(), Flags), Flags, Expanding, Result), Result += QLatin1Char('.');
                pos = start;
            }
        } else {
            ExpandInto(ReferenceText(object, QString(), Flags), Flags, Expanding, Result);
        }
        // The name is blocked only while its own text is being expanded. A second "~x" further
        // along the same text is replaced like the first.
        Expanding.removeAll(name);
        // The bracket or backslash that closes the reference is swallowed, so "~[x]y" becomes the
        // value directly followed by "y".
        if (bracketed && pos < n && (Text[pos] == QLatin1Char(']') || Text[pos] == QLatin1Char('\\')))
            ++pos;
        i = pos;
    }
}

QString TQVKProblem::ReferenceText(TQVKNamedObject *Object, const QString &Property, int Flags)
{
    if (!Object)
        return QString();
    QString text;
    if (dynamic_cast<TQVKArray *>(Object)) {
        // An array as a whole has no text of its own. ExpandInto still has the name on its list,
        // so the reference returned here comes out as typed.
        if (Property.isEmpty())
            return QLatin1Char('~') + Object->Name();
        Object->GetPropertyText(Property, text);
        return text;
    }
    QString property = Property;
    auto *variable = dynamic_cast<TQVKVariable *>(Object);
    // A field without a property stands for the student's response or for its output, depending on
    // what the caller's flags ask for.
    if (property.isEmpty() && IsField(Object))
        property = (Flags & evfResponse) ? QStringLiteral("response") : QStringLiteral("output");
    // The equation form is meant for a symbolic variable that stands alone. Where parentheses are
    // wanted the variable is part of a larger expression, and its ordinary text is used.
    if (property.isEmpty() && variable && variable->VarType == vkSymbolic && (Flags & evfSymbolicEq) &&
        !(Flags & evfParenthesize) && VersionAtLeast4)
        property = QStringLiteral("eq");
    Object->GetPropertyText(property, text);
    if (variable) {
        // Text with this mark is replaced by the plain text of the variable's value when the
        // caller asks for plain numbers.
        if ((Flags & evfPlainNumber) && text.contains(QLatin1String("@CNUM"))) {
            TQVKValue value;
            variable->GetValue(value);
            text = value.ToText();
        }
        // Math text is either converted or left raw, and it gets no parentheses in this function
        // even when the flag asks for them.
        if (variable->VarType == vkMath) {
            if (!(Flags & evfRawMath))
                text = MathTextToExprText(text);
        } else if (Flags & evfParenthesize) {
            // Keeps the value together as one operand: with "-3" in a, "2^~a" becomes "2^(-3)".
            text = QLatin1Char('(') + text + QLatin1Char(')');
        }
    }
    return text;
}

void TQVKProblem::GetObjectValue(const QString &AName, bool Raw, TQVKValue &Value)
{
    ObjectManager->GetObjectValue(AName, Raw, Value);
}

void TQVKProblem::GetObjectExprValue(const QString &AName, TQVKValue &Value)
{
    ObjectManager->GetObjectExprValue(AName, Value);
}

void TQVKProblem::GetObjectMarkupText(const QString &AName, QString &Text)
{
    QString property;
    ObjectManager->GetObjectMarkupText(AName, property);
    try {
        // The bars are marked in a copy, so that the error message at the end can quote the text
        // as the object gave it.
        QString prepared = property;
        TQVKExprParser::MarkClosingBars(prepared);
        TQVKExprParserX parser;
        parser.Problem = this;
        // Throwing from the callback ends the parse at the first error; the handler below then
        // adds the full text to the message.
        parser.OnError = [](TQVKExprParser *, const TQVKParseError &Error) {
            throw TQVKParseException(QStringLiteral("Error %1 near column %2")
                                         .arg(TQVKExprParser::ErrorMessage(Error.Number, Error.Data),
                                              QString::number(Error.Col - 1)));
        };
        parser.Load(prepared);
        parser.Execute();
        Text.clear();
        // Without a root there is nothing to mark up, and Text stays empty.
        if (parser.Root)
            parser.Root->ToMarkup(false, Text);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Error parsing: %1\r\n%2").arg(property, e.Message));
    }
}

bool TQVKProblem::FindInputField(const QString &AName, int &AnswerRule)
{
    // The answer layer says through the answer-kind interface which objects
    // are input fields and by which rule they are judged.
    IQVKAnswerKind *kind = AnswerKindInterface(FindObject(AName));
    if (!kind || kind->AnswerKind() != TQVKAnswerKind::InputField)
        return false;
    // The rule goes into a local first, so the caller's AnswerRule is untouched whenever the
    // answer is false.
    int rule = 0;
    if (!kind->GetAnswerRule(rule))
        return false;
    AnswerRule = rule;
    return true;
}

QString TQVKProblem::FormatNumber(const QString &Template, double Value)
{
    return FormatNumberByTemplate(ParseNumberTemplate(Template), Value);
}

QString TQVKProblem::FormatNumberByTemplate(const TKVNumberTemplate &Template, double Value)
{
    // The separator settings of the problem override those in the template. They are set on a copy
    // because the caller's template may be used again.
    TKVNumberTemplate t = Template;
    t.SIComma = m_SICommaFormatting;
    t.SICommaChar = SICommaChar;
    t.SICommaDecimal = m_SICommaDecimal;
    return ::FormatNumberByTemplate(t, Currency, Value);
}

long double TQVKProblem::ParseNumber(const QString &Text) { return ParseNumberText(Text, Currency); }

// Math-server text into display text: HoldForm wrappers gone, a power of a
// bracketed call put in parentheses (f[x]^2 -> (f[x])^2), named characters
// "\\[Name]" as the entities the equation writer knows, brackets as
// parentheses; then the markup of that expression.
QString TQVKProblem::MathTextToExprText(const QString &Text)
{
    QString t = StripHoldForm(Text);

    qsizetype lastPos = -1, lastLen = -1;
    for (;;) {
        // Each pass closes one power: "f[x]^2" becomes "(f[x])^2", where "]^" has turned into
        // "])^" and is not found again. The tests on position and length end the loop if a pass
        // should change nothing.
        const qsizetype pos = t.indexOf(QLatin1String("]^"));
        if (pos < 0 || pos == lastPos || t.size() == lastLen)
            break;
        lastPos = pos;
        lastLen = t.size();
        int depth = 0;
        qsizetype open = -1;
        // Counting brackets backwards finds the partner of the last one, not just the nearest. In
        // "f[g[x]]^2" the depth goes 1, 2, 1, 0 and stops at the bracket after f, so the whole
        // call is wrapped.
        for (qsizetype j = pos; j >= 0; --j) {
            if (t[j] == QLatin1Char(']'))
                ++depth;
            else if (t[j] == QLatin1Char('[') && --depth == 0) {
                open = j;
                break;
            }
        }
        qsizetype from = 0;
        if (open > 0) {
            from = open;
            while (from > 0 && ((t[from - 1] >= QLatin1Char('A') && t[from - 1] <= QLatin1Char('Z')) ||
                                (t[from - 1] >= QLatin1Char('a') && t[from - 1] <= QLatin1Char('z'))))
                --from;
            if (from == open)
                from = 0;
        }
        t = t.left(from) + QLatin1Char('(') + t.mid(from, pos + 1 - from) + QLatin1Char(')') + t.mid(pos + 1);
    }

    QString named;
    qsizetype at = 0;
    for (;;) {
        // Named characters are written with square brackets, so they must be dealt with before
        // brackets are turned into parentheses below.
        const qsizetype start = t.indexOf(QLatin1String("\\["), at);
        const qsizetype close = start < 0 ? -1 : t.indexOf(QLatin1Char(']'), start + 2);
        if (close < 0) {
            named += t.mid(at);
            break;
        }
        named += t.mid(at, start - at);
        const QString name = t.mid(start + 2, close - start - 2);
        int code = 0, row = 0;
        if (KVEqUtils::FindOpByText(name, code)) {
            // Operator forms that are entities already are not wrapped again.
            const QString op = EqOp(code).Text;
            named += op.startsWith(QLatin1Char('&')) ? op : QLatin1Char('&') + op + QLatin1Char(';');
        } else if (KVEqUtils::FindSymbolByCharName(name, row)) {
            named += QLatin1Char('&') + QLatin1String(EqSymbol(row).Name) + QLatin1Char(';');
        }
        else {
            // A name that neither table knows is copied as it stands.
            named += t.mid(start, close + 1 - start);
        }
        at = close + 1;
    }
    t = named;
    t.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));

    TQVKExpression expression(this, t);
    // Has to be set before GetMarkup, which builds the text.
    expression.MarkFunctionPowers = true;
    QString markup;
    expression.GetMarkup(markup);
    // Replaced in the finished markup and not in t, so that the expression still sees the plain
    // operators.
    markup.replace(QLatin1String("<="), QLatin1String("&le;"))
        .replace(QLatin1String(">="), QLatin1String("&ge;"))
        .replace(QLatin1String("<>"), QLatin1String("&ne;"));
    return markup;
}

QString TQVKProblem::GetThousandsSeparator()
{
    return m_SICommaFormatting ? QString(SICommaChar) : QStringLiteral(",");
}

bool TQVKProblem::CheckEquivalent(const QString &Response, const QString &Answer)
{
    return EvaluateEquivalent(this, Response, Answer);
}

bool TQVKProblem::CheckSymbolicEquation(const QString &Response, const QString &Solution, int Rule)
{
    return EvaluateSymbolicEquation(this, Response, Solution, Rule);
}

TQVKModelManager &TQVKProblem::Models()
{
    // Made on first use and dropped by CreateParts, so a new document does not see the models of
    // the old one. The callback looks at OnErrorMessage when an error occurs, so the host may set
    // it later.
    if (!ModelManager)
        ModelManager = std::make_unique<TQVKModelManager>(this, [this](const QString &Message) {
            if (OnErrorMessage)
                OnErrorMessage(Message, TMessageKind::Error);
        });
    return *ModelManager;
}

int TQVKProblem::GetModelArgCount(const QString &AName) { return Models().GetModelArgCount(AName); }

void TQVKProblem::EvaluateModel(const QString &AName, const TQVKValue &Args, TQVKValue &Result)
{
    Models().EvaluateModel(AName, Args, Result);
}

QString TQVKProblem::RequestMathText(const QString &Expr, bool Evaluate)
{
    if (!m_MathClient)
        m_MathClient = NewMathTextClient();
    // A missing client gives an error text as the result, not an exception, so the caller has to
    // recognise it.
    if (!m_MathClient)
        return NoMathClientError;
    // The client is kept between requests, but the server and the source can change, so it is
    // configured again for each one.
    m_MathClient->Configure(MathServer, AXControl, MathClientSource(), Evaluate);
    return m_MathClient->RequestText(Expr);
}

// ---------------------------------------------------------------------------
// Element protocol

void TQVKProblem::ElementRenamed(const QString &OldName, const QString &NewName)
{
    WindowManager->ElementRenamed(OldName, NewName);
    Controller->ElementRenamed(OldName, NewName);
    ObjectManager->ElementRenamed(OldName, NewName);
}

void TQVKProblem::ObjectRenamed(const QString &OldName, const QString &NewName)
{
    WindowManager->ObjectRenamed(OldName, NewName);
    ObjectManager->ObjectRenamed(OldName, NewName);
}

void TQVKProblem::ElementDeleted(const QString &AName)
{
    WindowManager->ElementDeleted(AName);
    Controller->ElementDeleted(AName);
    ObjectManager->ElementDeleted(AName);
}

void TQVKProblem::ClearUndo()
{
    WindowManager->ClearUndo();
    Controller->ClearUndo();
    ObjectManager->ClearUndo();
}

// ---------------------------------------------------------------------------
// Windows, steps and the script

int TQVKProblem::GetProgressPercent() const { return State == qvkComplete ? 100 : Controller->GetProgress(); }

TQVKStep *TQVKProblem::FindStep(const QString &AName) const { return dynamic_cast<TQVKStep *>(FindElement(AName)); }

void TQVKProblem::ReorderSteps() { WindowManager->ReorderSteps(); }

void TQVKProblem::GetScriptStepNames(QStringList &List) const { Controller->GetStepNames(List); }

bool TQVKProblem::ShowStep(const QString &StepName, const QString &Prefix, bool NewLine)
{
    // A host that sets this callback takes over showing steps completely: CurrentStep and the
    // layout are not touched here.
    if (StepDisplay)
        return StepDisplay(StepName, Prefix, NewLine);
    TQVKStep *step = FindStep(StepName);
    // A page was built for a layout without frames: no frame shows the
    // step's window, which is said as for a frame showing another window
    // (the page stayed empty and the problem said it was complete). A panel
    // that is no widget builds no page (values drawn only, as --log does):
    // there the flow goes on, as it does past frames of other windows.
    const bool framelessPage = LayoutManager->GetFrameCount() == 0 && Panel && Panel->isWidgetType()
                               && TQVKLayoutManager::PageHooks.CreateFramePanels;
    if (!LayoutManager->HasPanels() && !framelessPage) {
        // No page: the step becomes the current step and the flow goes on.
        if (step)
            CurrentStep = step;
        // False says that nothing was put on a page. When the name fits no step, CurrentStep keeps
        // its old value.
        return false;
    }
    return ShowStepOnPage(StepName, Prefix, NewLine);
}

void TQVKProblem::ImportFromExercise(TQVKProblem *Exercise)
{
    ObjectManager->ImportFromExercise(Exercise);
    WindowManager->ImportFromExercise(Exercise);
}

// ---------------------------------------------------------------------------
// The pictures' pixel total, kept beside the problem so that figures charge
// it without the problem knowing of them.

namespace {
std::unordered_map<const TQVKProblem *, qint64> &PictureTotals()
{
    // Built at the first call, so it is ready even for a problem created while other static
    // objects are still being set up.
    static std::unordered_map<const TQVKProblem *, qint64> totals;
    return totals;
}
} // namespace

bool ChargePicturePixels(const TQVKProblem *Problem, qint64 Pixels)
{
    if (!Problem)
        return true;
    qint64 &total = PictureTotals()[Problem];
    // The room left is worked out by subtraction, because adding a huge Pixels to the total could
    // overflow. With a limit of 100 and a total of 90, 10 is accepted and 11 is refused. The total
    // never exceeds the limit, so the difference is never negative.
    if (Pixels < 0 || Pixels > MaxProblemPicturePixels - total)
        return false;
    total += Pixels;
    return true;
}

void RefundPicturePixels(const TQVKProblem *Problem, qint64 Pixels)
{
    if (!Problem)
        return;
    // Looks the entry up without creating one. The result is held at zero, since a picture charged
    // before a reset may be given back after it, and a negative total would let later pictures
    // pass the limit.
    const auto it = PictureTotals().find(Problem);
    if (it != PictureTotals().end())
        it->second = std::max<qint64>(0, it->second - Pixels);
}

void ResetPicturePixels(const TQVKProblem *Problem) { PictureTotals().erase(Problem); }

qint64 PicturePixels(const TQVKProblem *Problem)
{
    // Uses find and not the index operator, so merely asking adds no entry for a problem without
    // pictures.
    const auto it = PictureTotals().find(Problem);
    return it == PictureTotals().end() ? 0 : it->second;
}
