/*
 * Supplies a scriptable answer object and the scoped registration that lets loaded markup create
 * it. A test first creates a TTestAnswerKind, then loads a problem with testans elements, fetches
 * an object through AnswerOf and sets its public fields. The check methods hand those fields back
 * and raise counters, so settings flow in and counts flow out. The counters are not reset here, so
 * a test that checks twice sees the sum.
 */
#pragma once
// A small answer object for the checking tests, until the real answer
// objects come: its control is a focusable widget; the test sets the status
// its check reports, its kind, its tries and its messages, and reads back
// what the check did to it (locked, correct answer shown, cleared, ...).

#include "problem/QVKAnswerKind.h"
#include "problem/QVKNamedObject.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <QLineEdit>

class TTestAnswer : public TQVKNamedObject, public IQVKAnswerKind
{
public:
    explicit TTestAnswer(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) { ElementName = QStringLiteral("testans"); }

    std::uint8_t Status = 0;
    TQVKAnswerKind Kind = TQVKAnswerKind::InputField;
    int MaxTries = 0; // 0: the problem type's default
    QString Message;  // left in the control info by a wrong check
    bool HasWrongMessage = false;
    bool HasRightMessage = false;
    bool Empty = false;
    bool Sample = false;
    int Checks = 0, Locks = 0, CorrectShown = 0, Clears = 0, Captures = 0, Retries = 0, WrongMessagesShown = 0;

    void ReadFromXML(TXmlNode Element) override
    {
        TQVKNamedObject::ReadFromXML(Element);
        // Text that is no number reads as 0 through toInt, which means a correct answer for status
        // and the default tries for maxtries. The cast keeps the low eight bits, so 256 would also
        // become 0.
        Status = std::uint8_t(Element.Attribute(QStringLiteral("status")).toInt());
        MaxTries = Element.Attribute(QStringLiteral("maxtries")).toInt();
        const QString kind = Element.Attribute(QStringLiteral("kind"));
        // Matching is case-sensitive, and any other text leaves Kind as it was, which is
        // InputField on a fresh object.
        if (kind == QLatin1String("graph"))
            Kind = TQVKAnswerKind::GraphAnswer;
        else if (kind == QLatin1String("table"))
            Kind = TQVKAnswerKind::AccountingTable;
        else if (kind == QLatin1String("choice"))
            Kind = TQVKAnswerKind::MultipleChoice;
        else if (kind == QLatin1String("essay"))
            Kind = TQVKAnswerKind::Essay;
        else if (kind == QLatin1String("xy"))
            Kind = TQVKAnswerKind::XYCursor;
    }
    // The parent argument is ignored, so the line edit comes back without a parent and its
    // lifetime rests with the caller.
    QObject *CreateControl(QObject *, const QString &, const QString &) override
    {
        auto *edit = new QLineEdit;
        edit->resize(60, 20);
        edit->setAccessibleName(Name());
        return edit;
    }
    bool IsAnswerControl(TQVKControlInfo *) override { return true; }
    // Only a positive MaxTries overrides the default: 3 gives 3, while 0 or a negative number asks
    // GetDefaultMaxTries.
    int GetMaxTries() override { return MaxTries > 0 ? MaxTries : GetDefaultMaxTries(); }
    bool IsEmpty(TQVKControlInfo *) override { return Empty; }
    bool IsCorrect() override { return Status == 0; }
    // Message is copied for every status, so an empty one wipes the text left by an earlier check.
    // Info must point to a control info.
    TQVKAnswerStatus CheckAnswer(TQVKControlInfo *Info) override
    {
        ++Checks;
        Info->Message = Message;
        return TQVKAnswerStatus(Status);
    }
    void LockAnswer(TQVKControlInfo *) override { ++Locks; }
    void ShowCorrectAnswer(TQVKControlInfo *) override { ++CorrectShown; }
    void ClearAnswer(TQVKControlInfo *) override { ++Clears; }
    void CaptureResponse(TQVKControlInfo *) override { ++Captures; }
    void PrepareRetry(TQVKControlInfo *) override { ++Retries; }
    bool ShowWrongMessage(TQVKControlInfo *, bool, int &ModalResult) override
    {
        ModalResult = 0;
        // The flag adds 0 or 1, so the counter rises only for calls that had a message to show.
        WrongMessagesShown += HasWrongMessage;
        return HasWrongMessage;
    }
    bool ShowRightMessage(TQVKControlInfo *) override { return HasRightMessage; }
    // Must accept the same two names that GetPropertyText answers itself, with the same
    // case-sensitive match; other names go to the base class in both.
    bool HasProperty(const QString &PropName) override
    {
        return PropName == QLatin1String("output") || PropName == QLatin1String("response")
               || TQVKNamedObject::HasProperty(PropName);
    }
    void GetPropertyText(const QString &PropName, QString &Text) override
    {
        // The prefix tells a test which text it got: an object named q1 gives right_q1 for its
        // output and given_q1 for its response.
        if (PropName == QLatin1String("output"))
            Text = QStringLiteral("right_") + Name();
        else if (PropName == QLatin1String("response"))
            Text = QStringLiteral("given_") + Name();
        else
            TQVKNamedObject::GetPropertyText(PropName, Text);
    }
    void GetOutputMarkup(QString &Xml) override { Xml = QStringLiteral("<text br=\"0\">right_") + Name() + QStringLiteral("</text>"); }
    void GetResponseMarkup(QString &Xml) override { Xml = QStringLiteral("<text br=\"0\">given_") + Name() + QStringLiteral("</text>"); }

    TQVKAnswerKind AnswerKind() const override { return Kind; }
    bool IsSampleAnswer() override { return Sample; }
    void GetInstructionText(TQVKControlInfo *, const QList<TQVKNamedObject *> &Tables, bool TestMode,
                            QString &Text) override
    {
        // For an object q1 in test mode with two tables the text is "own instruction of q1 (test)
        // over 2"; without either it ends after the name.
        Text = QStringLiteral("own instruction of ") + Name() + (TestMode ? QStringLiteral(" (test)") : QString())
               + (Tables.isEmpty() ? QString() : QStringLiteral(" over %1").arg(Tables.size()));
    }
};

// Installs the kind under the tag "testans" for the life of the scope.
class TTestAnswerKind
{
public:
    // Must run before the problem is loaded, since the factory decides what object a testans tag
    // becomes. The replaced factory is kept for the destructor.
    TTestAnswerKind()
    {
        m_Old = SetObjectFactory(QStringLiteral("testans"),
                                 [](TQVKObjectHolder *O) { return std::make_unique<TTestAnswer>(O); },
                                 QStringLiteral("ta"));
    }
    ~TTestAnswerKind() { SetObjectFactory(QStringLiteral("testans"), m_Old); }
    // A copy would put the saved factory back a second time, when its own scope ends, so copying
    // is ruled out.
    TTestAnswerKind(const TTestAnswerKind &) = delete;
    TTestAnswerKind &operator=(const TTestAnswerKind &) = delete;

private:
    TQVKObjectFactory m_Old;
};

// Gives null when the object found is of another type, so check the result before using it.
inline TTestAnswer *AnswerOf(TQVKProblem &Problem, const QString &Name)
{
    return dynamic_cast<TTestAnswer *>(Problem.FindObject(Name));
}
