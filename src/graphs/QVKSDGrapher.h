#pragma once
// The graph-drawing answer ("sdgrapher"): the student draws lines, curves,
// points and regions on an xygraph of the problem, and the drawing is graded
// against the author's required objects (kind, label, line style) and rules
// (conditions over "@name.Property(args)" references).
//
// The answer owns no graph: while its step is open it takes over the
// xygraph's inline control (drawing palette, Enter, enlarge hook) and puts an
// enlarge button of its own in the text; the larger Graph Window is
// QVKSDGrapherWindow.h.
//
// Ownership: the answer owns its drawn, answer and available edit objects,
// its required objects and its rules; RuleObjects and FailedRule only point.
// The xygraph is never cached: it is looked up by name each time, so an
// answer outliving its graph (a problem torn down in any order) is safe.
//
// The answer keeps the student's drawing itself (DrawnObjects): the inline
// control hands it over through TakeDrawing at each change its drawing
// manager reports, the Graph Window at OK, and a saved record at load. The
// check, the saved record and the printed page read that copy only, so
// they work the same with or without a control on screen.
//
// Units: QVKSDGrapher.cpp (reading, writing, grading, the problem's
// services) sees the problem's headers; QVKSDGrapherControls.cpp (the graph
// control, the button, locking on screen) sees the graph kit's. The two
// cannot share a unit.

#include "answers/QVKInputObject.h"
#include "graphs/QVKXYGraph.h"
#include "graphs/QVKXYGraphEditKinds.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGraphManager;
class TQVKExprObject;
class TQVKSDGrapher;
class TQVKXYGraphControl;

// The words of the required kinds, by ObjectType.
extern const char *const SDObjectTypeNames[13];
enum : std::uint8_t {
    sdLine, sdCircle, sdParabola, sdPoint, sdTriangle, sdRectangle, sdPolygon,
    sdCurve3, sdCurve4, sdLineOrCurve, sdArrow1, sdArrow2, sdRegion
};
// The drawing-kit kind bits a required kind stands for (labels, points).
std::uint16_t SDObjectKindBits(std::uint8_t ObjectType);
// Whether a drawn object is of a kind that satisfies the required kind.
bool SDKindSatisfies(std::uint8_t ObjectType, TQVKXYGraphEditObject *Object);

// One required object.
struct TQVKSDObject
{
    QString Name;
    std::uint8_t ObjectType = sdLine;
    bool RequireLabel = false;
    QString Label;
    bool Dashed = false;
    bool ShowPoints = false;
};

// One grading rule: a message whose condition is the rule and whose steps
// are the feedback when it fails.
class TQVKSDRule
{
public:
    explicit TQVKSDRule(TQVKSDGrapher *AGrapher);
    TQVKSDGrapher *Grapher;
    std::unique_ptr<TQVKMessage> Message;
    TQVKExpression &GetExpression() { return Message->Condition; }
};

// A resolver of "@" references for a graph's own labels and shapes: no
// holder, the graph's problem, the graph itself, its plots' polylines built.
std::unique_ptr<TQVKSDGrapher> MakeGraphResolver(TQVKXYGraph *Graph);
// Evaluates Expr with the resolver's two handlers, taking them off again.
void EvaluateWithResolver(TQVKExpression &Expr, TQVKSDGrapher *Resolver, TQVKValue &Value);

// A saved drawing keeps at most this many objects: a student draws a few,
// and each check and each save walks them all.
constexpr int SDMaxDrawnObjects = 1000;

// What a search over the pairings of drawn with required objects decided:
// the status (0 or 5), the pairing whose names the drawn objects keep and
// the rule whose message is the feedback.
struct TSDPairingResult
{
    TQVKAnswerStatus Status = qvkAnswerIncorrect;
    std::vector<int> Best;
    TQVKSDRule *Failed = nullptr;
};

class TQVKSDGrapher : public TQVKInputObject, public IQVKEditObjectOwner
{
public:
    explicit TQVKSDGrapher(TQVKObjectHolder *AOwner);
    ~TQVKSDGrapher() override;

    TQVKAnswerKind AnswerKind() const override { return TQVKAnswerKind::GraphAnswer; }

