#pragma once
// The base of every named content object of a problem: variables and arrays,
// answer objects, graphs, charts, cursors, figures, math images, popup steps
// and detour links. The object manager, the controls placed in rich text,
// the answer check of a step and the document drive every object through the
// virtual protocol below without knowing its kind; each kind overrides what
// it needs and keeps the base behaviour (documented per operation) for the
// rest.
//
// Ownership: an object belongs to the object manager's holder, which frees
// it; the object owns the controls it makes. Its name is empty or a valid
// identifier, unique among the holder's objects without regard to case.

#include "platform/xml/XmlDom.h"
#include "utils/Exceptions.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class IQVKProblemHost;
class QPainter;
class QRect;
class TQVKElement;
class TQVKNamedObject;
class TQVKObjectHolder;
class TQVKObjectManager;
class TQVKProblem;
class TQVKRVControlItemInfo;
class TQVKValue;

// Constraint failures of value generation: the ordinary kind lets the
// manager draw every value again; the fatal kind ends generation.
LEDGERLY_DECLARE_EXCEPTION(TQVKConstraintException, Exception)
LEDGERLY_DECLARE_EXCEPTION(TQVKConstraintFatalException, Exception)

// One control of an object placed in rich text.
struct TQVKControlInfo
{
    TQVKControlInfo(QObject *AControl, TQVKNamedObject *AObject, TQVKElement *AStep, const QString &APropertyName,
                    int AWidth, int AHeight)
        : Control(AControl), Object(AObject), Step(AStep), PropertyName(APropertyName), Width(AWidth), Height(AHeight)
    {
    }
    // A new info with the same control, object, step, property and size;
    // message, view and error text are not copied.
    std::unique_ptr<TQVKControlInfo> Clone() const
    {
        return std::make_unique<TQVKControlInfo>(Control, Object, Step, PropertyName, Width, Height);
    }

    QPointer<QObject> Control;
    TQVKNamedObject *Object; // null for the error label of a missing object
    TQVKElement *Step;       // the step shown when the control was made
    QString PropertyName;    // "output", "response" or empty
    int Width;
    int Height;
    QString Message;         // a specific wrong-answer text left by CheckAnswer
    QPointer<QObject> View;  // the view the control was loaded into
    QString ErrorText;
};

// The value choice a group of variables shares.
struct TQVKGroupInfo
{
    QString GroupName;
    int ChosenIndex = 0;
    int ItemCount = 0;
};

// What CheckAnswer found in one placed answer control. The values are the
// one-byte codes saved answers and results carry, so they never change; the
// step check shows the feedback of the first answer that is neither correct
// nor ungradable.
enum TQVKAnswerStatus : std::uint8_t {
    // Right; also what an object answers for a control that is not its own
    // kind of answer control.
    qvkAnswerCorrect = 0,
    // Nothing given: an empty field or table, no choice made, an empty essay.
    qvkAnswerNone = 1,
    // An equation with an empty box still to fill in.
    qvkAnswerIncomplete = 2,
    // An equation whose parentheses do not pair up.
    qvkAnswerParens = 3,
    // The value is right but not in the required form; the control info's
    // Message may say which form.
    qvkAnswerWrongForm = 4,
    // Wrong, with nothing particular to say about it.
    qvkAnswerIncorrect = 5,
    // Wrong, with a specific text in the control info's Message (a typed
    // text that is not a number, a failed cell of a table).
    qvkAnswerIncorrectMsg = 6,
    // A drawn graph with too many or too few objects; Message may say which.
    qvkAnswerWrongCount = 7,
    // Answered but not gradable (an essay): kept for the instructor, never
    // counted wrong.
    qvkAnswerNotGradable = 8
};

class TQVKNamedObject
{
public:
    // The kind's constructor sets ElementName; AOwner is the holder that
    // will own the object (the manager inserts it).
    explicit TQVKNamedObject(TQVKObjectHolder *AOwner);
    virtual ~TQVKNamedObject();
    TQVKNamedObject(const TQVKNamedObject &) = delete;
    TQVKNamedObject &operator=(const TQVKNamedObject &) = delete;

