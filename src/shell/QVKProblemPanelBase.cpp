/*
 * Turns a file into the panel's current problem and swaps in the other documents of the same
 * package on request. LoadFile tries LoadPackage first and falls back to reading the file as a
 * plain document, and every successful route ends in AfterLoad, which applies saved answers and
 * displays. The manifest's entry names and FileName stay behind as shared state, from which
 * OpenExercise, OpenGuidedSolution and OpenSampleProblem extract again. RequestRunning guards most
 * actions that replace the problem, so that nothing is swapped under a running load or wait.
 * Settings live in the panel and are copied into each problem that CreateProblem makes.
 */
#include "shell/QVKProblemPanelBase.h"

#include "platform/net/URL_Loader.h"
#include "platform/xml/XmlDom.h"
#include "platform/zip/ZipArchive.h"
#include "platform/xml/XmlPrettyWriter.h"
#include "utils/Exceptions.h"
#include "utils/HostHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTemporaryFile>

#include <utility>

namespace {

bool SameName(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

// Restores a value when the scope ends, whatever ends it.
template <class T>
class TRestore
{
public:
    // Holds a reference, so the guarded variable must outlive the guard. The value is saved at
    // construction, before the caller changes it.
    explicit TRestore(T &AValue) : m_Ref(AValue), m_Saved(AValue) {}
    ~TRestore() { m_Ref = m_Saved; }
    // A copied guard would write the saved value back twice, the second time perhaps over a newer
    // one.
    TRestore(const TRestore &) = delete;
    TRestore &operator=(const TRestore &) = delete;

private:
    T &m_Ref;
    T m_Saved;
};

// An entry of the package file in a temporary file of its own. Archive
// failures reach the shell's callers as the player's own exception, which
// the host methods report.
std::unique_ptr<QTemporaryFile> ExtractToTemp(TZipArchive &Zip, const QString &EntryName)
{
    // LoadFile and the host handle Exception, so an EZipError must not get past this point.
    try {
        return Zip.ExtractToTemporaryFile(EntryName, TQVKProblemPanelBase::TempPrefix);
    } catch (const EZipError &e) {
        throw Exception(e.Message);
    }
}

std::unique_ptr<QTemporaryFile> ExtractFromPackage(const QString &PackageFile, const QString &EntryName)
{
    // The archive lives only for this call. The returned file holds the extracted bytes and does
    // not depend on it.
    TZipArchive zip;
    try {
        zip.Open(PackageFile);
    } catch (const EZipError &e) {
        throw Exception(e.Message);
    }
    return ExtractToTemp(zip, EntryName);
}

// The files beside an entry of a package: the package's other entries,
// names taken from the entry's own folder in it. The archive stays open with
// the problem, so that a package file deleted once read (a test item's)
// still yields the pictures of steps shown later.
std::shared_ptr<const TQVKDocumentFiles> PackageFiles(std::shared_ptr<TZipArchive> Zip, const QString &EntryName)
{
    // Splits off the folder with its slash: "docs/ex1.xml" gives base "docs/", while "ex1.xml" has
    // no slash (-1) and gives an empty base.
    const qsizetype slash = EntryName.lastIndexOf(QLatin1Char('/'));
    const QString base = slash < 0 ? QString() : EntryName.left(slash + 1);
    // The lambda's copy of the shared pointer is what keeps the archive alive, for as long as
    // anyone holds the returned files object.
    return std::make_shared<const TQVKDocumentFiles>(
        base, [Zip](const QString &Path, QIODevice &Out, QString &Why) {
            try {
                Zip->ExtractTo(Path, Out);
                return true;
            } catch (const EZipError &e) {
                // A missing or damaged picture is reported through Why and false, not raised, so
                // it does not become a load failure.
                Why = e.Message;
                return false;
            }
        });
}

std::shared_ptr<const TQVKDocumentFiles> PackageFiles(const QString &PackageFile, const QString &EntryName)
{
    auto zip = std::make_shared<TZipArchive>();
    try {
        zip->Open(PackageFile);
    } catch (const EZipError &) {
        // Null here means "no pictures": the document itself has been extracted separately, so an
        // archive that cannot be opened again does not raise.
        return nullptr;
    }
    return PackageFiles(std::move(zip), EntryName);
}

// The files beside a plain document: its folder's, unless it was downloaded
// into the temporary folder, whose other files are no concern of its.
std::shared_ptr<const TQVKDocumentFiles> FolderFiles(const QString &DocumentFile)
{
    // Both sides are canonical, so a temporary folder reached through a symbolic link still
    // compares equal. A folder that does not exist gives an empty path and therefore no files.
    const QString folder = QFileInfo(DocumentFile).absoluteDir().canonicalPath();
    if (folder.isEmpty() || folder == QDir(QDir::tempPath()).canonicalPath())
        return nullptr;
    return TQVKDocumentFiles::InFolder(folder);
}

} // namespace

// ---------------------------------------------------------------------------
// Media groups

QString TQVKMediaGroups::Key(const QString &ContentType)
{
    QString key = ContentType;
    // Only the space character is removed, and letter case is kept: "Video / MP4" is filed as
    // "Video/MP4". Case is ignored later, in Find.
    key.remove(QLatin1Char(' '));
    return key;
}

// A linear search. The returned pointer stays valid while further groups are added, because the
// vector holds pointers to the groups, but not past Clear.
TQVKMediaGroup *TQVKMediaGroups::Find(const QString &ContentType) const
{
    const QString key = Key(ContentType);
    for (const auto &group : m_Groups)
        if (group->ContentType.compare(key, Qt::CaseInsensitive) == 0)
            return group.get();
    return nullptr;
}

TQVKMediaGroup &TQVKMediaGroups::FindOrAdd(const QString &ContentType)
{
    if (TQVKMediaGroup *group = Find(ContentType))
        return *group;
    auto group = std::make_unique<TQVKMediaGroup>();
    // Filed under the same key that Find computes, or the next lookup would miss the group and add
    // a duplicate.
    group->ContentType = Key(ContentType);
    m_Groups.push_back(std::move(group));
    return *m_Groups.back();
}

TQVKProblemInfo::~TQVKProblemInfo()
{
    if (!FileName.isEmpty())
        QFile::remove(FileName);
}

void TQVKProblemInfo::CopyMediaGroups(const TQVKMediaGroups &Source, TQVKMediaGroups &Target)
{
    // Copying onto itself would clear the source before the loop could read it.
    if (&Source == &Target)
        return;
    Target.Clear();
    for (int i = 0; i < Source.Count(); ++i) {
        const TQVKMediaGroup &from = Source.Group(i);
        TQVKMediaGroup &to = Target.FindOrAdd(from.ContentType);
        to.Entries = from.Entries;
    }
}

// ---------------------------------------------------------------------------
// The panel

const QString TQVKProblemPanelBase::LoadErrorText = QStringLiteral(
    "An error occurred while loading this exercise.  Please click below to try loading it again. You can also work "
    "on other exercises and return to this one later.\r\n\r\nIf the exercise does not load after several attempts, "
    "please note the date and time you are attempting the exercise and report this to your instructor along with "
    "the assignment name and exercise number.");
const QString TQVKProblemPanelBase::TryAgainCaption = QStringLiteral("Try Again");
const QString TQVKProblemPanelBase::ReviewDataErrorText =
    QStringLiteral("Error encountered while attempting to read review data.\r\n");
const QString TQVKProblemPanelBase::TempPrefix = QStringLiteral("qvk");

// Virtual calls made in a constructor run this class's versions, so a derived CreateProblem,
// SetProblem or UpdateAll is not reached from here.
TQVKProblemPanelBase::TQVKProblemPanelBase(QObject *Owner) : QObject(Owner)
{
    m_Creating = true;
    // A first, empty problem, so that settings have somewhere to go before
    // the first load. (A derived form that wires problems further rewires
    // this one once it is constructed.)
    SetProblem(CreateProblem());
    m_Creating = false;
    UpdateAll();
}

// Defined here because the header only forward-declares TXMLFormat, and the unique pointer needs
// the complete type to delete it.
TQVKProblemPanelBase::~TQVKProblemPanelBase() = default;

// The first matching line wins. Only the first "=" separates, so "a=b=c" yields "b=c" for "a";
// lines without one are skipped. An empty result can mean either an absent name or an empty value.
QString TQVKProblemPanelBase::ResultsParam(const QString &Name) const
{
    for (const QString &line : ResultsParams) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(Name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void TQVKProblemPanelBase::CopySettingsInto(TQVKProblem &AProblem)
{
    AProblem.RandomInitialValues = RandomInitialValues;
    AProblem.AggressiveRecording = AggressiveRecording;
    AProblem.PlayerVersion = VersionText;
    AProblem.SetSICommaFormatting(SICommaFormatting);
    AProblem.SetSICommaDecimal(SICommaDecimal);
    // An unset host control or math server is not copied, so the new problem keeps whatever it
    // starts with.
    if (HostControl)
        AProblem.AXControl = HostControl;
    if (!MathServer.isEmpty())
        AProblem.MathServer = MathServer;
    AProblem.ObjectManager->PreviewTestItem = PreviewTestItem;
}

// The callbacks capture this panel and ReviewFormatter points into it, so a problem made here must
// not be used after the panel is gone, even once SetProblem has handed it to someone else.
std::unique_ptr<TQVKProblem> TQVKProblemPanelBase::CreateProblem()
{
    auto problem = std::make_unique<TQVKProblem>();
    problem->OnGraphHelp = [this](TQVKProblem *) { DoGraphHelp(); };
    CopySettingsInto(*problem);
    problem->AssignStyleSheet(GetStyleSheet());
    problem->OnChange = [this](TQVKProblem *) { ProblemChanged(); };
    problem->OnLinkClicked = [this](TQVKProblem *, const QString &Name, const QString &Text) {
        DoLinkClicked(Name, Text);
    };
    problem->OnDetourRequest = [this](TQVKProblem *, const QString &StepName) { RequestDetour(StepName); };
    problem->ReviewFormatter = GetReviewFormat();
    // Captures nothing: the presenter is looked up when a message arrives, so one installed later
    // is used, and without one the message is dropped.
    problem->OnErrorMessage = [](const QString &Message, TMessageKind Kind) {
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessageBox(Message, Kind);
    };
    return problem;
}

std::unique_ptr<TQVKProblem> TQVKProblemPanelBase::SetProblem(std::unique_ptr<TQVKProblem> AProblem)
{
    // After the swap the parameter holds the replaced problem. A caller that ignores the result
    // frees that problem at the end of its statement, as LoadFile does when it passes null.
    std::swap(m_Problem, AProblem);
    return AProblem;
}

TXMLFormat *TQVKProblemPanelBase::GetReviewFormat()
{
    if (!m_ReviewFormat)
        m_ReviewFormat = std::make_unique<TXMLFormat>(TXMLFormat::ReviewFormat());
    return m_ReviewFormat.get();
}

// ---------------------------------------------------------------------------
// Loading

void TQVKProblemPanelBase::LoadFile(const QString &AFileName, bool ATestMode, bool AHomeworkMode)
{
    // Taken before anything can raise, so the folder serves this one load and cannot leak into the
    // next, even if this one fails.
    const QString documentFolder = std::exchange(DocumentFolder, QString());
    if (!Printing) {
        TestMode = ATestMode;
        HomeworkMode = AHomeworkMode;
        FileName = AFileName;
        GuidedSolutionShown = false;
    }
    ClearPage();
    if (!m_Problem)
        SetProblem(CreateProblem());
    m_Problem->TestMode = ATestMode;
    m_Problem->HomeworkMode = AHomeworkMode;
    // Reload chooses its route by ExerciseEntry, so a name left from an earlier package would send
    // a plain document to OpenExercise.
    ExerciseEntry.clear();
    GuidedSolutionEntry.clear();
    SampleProblemEntry.clear();
    MediaGroups.Clear();
    m_Problem->BookRef.clear();
    // The correlation goes with the package too: a plain document loaded
    // after one must not show the package's.
    Correlation.clear();
    m_LoadErrorMessage.clear();
    try {
        // False covers both "not an archive" and "an archive that did not load". In either case
        // the same file is read again as a document, into the same problem object.
        if (!LoadPackage(AFileName)) {
            m_Problem->LoadFromFile(AFileName);
            m_Problem->DocumentFiles =
                documentFolder.isEmpty() ? FolderFiles(AFileName) : TQVKDocumentFiles::InFolder(documentFolder);
        }
        // Inside the try, so an Exception from fetching the saved answers or from displaying also
        // leads to the load-error page.
        AfterLoad();
    } catch (const Exception &e) {
        // Nothing half-read stays current: the page shows the error instead.
        m_LoadErrorMessage = m_PackageError.isEmpty()
                                 ? e.Message
                                 : QStringLiteral("Package: %1 Document: %2").arg(m_PackageError, e.Message);
        // The replaced problem comes back as an unused result and is freed right here. Problem()
        // is null from now on, which is how LoadProblemOrPackage recognizes the failure.
        SetProblem(nullptr);
        ShowLoadError();
    }
}

bool TQVKProblemPanelBase::LoadPackage(const QString &AFileName)
{
    m_PackageError.clear();
    // A plain document, the usual case, is told apart without raising the
    // archive's error (an exception costs the unwinder's tables at each load).
    if (TZipArchive::SurelyNoArchive(AFileName))
        return false;
    // Shared rather than local, because the problem's DocumentFiles goes on reading pictures from
    // it after this method returns.
    auto zip = std::make_shared<TZipArchive>();
    try {
        zip->Open(AFileName);
    } catch (const EZipError &) {
        // m_PackageError stays empty on this path, so if the document fails too, LoadFile reports
        // that error alone.
        return false; // not an archive: a plain document
    }
    try {
        if (zip->Count() == 0) {
            m_PackageError = QStringLiteral("The archive has no entries.");
            return false;
        }
        if (!ReadManifest(*zip)) {
            m_PackageError = QStringLiteral("The archive has no package manifest that reads.");
            return false;
        }
        LoadPackageEntry(*zip, ExerciseEntry);
        // Attached only once the entry has loaded, with names resolved from the folder of the
        // exercise entry.
        m_Problem->DocumentFiles = PackageFiles(zip, ExerciseEntry);
        return true;
    } catch (const Exception &e) {
        // Each handler records its reason and falls through to the final return, which sends
        // LoadFile on to the plain-document attempt.
        m_PackageError = e.Message;
    } catch (const EZipError &e) {
        m_PackageError = e.Message;
    } catch (const EXmlParseError &e) {
        m_PackageError = e.Message;
    }
    return false;
}

bool TQVKProblemPanelBase::ReadManifest(TZipArchive &Zip)
{
    // Cleared here as well as in LoadFile, since this method can be called by itself; results of
    // an earlier manifest must not mix with this one, least of all the media, which accumulate.
    Correlation.clear();
    ExerciseEntry.clear();
    GuidedSolutionEntry.clear();
    SampleProblemEntry.clear();
    MediaGroups.Clear();
    if (m_Problem)
        m_Problem->BookRef.clear();
    try {
        const QByteArray bytes = Zip.Extract(QStringLiteral("_manifest.xml"));
        // No DTD lookup: a manifest never needs one.
        TXmlParser parser;
        const std::unique_ptr<TXmlDocument> doc = parser.Parse(bytes);
        const TXmlNode root = doc->DocumentElement();
        if (!root || !SameName(root.Name(), "corvpackage") || !SameName(root.Attribute(QStringLiteral("type")), "kvx"))
            return false;
        for (TXmlNode node = root.FirstChild(); node; node = node.NextSibling()) {
            // Text and comments between the elements are nodes too and carry no attributes to
            // read.
            if (!node.IsElement())
                continue;
            const QString tag = node.Name();
            if (SameName(tag, "file")) {
                const QString type = node.Attribute(QStringLiteral("type"));
                const QString name = node.Attribute(QStringLiteral("name"));
                // The first file of each type wins.
                if (SameName(type, "qvkex")) {
                    if (ExerciseEntry.isEmpty())
                        ExerciseEntry = name;
                } else if (SameName(type, "qvkgs")) {
                    if (GuidedSolutionEntry.isEmpty())
                        GuidedSolutionEntry = name;
                } else if (SameName(type, "qvksp")) {
                    if (SampleProblemEntry.isEmpty())
                        SampleProblemEntry = name;
                }
            } else if (SameName(tag, "media")) {
                AddMedia(node.Attribute(QStringLiteral("content_type")), node.Attribute(QStringLiteral("server_name")),
                         node.Attribute(QStringLiteral("title")), node.Attribute(QStringLiteral("url")));
            } else if (SameName(tag, "bookref")) {
                // Unlike the file entries, a later bookref replaces an earlier one.
                Correlation = node.Attribute(QStringLiteral("correlation"));
                QString ref = node.Attribute(QStringLiteral("bookId")) + QLatin1Char('.') +
                              node.Attribute(QStringLiteral("chapterId")) + QLatin1Char('.') +
                              node.Attribute(QStringLiteral("sectionId"));
                const QString objective = node.Attribute(QStringLiteral("objectiveId"));
                if (!objective.isEmpty())
                    ref += QLatin1Char('.') + objective;
                ref += QLatin1Char('.') + node.Attribute(QStringLiteral("exerciseId"));
                if (m_Problem)
                    m_Problem->BookRef = ref;
            }
        }
        // True says only that the manifest was read and its root fits. It does not promise that an
        // exercise was listed.
        return true;
    } catch (const Exception &) {
    } catch (const EZipError &) {
    } catch (const EXmlParseError &) {
    }
    // The three errors caught above end here without their message; LoadPackage records a general
    // text instead.
    return false;
}

void TQVKProblemPanelBase::LoadPackageEntry(TZipArchive &Zip, const QString &EntryName)
{
    // The temporary file goes with `file`, also when the load raises.
    const std::unique_ptr<QTemporaryFile> file = ExtractToTemp(Zip, EntryName);
    m_Problem->LoadFromFile(file->fileName());
    m_Problem->SourceId = EntryName;
}

// Has no try of its own: an exception from reading the stream reaches the caller and no load-error
// page is shown. FileName, the entry names and the media list are left as they were.
void TQVKProblemPanelBase::LoadStream(const QByteArray &Stream, bool ATestMode, int InitialValueIndex,
                                      int UsingInitialValues, bool AHomeworkMode,
                                      std::shared_ptr<const TQVKDocumentFiles> Files)
{
    ClearPage();
    if (!m_Problem)
        SetProblem(CreateProblem());
    m_Problem->AssignStyleSheet(GetStyleSheet());
    TestMode = ATestMode;
    HomeworkMode = AHomeworkMode;
    m_Problem->TestMode = ATestMode;
    m_Problem->HomeworkMode = AHomeworkMode;
    GuidedSolutionShown = false;
    m_Problem->LoadFromStream(Stream);
    m_Problem->DocumentFiles = std::move(Files);
    // The range is checked before the cast, so a number outside the enumeration is ignored and the
    // document's own choice stands.
    if (UsingInitialValues != -1 && UsingInitialValues >= qvkRandomValues && UsingInitialValues <= qvkCustomInitialValues)
        m_Problem->SetUsingInitialValues(TQVKUsingInitialValues(UsingInitialValues));
    if (InitialValueIndex != -1)
        m_Problem->InitialValueIndex = InitialValueIndex;
    // Comes last, because it displays the problem and the initial-value choices must be in place
    // by then.
    AfterLoad();
}

void TQVKProblemPanelBase::AfterLoad()
{
    // Told once the outermost load is over, also when it failed.
    struct TOver
    {
        TQVKProblemPanelBase &Panel;
        ~TOver()
        {
            // The guard in the inner block has already put m_Loading back when this runs. In a
            // load nested in another the restored value is still true, so nothing fires; the
            // outermost restores false and fires once, after UpdateAll. The handler runs inside a
            // destructor and must not let an exception out.
            if (!Panel.m_Loading && Panel.OnLoadOver)
                Panel.OnLoadOver();
        }
    } over{*this};
    {
        // Change notifications of the problem are ignored while it loads.
        TRestore<bool> loading(m_Loading);
        // This also makes RequestRunning true, so reload and the guided solution are refused while
        // events are handled during the load.
        m_Loading = true;

        // Saved answers belong to the original exercise of a test or homework, so they are not
        // requested for a similar restart or for a guided solution.
        if (OnGetReviewData && (TestMode || HomeworkMode) && !SimilarRestart && !GuidedSolutionShown) {
            QString reviewFile;
            OnGetReviewData(ItemIndex, reviewFile);
            if (!reviewFile.isEmpty()) {
                try {
                    m_Problem->LoadReviewDataFromFile(reviewFile);
                    // Reached only when the read succeeded; a failed read jumps past it, so the
                    // answers are not lost.
                    QFile::remove(reviewFile);
                } catch (const Exception &e) {
                    // The problem is shown without them; the file stays.
                    // Nothing of the item is posted until the student works
                    // on it (the session's record says so).
                    m_Problem->ReviewDataUnread = true;
                    m_Problem->LogMessage(QStringLiteral("The saved answers could not be read: ") + e.Message, false);
                    if (IMessagePresenter *presenter = MessagePresenter())
                        presenter->ShowMessageBox(ReviewDataErrorText + e.Message, TMessageKind::Error);
                }
            }
        }
        m_Problem->Correlation = Correlation;
        m_Problem->Display(DisplayPanel());
        // A print run still goes through Display above and skips only the tool palette and the
        // after-display handling.
        if (!Printing) {
            SetupToolPalette();
            AfterDisplay();
        }
    }
    // Repeated although AfterDisplay has just done it: that call ran with m_Loading set, this one
    // sees it restored. It is also the only refresh of a print run.
    UpdateAll();
}

// Also runs from ShowLoadError, when LoadFile has already freed the problem, so DisplayHook and
// OnAfterDisplay must be ready for a null Problem().
void TQVKProblemPanelBase::AfterDisplay()
{
    CloseSampleWindow();
    DisplayHook();
    if (OnAfterDisplay)
        OnAfterDisplay();
    UpdateAll();
}

bool TQVKProblemPanelBase::RequestRunning() const { return m_RequestRunning || m_Loading || RunningWaits() > 0; }

// For a package only the exercise entry is extracted again and the manifest is not reread, so
// entry names and media stay. A failure on that route raises to the caller, while LoadFile shows
// the error page.
void TQVKProblemPanelBase::Reload()
{
    if (RequestRunning())
        return;
    if (!ExerciseEntry.isEmpty())
        OpenExercise();
    else
        LoadFile(FileName, TestMode, HomeworkMode);
}

// ---------------------------------------------------------------------------
// The package's other documents

void TQVKProblemPanelBase::OpenExercise()
{
    if (ExerciseEntry.isEmpty() || RequestRunning())
        return;
    // Saved answers were applied to the exercise when it was first shown.
    TRestore<std::function<void(int, QString &)>> handler(OnGetReviewData);
    // Must be tested before GuidedSolutionShown is reset below. With the flag off, AfterLoad would
    // ask for the saved answers again; clearing the handler for this one call prevents that, and
    // the guard puts it back on every way out.
    if (HomeworkMode && GuidedSolutionShown)
        OnGetReviewData = nullptr;
    GuidedSolutionShown = false;
    if (HomeworkMode)
        SetItemGuidedSolutionShown(false);
    if (!m_Problem)
        SetProblem(CreateProblem());
    m_Problem->AssignStyleSheet(GetStyleSheet());
    m_Problem->SourceId = ExerciseEntry;
    // The object may have held the guided solution: it is an exercise again
    // unless the document says otherwise.
    m_Problem->ProblemType = qvkExercise;

    // Extracted before ClearPage, so a package file that is gone raises while the page still
    // stands. The temporary file must live until LoadFromFile has read it by name.
    const std::unique_ptr<QTemporaryFile> file = ExtractFromPackage(FileName, ExerciseEntry);
    ClearPage();
    m_Problem->LoadFromFile(file->fileName());
    m_Problem->DocumentFiles = PackageFiles(FileName, ExerciseEntry);
    AfterLoad();
}

void TQVKProblemPanelBase::OpenGuidedSolution(bool InWindow)
{
    // Its window is modal and plays a problem of its own: opened inside a
    // wait it would hold that wait open for as long as it stays up, with
    // every Check and Continue in it doing nothing meanwhile.
    if (GuidedSolutionEntry.isEmpty() || GuidedSolutionShown || RequestRunning())
        return;
    const std::unique_ptr<QTemporaryFile> file = ExtractFromPackage(FileName, GuidedSolutionEntry);
    // In a window the current problem stays where it is; otherwise the solution takes its place.
    if (InWindow)
        ShowHelpWindow(file->fileName());
    else
        LoadGuidedSolution(file->fileName(), PackageFiles(FileName, GuidedSolutionEntry));
}

void TQVKProblemPanelBase::OpenSampleProblem(const QString &Title)
{
    if (SampleProblemEntry.isEmpty())
        return;
    const std::unique_ptr<QTemporaryFile> file = ExtractFromPackage(FileName, SampleProblemEntry);
    LoadSampleProblem(file->fileName(), Title, PackageFiles(FileName, SampleProblemEntry));
}

std::shared_ptr<const TQVKDocumentFiles> TQVKProblemPanelBase::PackageEntryFiles(const QString &PackageFile,
                                                                                const QString &EntryName)
{
    return PackageFiles(PackageFile, EntryName);
}

void TQVKProblemPanelBase::LoadGuidedSolution(const QString &AFileName, std::shared_ptr<const TQVKDocumentFiles> Files)
{
    if (RequestRunning())
        return;
    TQVKProblem *exercise = m_Problem.get();
    // Done before the import below, so that the guided solution takes over the regenerated values
    // and not those of the handed-in copy.
    if (HomeworkMode && exercise && ProblemIsHandedInCopy())
        exercise->RegenerateValues();

    // Built completely aside: until SetProblem is called, an exception frees only this object and
    // the exercise stays current.
    std::unique_ptr<TQVKProblem> solution = CreateProblem();
    solution->AssignStyleSheet(GetStyleSheet());
    solution->HomeworkMode = HomeworkMode;
    solution->SourceId = GuidedSolutionEntry;
    if (exercise)
        solution->BookRef = exercise->BookRef;
    solution->LoadFromFile(AFileName);
    solution->DocumentFiles = std::move(Files);
    // Set after loading, so that it holds whatever type the document gave.
    solution->ProblemType = qvkGuidedSolution;
    // After a failed load there is no exercise to take values from.
    if (exercise)
        solution->ImportFromExercise(exercise);

    // Follows the import because an override may change the exercise, and the solution needs the
    // values from before. The exercise pointer is not used after this call.
    if (HomeworkMode && exercise)
        SimilarExercise();

    // The old problem is held until ClearPage has run, since controls on the page may still refer
    // to it.
    std::unique_ptr<TQVKProblem> old = SetProblem(std::move(solution));
    ClearPage();
    // Must be set before AfterLoad, which would otherwise request the exercise's saved answers and
    // apply them to the solution.
    GuidedSolutionShown = true;
    if (HomeworkMode)
        SetItemGuidedSolutionShown(true);
    old.reset();
    AfterLoad();
}

void TQVKProblemPanelBase::LoadSampleProblem(const QString &AFileName, const QString &Title,
                                             std::shared_ptr<const TQVKDocumentFiles> Files)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    // The whole document is read and the file closed before the window opens, so the window
    // depends only on the bytes.
    const QByteArray bytes = file.readAll();
    file.close();
    // Available to ShowSampleProblem only while it runs; an override that needs the pictures for
    // longer has to take its own shared pointer.
    m_SampleFiles = std::move(Files);
    ShowSampleProblem(bytes, Title);
    m_SampleFiles.reset();
}

void TQVKProblemPanelBase::ShowSampleProblem(const QByteArray &Stream, const QString &Title)
{
    (void)Stream;
    (void)Title;
}

void TQVKProblemPanelBase::ShowHelpWindow(const QString &AFileName) { (void)AFileName; }

// ---------------------------------------------------------------------------
// Media

void TQVKProblemPanelBase::AddMedia(const QString &ContentType, const QString &ServerName, const QString &Title,
                                    const QString &Url)
{
    (void)Title; // read from the manifest, never shown
    // Both values go into one arg call, which substitutes in a single pass. Chained calls would
    // search the inserted server name for place markers again. "srv" and "clip1" are stored as
    // "srv@clip1".
    MediaGroups.FindOrAdd(ContentType).Entries.append(QStringLiteral("%1@%2").arg(ServerName, Url));
}

int TQVKProblemPanelBase::GetMediaCount(const QString &ContentType) const
{
    const TQVKMediaGroup *group = MediaGroups.Find(ContentType);
    return group ? int(group->Entries.size()) : 0;
}

void TQVKProblemPanelBase::GetMedia(const QString &ContentType, int Index, QString &Text) const
{
    // Cleared first, so the caller's text is empty both for an unknown content type and when the
    // index raises. With two entries, 0 and 1 are valid and 2 raises.
    Text.clear();
    const TQVKMediaGroup *group = MediaGroups.Find(ContentType);
    if (!group)
        return;
    if (Index < 0 || Index >= group->Entries.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    Text = group->Entries[Index];
}

// ---------------------------------------------------------------------------
// Settings

void TQVKProblemPanelBase::SetPreviewTestItem(bool Value)
{
    // Like the setters below, stores the value for problems made later and passes it to the
    // current one, which is null after a failed load.
    PreviewTestItem = Value;
    // Objects ask their problem, not the panel.
    if (m_Problem)
        m_Problem->ObjectManager->PreviewTestItem = Value;
}

void TQVKProblemPanelBase::SetMathServer(const QString &Value)
{
    MathServer = Value;
    // An empty server is remembered but not passed on, the same rule as in CopySettingsInto; the
    // current problem keeps the one it has.
    if (m_Problem && !Value.isEmpty())
        m_Problem->MathServer = Value;
}

void TQVKProblemPanelBase::SetHostControl(QObject *Value)
{
    HostControl = Value;
    // A null control likewise leaves the current problem's control unchanged.
    if (m_Problem && Value)
        m_Problem->AXControl = Value;
}

void TQVKProblemPanelBase::SetRandomInitialValues(bool Value)
{
    RandomInitialValues = Value;
    if (m_Problem)
        m_Problem->RandomInitialValues = Value;
}

void TQVKProblemPanelBase::SetAggressiveRecording(bool Value)
{
    AggressiveRecording = Value;
    if (m_Problem)
        m_Problem->AggressiveRecording = Value;
}

void TQVKProblemPanelBase::SetVersionText(const QString &Value)
{
    VersionText = Value;
    if (m_Problem)
        m_Problem->PlayerVersion = Value;
}

void TQVKProblemPanelBase::SetSICommaFormatting(bool Value)
{
    SICommaFormatting = Value;
    if (m_Problem)
        m_Problem->SetSICommaFormatting(Value);
}

void TQVKProblemPanelBase::SetSICommaDecimal(bool Value)
{
    SICommaDecimal = Value;
    if (m_Problem)
        m_Problem->SetSICommaDecimal(Value);
}

// ---------------------------------------------------------------------------
// The page

void TQVKProblemPanelBase::ClearPage() { m_LoadErrorShown = false; }

void TQVKProblemPanelBase::ShowLoadError()
{
    // Set before AfterDisplay, so that its handlers can tell the error page from a displayed
    // problem through LoadErrorShown.
    m_LoadErrorShown = true;
    if (!Printing)
        AfterDisplay();
}

void TQVKProblemPanelBase::TryAgainClicked()
{
    QMetaObject::invokeMethod(this, [this] { DoTryAgain(); }, Qt::QueuedConnection);
}

void TQVKProblemPanelBase::DoTryAgain()
{
    // Tested when the posted call arrives, not at the click, because a load or wait may have begun
    // in between.
    if (OnReload && !RequestRunning())
        OnReload();
}

void TQVKProblemPanelBase::DoGraphHelp()
{
    // Problems call this method rather than hold the handler, so one that the host sets or
    // replaces later also serves problems already made.
    if (OnGraphHelp)
        OnGraphHelp();
}

void TQVKProblemPanelBase::DoLinkClicked(const QString &LinkName, const QString &LinkText)
{
    if (OnLinkClicked)
        OnLinkClicked(LinkName, LinkText);
}

// ---------------------------------------------------------------------------

TQVKLoadResult LoadProblemOrPackage(const QString &FileName, bool TestMode, bool HomeworkMode, QObject *Page)
{
    TQVKLoadResult result;
    result.Panel = std::make_unique<TQVKProblemPanelBase>();
    // Set before loading, because AfterLoad asks DisplayPanel for the page during LoadFile.
    result.Panel->Page = Page;
    result.Panel->LoadFile(FileName, TestMode, HomeworkMode);
    // A plain pointer into the panel, valid only while the panel lives and keeps this problem
    // current. Moving the result does not disturb it, since the panel itself stays at its address.
    result.Problem = result.Panel->Problem();
    if (!result.Problem)
        result.Error = result.Panel->LoadErrorMessage();
    return result;
}