    QString Graph;
    TQVKEditObjectList DrawnObjects;
    std::vector<std::unique_ptr<TQVKSDObject>> RequiredObjects;
    std::vector<std::unique_ptr<TQVKSDRule>> Rules;
    TQVKSDRule *FailedRule = nullptr;
    bool ClearGraph = false;
    TQVKEditObjectList AnswerObjects;
    TQVKEditObjectList *RuleObjects = &DrawnObjects;
    bool SampleAnswer = false;
    std::uint8_t Snap = 0; // grid, none, custom
    double SnapX = 0;
    double SnapY = 0;
    QStringList Labels;
    TQVKEditObjectList AvailableObjects;
    bool GraphWindowOpen = false;
    bool FormulaLabels = false;
    QStringList ToolButtons;
    bool HidePointValues = false;
    // Complete admissible pairings the last check reached, and the rule
    // conditions it evaluated (for the log, tests and benchmarks).
    long PairingsTried = 0;
    long RuleEvaluations = 0;
    // Grade by trying every admissible pairing in turn and evaluating every
    // rule at each (the reference the table search is tested against).
    bool PlainSearch = false;
    // A private resolver of a graph's labels or shapes draws on this graph
    // rather than on one found by name.
    TQVKXYGraph *FixedGraph = nullptr;
    // Asked first for a reference whose object is a whole number n and that
    // names a member ("@1.x"); true when it gave the value.
    std::function<bool(int N, const QString &Member, TQVKValue &Value)> VertexHandler;