    const QString &Name() const { return m_Name; }
    // Renames: a name that is neither empty nor a valid identifier raises
    // "''%s'' is not a valid component name", one another object of the
    // holder has (case ignored) "A component named %s already exists"; the
    // old name stays then. When the name really changed, the old one was
    // not empty and the problem has an object manager, the problem is told.
    void SetName(const QString &NewName);
    TQVKObjectHolder *Owner() const { return m_Owner; }

    QString Comments;
    QString ElementName; // the kind's XML tag
    std::unique_ptr<QStringList> Log; // own load messages, made on first stand-alone load
    bool Common = false;
    QString SourceName;
    std::int32_t Points = 0; // 0: the kind's default
    double EarnedPoints = 0;
    TQVKProblem *Problem = nullptr;
    // The problem as the objects of the higher layers may see it (the
    // interface TQVKProblem implements), or null without a problem.
    IQVKProblemHost *ProblemHost() const;

    // ---- the protocol ------------------------------------------------------
    virtual void Assign(const TQVKNamedObject *Source);
    virtual bool ShowFinalWrongMessage();
    // "~" followed by the name.
    virtual void GetValueText(QString &Text);
    // "[Validate Error] " and the message, then the detail line, in Log.
    virtual void DoParseError(const TXmlParseMessage &Error, bool &GoOn);
    virtual void SetProblem(TQVKProblem *AProblem);
    virtual void GetOutputMarkup(QString &Xml);
    virtual void GetResponseMarkup(QString &Xml);
    virtual void ElementRenamed(const QString &OldName, const QString &NewName);
    virtual bool IsCorrect();
    virtual bool IsFinished();
    virtual void ClearHeldValue();
    virtual int GetDefaultPoints();
    // Common attributes "comments", "common", "points"; kinds call the base
    // first. The manager reads and writes "name".
    virtual void ReadFromXML(TXmlNode Element);
    virtual void WriteToXML(TXmlNode Element);
    virtual void ImportText(const QString &Text);
    virtual void ImportTextLines(const QStringList &Lines, bool Flag);
    virtual void UpdateControl(QObject *View, QObject *Control, int &Baseline);
    // Refreshes the control hosted by Item of View's text: UpdateControl,
    // then the item's vertical shift := the baseline it answered. Kinds whose
    // control takes a share of the text width or a baseline alignment of its
    // own override it.
    virtual void UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item);
    virtual void StoreMetaData();
    virtual void Evaluate();
    virtual void ResetValue();
    virtual void Clear();
    virtual void ClearResponse();
    virtual void ResetProgress();
    // Every kind makes its own control; the base makes none.
    virtual QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName);
    virtual int GetMaxTries();
    // Draws the control of Info as the student sees it into Rect of a
    // printed page; false (the base) leaves the control to paint itself
    // through the page's painter. A kind overrides it when its control
    // would print something else than what it shows.
    virtual bool GetPrintImage(TQVKControlInfo *Info, QPainter &Painter, const QRect &Rect);
    virtual bool IsAnswerControl(TQVKControlInfo *Info);
    virtual bool IsEmpty(TQVKControlInfo *Info);
    virtual TQVKAnswerStatus CheckAnswer(TQVKControlInfo *Info);
    virtual void CaptureResponse(TQVKControlInfo *Info);
    virtual void ShowCorrectAnswer(TQVKControlInfo *Info);
    virtual void ClearAnswer(TQVKControlInfo *Info);
    virtual void PrepareRetry(TQVKControlInfo *Info);
    virtual void ClearUndo(TQVKControlInfo *Info);
    virtual bool ShowWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult);
    virtual bool ShowDefaultWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult);
    virtual bool ShowRightMessage(TQVKControlInfo *Info);
    virtual void LockAnswer(TQVKControlInfo *Info);
    virtual void ImportFromExercise(TQVKProblem *Exercise);
    // A new element (made in Parent's document, not attached) holding the
    // answer, or a null node; the manager names and appends it.
    virtual TXmlNode SaveResponse(TXmlNode Parent);
    virtual void LoadResponse(TXmlNode Element);
    virtual void ObjectRenamed(const QString &OldName, const QString &NewName);
    // True only for the empty name.
    virtual bool HasProperty(const QString &PropName);
    // The empty name gives the value text as a string; any other raises
    // "%s is not a property of object %s.".
    virtual void GetProperty(const QString &PropName, TQVKValue &Value);
    virtual void GetPropertyText(const QString &PropName, QString &Text);
    virtual void GetPropertyAsExpression(const QString &PropName, TQVKValue &Value);
    virtual bool IsOutputObject();
    // Where the answer of Info waits on Control, the control that takes its
    // keys: Y, from Control's top, is the line the input marker points at.
    // Found false: the answer has no such line and the marker is hidden.
    // The base answers the middle of Control.
    virtual void GetFocusOffset(TQVKControlInfo *Info, QObject *Control, int &Y, bool &Found);
    // What is given the keys when the answer of Info on Control is: a
    // control that would hand them on to a part of its own as it takes them
    // (a grid to its current cell's editor) readies that part and names it,
    // so that the keys reach it in one move, which a screen reader says
    // once. The base answers Control.
    virtual QObject *KeysTarget(TQVKControlInfo *Info, QObject *Control);
    virtual void LeaveStep(TQVKControlInfo *Info);
    virtual void CollectTexts(QStringList &List);

    // ---- non-virtual -------------------------------------------------------
    // Points when above 0, else the kind's default.
    int GetPoints();
    // By the problem's type: exercise 3, guided solution 2, sample 3,
    // socratic 2 (3 without a problem).
    int GetDefaultMaxTries();
    TQVKObjectManager *GetObjectManager();
    // CreateControl; the object owns what comes back.
    QObject *MakeControl(QObject *View, const QString &Params, const QString &PropertyName);
    // "[Error] " + Msg in Log, then TQVKParseException with Msg.
    [[noreturn]] void ParseError(const QString &Msg);
    // A whole document whose root element is ElementName, filled by WriteToXML.
    QByteArray SaveToStream();
    // Clear, parse with DoParseError as handler, check the root's tag
    // (case ignored; "Root element is not a " + ElementName), ReadFromXML.
    void LoadFromStream(const QByteArray &Bytes);

    // Empty or a letter or underscore, then letters, digits, underscores.
    static bool IsValidName(const QString &Name);

    // The controls this object made that are still alive (a freed one is a
    // null pointer here).
    const std::vector<QPointer<QObject>> &MadeControls() const { return m_Controls; }