    // ---- the protocol --------------------------------------------------------
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void Clear() override;
    void ClearResponse() override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    TQVKAnswerStatus CheckAnswer(TQVKControlInfo *Info) override { return CheckGraph(Info); }
    void CaptureResponse(TQVKControlInfo *Info) override;
    void ShowCorrectAnswer(TQVKControlInfo *Info) override;
    void ClearAnswer(TQVKControlInfo *Info) override;
    bool ShowWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult) override;
    void LockAnswer(TQVKControlInfo *Info) override;
    TXmlNode SaveResponse(TXmlNode Parent) override;
    void LoadResponse(TXmlNode Element) override;
    TQVKMessage *CreateMessage() override;
    void GetResponseValue(TQVKValue &Value) override;
    void GetCorrectValue(TQVKValue &Value) override;

    // IQVKAnswerKind
    bool IsSampleAnswer() override { return SampleAnswer; }
    QObject *EditingGraphControl() override;
    void GetInstructionText(TQVKControlInfo *Info, const QList<TQVKNamedObject *> &Tables, bool TestMode,
                            QString &Text) override;

    // IQVKEditObjectOwner
    double EvaluatePointText(const QString &Text) override;
    TQVKXYGraphEditObject *FindRuleObject(const QString &Name) override;
    bool GetAxisRanges(double &XMin, double &XMax, double &YMin, double &YMax) override;
    IQVKProblemHost *Problem() override { return ProblemHost(); }

    // ---- grading -------------------------------------------------------------
    TQVKAnswerStatus CheckGraph(TQVKControlInfo *Info);
    void AssignRequiredNames(const std::vector<int> &Permutation, TQVKEditObjectList &List);
    bool MatchesRequired(const std::vector<int> &Permutation, TQVKEditObjectList &List);
    int CountHoldingRules(TQVKSDRule *&FirstFailed, TQVKEditObjectList &List, bool AnyFailed);
    // Fits[i][j]: drawn object i may stand for required object j. Both
    // searches leave the drawn objects' names undefined; the caller names
    // them after the result's pairing.
    TSDPairingResult SearchPairingsPlain(const std::vector<std::vector<char>> &Fits);
    TSDPairingResult SearchPairings(const std::vector<std::vector<char>> &Fits);
    // One rule's condition on the drawn objects as they are named now.
    bool RuleHolds(TQVKSDRule *Rule);
    TQVKSDObject *FindRequiredObject(const QString &Name);
    TQVKXYGraphEditObject *FindAvailableObject(const QString &Name);
    // Parse-time check of an object reference; raises on an unknown one.
    void ResolveObjectReference(const QString &Name, int ArgCount, const QString &Member);
    // Evaluation of an object reference; raises when it has no value.
    void GetObjectProperty(const TQVKExprObject *Sender, const QString &Name, TQVKValue &Value,
                           const TQVKValue &Args, const QString &Member);
    // Gives the expression this answer's two object handlers.
    void HookExpression(TQVKExpression &Expr);

    int GetRequiredObjectCount() const { return int(RequiredObjects.size()); }
    TQVKSDObject *GetRequiredObject(int Index) const { return RequiredObjects.at(size_t(Index)).get(); }
    int GetRuleCount() const { return int(Rules.size()); }
    TQVKSDRule *GetRule(int Index) const { return Rules.at(size_t(Index)).get(); }

    // ---- the graph -------------------------------------------------------------
    TQVKXYGraph *GetXYGraph() const;
    // The xygraph's inline control while it is an XY graph control.
    TQVKXYGraphControl *GetGraphControl() const;
    // Polylines of the xygraph's labelled plots.
    void BuildAvailableObjects();
    // Puts List on the manager (tag -1), with this answer's snap, labels and
    // point marks.
    void ShowObjects(TGraphManager *Manager, TQVKEditObjectList &List, int Tag);
    void ShowObjectsOnAllControls(TQVKEditObjectList &List);
    // Puts on the printed graph control C what the student sees: a finished
    // answer's responses (correct) or outputs, else the drawing so far.
    void ShowOnPrintedGraph(TQVKXYGraphControl *C);
    // The drawings of the answers registered on the graph up to this one.
    void ShowResponses(TQVKXYGraphControl *Control);
    void ShowOutputs(TQVKXYGraphControl *Control);
    void ApplyLabels(TGraphManager *Manager);
    void ApplyShowPoints(TGraphManager *Manager);
    // The student's own objects (negative tags) of the manager, as edit objects.
    void CollectDrawnObjects(TGraphManager *Manager, TQVKEditObjectList &List);
    void LockDrawnParts();
    // The student's drawing as it is now on the screen becomes DrawnObjects.
    // Ignored while the answer itself puts objects on a control, so that
    // what it shows (the drawing again, the correct answer) is never taken
    // back as the student's.
    void TakeDrawing(TQVKEditObjectList Objects);
    // The manager's prompt while a tool is picked on the inline graph, else
    // a null string.
    QString GraphToolPrompt();
    void RemoveAnswerParts(TQVKXYGraphControl *Control);
    // The Graph Window, modally (QVKSDGrapherWindow.cpp).
    void OpenGraphWindow();
    // Enter in the inline graph.
    void GraphEnterKey(TQVKXYGraphControl *Control);
    void EnlargeClick();

    // The enlarge button (or, once locked, the marker) placed in the text.
    QPointer<QObject> Button;

    // ---- the problem's state, for the unit that cannot see the problem ---------
    bool ProblemPrinting() const;
    bool ProblemReviewMode() const;
    bool ProblemTestMode() const;
    bool ProblemAnswersEditable() const;
    // Shown as handed in or in review: the drawing is looked at, never
    // changed.
    bool ProblemAnswersReadOnly() const;
    bool ProblemCheckInProgress() const;
    void SetProblemGraphWindowOpen(bool Value);
    QObject *ProblemPanel() const;
    // Every answer of the page filled: check; else the Graph Window.
    bool ProblemAllAnswered() const;
    void ProblemRequestCheck(QObject *Sender);
    void ProblemAnswerChanged();
    void ProblemLog(const QString &Line) const;
    void ProblemAddPoints();
    void ProblemGraphHelp();
    // The status line then points the student at the correct answer shown
    // beside the drawing (not in a socratic problem).
    void ProblemMarkWrongAnswersShown();
    bool ObjectAlive(TQVKNamedObject *Object) const;

private:
    // While a check runs, the problem's variables and the graph's axes stay
    // as they are, so the texts of points and axes are evaluated once each.
    struct TCheckCache
    {
        bool On = false;
        QHash<QString, double> Points;
        bool AxesKnown = false;
        bool AxesOk = false;
        double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    };
    TCheckCache m_CheckCache;
    friend struct TSDCheckCacheScope;

    // The objects the registered answers up to this one show.
    void Gather(bool Outputs, std::vector<TQVKXYGraphEditObject *> &Shown);
    void ShowList(TGraphManager *Manager, const std::vector<TQVKXYGraphEditObject *> &List, int Tag);
    // The inline manager's drawing, handed to TakeDrawing while the answers
    // can be edited (not in review, not once a test is handed in).
    void HandOverDrawing(TGraphManager *Manager);
    // Set while ShowList puts objects on a manager.
    bool m_Showing = false;
    // The load message of a drawing read with points left out.
    void WarnPointsLeftOut();
};