private:
    QString m_Name;
    TQVKObjectHolder *m_Owner;
    // The controls this object made; a control its view has freed already is
    // a null pointer here and is skipped.
    std::vector<QPointer<QObject>> m_Controls;
};

// The owner of every named object of one problem; its order is the
// objects' order.
class TQVKObjectHolder
{
public:
    explicit TQVKObjectHolder(TQVKObjectManager *AManager) : Manager(AManager) {}
    TQVKObjectManager *Manager;
    std::vector<std::unique_ptr<TQVKNamedObject>> Components;

    int IndexOf(const TQVKNamedObject *Object) const;
    // The object of that name (case ignored), or null; the empty name finds
    // nothing.
    TQVKNamedObject *FindComponent(const QString &Name) const;
    // Takes the object; Index -1 or past the end appends.
    TQVKNamedObject *Insert(std::unique_ptr<TQVKNamedObject> Object, int Index = -1);
    // Frees the object.
    void Remove(TQVKNamedObject *Object);
    // Keeps the name index in step with a rename (called by SetName).
    void NameChanged(TQVKNamedObject *Object, const QString &OldName);

    // A name as the index keeps it: the object's own string, shared and not
    // copied, hashed and compared with case ignored. (A lower-case copy of
    // every name cost a heap block an object, freed in the index's hash
    // order when a big figure went.)
    struct TNameKey
    {
        QString Name;
        bool operator==(const TNameKey &Other) const
        {
            return Name.compare(Other.Name, Qt::CaseInsensitive) == 0;
        }
    };
    friend size_t qHash(const TNameKey &Key, size_t Seed) noexcept;

private:
    // Objects by name, case ignored; lookups stay constant-time on big
    // problems.
    QHash<TNameKey, TQVKNamedObject *> m_ByName;
};
