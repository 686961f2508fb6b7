/*
 * Reads, checks, shows and saves the typed answer of an input field. A check takes the editor's
 * text into Response, then either compares it as text or hands it with the expanded solutions to
 * the evaluator; the outcome sets Correct, the points and the message. Showing the answer goes the
 * other way: the solutions become display text, with a flag that tells an error notice from an
 * equation. Expressions reach the field through its properties, where a second flag stops a field
 * that refers to itself.
 */
#include "answers/QVKInputField.h"

#include "answers/AnswerControlKinds.h"
#include "expr/QVKAnswerRules.h"
#include "expr/QVKEvaluator.h"
#include "expr/QVKExpr.h"
#include "expr/QVKExprVariable.h"
#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKVariable.h"
#include "utils/AttrReaders.h"
#include "utils/FloatText.h"
#include "utils/KVMath.h"
#include "utils/KVStrUtils.h"

#include <cmath>

// CommaNumber is a position in this table: CommaKeys lists the keys in the same order for reading,
// and WriteToXML indexes back with the number. The first entry is what a missing attribute means,
// so moving an entry changes the meaning of stored values.
const TQVKCommaModeInfo QVKCommaModes[3] = {
    {"allowed", "Allowed"}, {"notallowed", "Not allowed"}, {"required", "Required"}};

namespace {

// The keys keep the order of QVKAnswerRules, because the position found while reading becomes Rule
// and WriteToXML uses it as an index into that table.
QStringList RuleKeys()
{
    QStringList keys;
    for (const TQVKAnswerRuleInfo &r : QVKAnswerRules)
        keys.append(QLatin1String(r.Key));
    return keys;
}

QStringList CommaKeys()
{
    QStringList keys;
    for (const TQVKCommaModeInfo &c : QVKCommaModes)
        keys.append(QLatin1String(c.Key));
    return keys;
}

// The text rule's form of a text: escaped as equation text, trimmed, and
// without blanks when they are ignored.
QString Cleaned(const QString &Text, bool IgnoreSpaces)
{
    // Response and solution both pass through here, so the escaping affects the two sides alike.
    // With blanks ignored, "3 x" and "3x" become equal; other white space inside the text stays.
    QString t = EscapeEquationText(Text).trimmed();
    if (IgnoreSpaces)
        t.remove(QLatin1Char(' '));
    return t;
}

// Called for operands that IsNumber has accepted; errors of the evaluation go to the caller.
double NodeNumber(const TQVKExpr *Node)
{
    TQVKValue v;
    Node->Evaluate(v);
    return v.ToReal();
}

} // namespace

TQVKInputField::TQVKInputField(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("field");
}

TQVKInputField::~TQVKInputField() = default;

// ---------------------------------------------------------------------------
// Messages

TQVKMessage *TQVKInputField::GetMsgRight() { return Feedback().RightMessage(); }

TQVKMessage *TQVKInputField::GetDefMsgWrong() { return Feedback().DefaultWrongMessage(); }

TQVKAnswerFeedback TQVKInputField::Feedback()
{
    // Built anew at each call from the field's members, so it works with the current Problem. The
    // last argument makes a message when one is needed; it holds a pointer to the field, so the
    // result must not outlive it.
    return {Problem, Solutions, MsgWrongs, MsgRight, DefMsgWrong, [this] { return new TQVKMessage(Problem); }};
}

bool TQVKInputField::ShowMatchingMsgWrong(TQVKControlInfo *, bool Modal, int &ModalResult)
{
    return Feedback().ShowMatchingWrong(Modal, ModalResult);
}

bool TQVKInputField::ShowWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult)
{
    // The default message gets its turn when no conditional one was shown.
    return ShowMatchingMsgWrong(Info, Modal, ModalResult) || Feedback().ShowDefaultWrong(Modal, ModalResult);
}

bool TQVKInputField::ShowRightMessage(TQVKControlInfo *) { return Feedback().ShowRight(); }

void TQVKInputField::ElementRenamed(const QString &OldName, const QString &NewName)
{
    Feedback().RenameStep(OldName, NewName);
}

void TQVKInputField::GetOutputMarkup(QString &Xml) { Xml = AnswerControlMarkup(Name(), QStringLiteral("output")); }
void TQVKInputField::GetResponseMarkup(QString &Xml) { Xml = AnswerControlMarkup(Name(), QStringLiteral("response")); }

// ---------------------------------------------------------------------------
// XML

void TQVKInputField::Assign(const TQVKNamedObject *Source)
{
    const auto *f = dynamic_cast<const TQVKInputField *>(Source);
    if (!f) {
        TQVKNamedObject::Assign(Source);
        return;
    }
    // Taken over before the lists are copied, because the new solutions and messages are
    // constructed with Problem. The answer's state (Response, Correct, Finished) and the name are
    // not copied.
    if (!Problem)
        Problem = f->Problem;
    Comments = f->Comments;
    Format = f->Format;
    MaxTries = f->MaxTries;
    Points = f->Points;
    Rule = f->Rule;
    AllSolutions = f->AllSolutions;
    CommaNumber = f->CommaNumber;
    OrderedPairs = f->OrderedPairs;
    NoFunc = f->NoFunc;
    IgnoreSpaces = f->IgnoreSpaces;
    IgnoreCase = f->IgnoreCase;
    DispAns = f->DispAns;
    Tol = f->Tol;
    EnforceFormatting = f->EnforceFormatting;
    Solutions.Clear();
    // Each solution is rebuilt from its text, so the two fields share no solution object and no
    // parsed tree.
    for (TQVKSolution *s : f->Solutions) {
        auto *copy = new TQVKSolution(Problem);
        copy->SetText(s->Text());
        Solutions.Add(copy);
    }
    MsgWrongs.Clear();
    for (TQVKMessage *m : f->MsgWrongs) {
        auto *copy = new TQVKMessage(Problem);
        copy->Assign(*m);
        MsgWrongs.Add(copy);
    }
    // The source's member is tested instead of calling its getter, and the target's message is
    // fetched just when there is something to copy into it.
    if (f->MsgRight)
        GetMsgRight()->Assign(*f->MsgRight);
    if (f->DefMsgWrong)
        GetDefMsgWrong()->Assign(*f->DefMsgWrong);
}

void TQVKInputField::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    Format = Element.Attribute(QStringLiteral("format"));
    // 0 stands for "no limit of its own": GetMaxTries then gives the default.
    MaxTries = AttrToInt(Element.Attribute(QStringLiteral("maxtries")), 0);
    Tol = Element.Attribute(QStringLiteral("tol"));
    EnforceFormatting = AttrToBool(Element.Attribute(QStringLiteral("enforceformatting")), false);
    Rule = std::uint8_t(AttrToEnum(Element.Attribute(QStringLiteral("rule")), RuleKeys(), 0));
    CommaNumber = std::uint8_t(AttrToEnum(Element.Attribute(QStringLiteral("commanumber")), CommaKeys(), 0));
    AllSolutions = AttrToBool(Element.Attribute(QStringLiteral("allsolutions")), false);
    OrderedPairs = AttrToBool(Element.Attribute(QStringLiteral("orderedpairs")), false);
    NoFunc = AttrToBool(Element.Attribute(QStringLiteral("nofunc")), false);
    // These two are on when the attribute is missing, unlike the other switches; that is why
    // WriteToXML writes them just when they are off, as "no".
    IgnoreCase = AttrToBool(Element.Attribute(QStringLiteral("ignorecase")), true);
    IgnoreSpaces = AttrToBool(Element.Attribute(QStringLiteral("ignorespaces")), true);
    DispAns = Element.Attribute(QStringLiteral("dispans"));
    Feedback().ReadChildren(Element, true);
}

void TQVKInputField::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    const QString one = QStringLiteral("1");
    Element.SetAttribute(QStringLiteral("format"), Format);
    if (MaxTries > 0)
        Element.SetAttribute(QStringLiteral("maxtries"), QString::number(MaxTries));
    if (!Tol.isEmpty())
        Element.SetAttribute(QStringLiteral("tol"), Tol);
    if (EnforceFormatting)
        Element.SetAttribute(QStringLiteral("enforceformatting"), one);
    // A rule number outside the table is written as the first rule, the one an unknown key reads
    // as.
    Element.SetAttribute(QStringLiteral("rule"), QLatin1String(QVKAnswerRules[Rule < QVKAnswerRuleCount ? Rule : 0].Key));
    // The default mode is left out; the upper bound keeps the index inside the table of three.
    if (CommaNumber != 0 && CommaNumber < 3)
        Element.SetAttribute(QStringLiteral("commanumber"), QLatin1String(QVKCommaModes[CommaNumber].Key));
    if (AllSolutions)
        Element.SetAttribute(QStringLiteral("allsolutions"), one);
    if (OrderedPairs)
        Element.SetAttribute(QStringLiteral("orderedpairs"), one);
    if (NoFunc)
        Element.SetAttribute(QStringLiteral("nofunc"), one);
    if (!IgnoreCase)
        Element.SetAttribute(QStringLiteral("ignorecase"), QStringLiteral("no"));
    if (!IgnoreSpaces)
        Element.SetAttribute(QStringLiteral("ignorespaces"), QStringLiteral("no"));
    if (!DispAns.trimmed().isEmpty())
        Element.SetAttribute(QStringLiteral("dispans"), DispAns.trimmed());
    Feedback().WriteChildren(Element);
}

TXmlNode TQVKInputField::SaveResponse(TXmlNode Parent)
{
    TXmlNode data = Parent.OwnerDocument()->CreateElement(QStringLiteral("data"));
    // The text is all that is saved. Whether it was correct or finished is not part of the data.
    data.SetAttribute(QStringLiteral("value"), Response);
    return data;
}

// Correct, Finished and Captured are left as they are; this brings back the text alone.
void TQVKInputField::LoadResponse(TXmlNode Element) { Response = Element.Attribute(QStringLiteral("value")); }

// ---------------------------------------------------------------------------
// State

void TQVKInputField::ClearResponse()
{
    // Works on the state without touching an editor. Captured goes too, so the response property
    // gives the bare reference again until the next capture.
    Finished = Correct = Captured = false;
    Response.clear();
}

int TQVKInputField::GetMaxTries() { return MaxTries > 0 ? MaxTries : GetDefaultMaxTries(); }

namespace {

// Gives null for a null Info, for an entry without a control and for a control that is no editor.
// A result that is not null thus also proves that Info can be read, which IsAnswerControl and
// CheckAnswer rely on.
IQVKFieldEditor *FieldEditorOf(TQVKControlInfo *Info)
{
    return Info ? dynamic_cast<IQVKFieldEditor *>(Info->Control.data()) : nullptr;
}

} // namespace

bool TQVKInputField::IsAnswerControl(TQVKControlInfo *Info)
{
    return FieldEditorOf(Info) && Info->PropertyName.isEmpty();
}

bool TQVKInputField::IsEmpty(TQVKControlInfo *Info)
{
    IQVKFieldEditor *editor = FieldEditorOf(Info);
    return editor ? editor->IsAnswerEmpty() : true;
}

void TQVKInputField::CaptureResponse(TQVKControlInfo *Info)
{
    IQVKFieldEditor *editor = FieldEditorOf(Info);
    // While answers cannot be edited, the editor may show the correct answer, so Response keeps
    // the student's text. Captured is set in either case, and from then on the response property
    // works with the stored text.
    if (editor && (!Problem || ProblemHost()->AnswersEditable()))
        Response = editor->AnswerText().trimmed();
    Captured = true;
}

void TQVKInputField::ShowCorrectAnswer(TQVKControlInfo *Info)
{
    // Response is left alone: the student's text stays available for saving although the editor
    // shows the solution.
    Correct = false;
    Finished = true;
    // The status line then points the student at the answers shown.
    if (Problem && ProblemHost()->GetProblemType() != qvkSocraticEx)
        ProblemHost()->NoteWrongAnswersShown();
    IQVKFieldEditor *editor = FieldEditorOf(Info);
    if (!editor)
        return;
    // The editor shows what the field calls its correct answer; a text that
    // the editor cannot show is replaced by a plain notice.
    if (GetSolutionCount() == 0) {
        // Tested before the text is built, since GetCorrectAnswerText may ask for solution 0. A
        // display text in DispAns is not used either when there are no solutions.
        editor->ShowPlainText(QStringLiteral("No Solution"));
    } else {
        try {
            QString text;
            GetCorrectAnswerText(-1, text);
            // Has to be asked after the text was built, because building it decides whether it is
            // a notice. A notice goes in as plain text, so that it is not parsed as an equation.
            if (CorrectAnswerIsNotice())
                editor->ShowPlainText(text);
            else
                editor->ShowAnswerText(text);
        } catch (const std::exception &) {
            editor->ShowPlainText(QStringLiteral("!!ERROR PARSING ANSWER"));
        }
    }
    // Comes last, when the flags and the text are both in place.
    editor->UpdateLook();
}

void TQVKInputField::ClearAnswer(TQVKControlInfo *Info)
{
    Correct = Finished = false;
    Response.clear();
    if (IQVKFieldEditor *editor = FieldEditorOf(Info)) {
        editor->ClearAnswer();
        editor->UpdateLook();
    }
}

void TQVKInputField::PrepareRetry(TQVKControlInfo *Info)
{
    // Response and the editor's text are kept, so the student can correct the answer instead of
    // typing it again; ClearAnswer is the one that empties both.
    Correct = Finished = false;
    if (IQVKFieldEditor *editor = FieldEditorOf(Info))
        editor->UpdateLook();
}

void TQVKInputField::LockAnswer(TQVKControlInfo *Info)
{
    // Correct is not changed: locking ends the input and leaves the grade as it was.
    Finished = true;
    if (IQVKFieldEditor *editor = FieldEditorOf(Info))
        editor->UpdateLook();
}

// ---------------------------------------------------------------------------
// Checking

TQVKAnswerStatus TQVKInputField::CheckAnswer(TQVKControlInfo *Info)
{
    IQVKFieldEditor *editor = FieldEditorOf(Info);
    // A reference that shows something has no editor. It counts as correct so that it does not
    // spoil the result, and the return comes before any state is changed, so the response and
    // points of the real answer stay.
    if (!editor)
        return qvkAnswerCorrect;
    // Just some outcomes of EvaluatorCheck set a message; without this, the one from an earlier
    // check would be handed to Info again.
    CheckMessage.clear();
    if (!Problem || ProblemHost()->AnswersEditable())
        Response = editor->AnswerText().trimmed();
    Captured = true;
    TQVKAnswerStatus code;
    // An empty response is settled before the rule is looked at, so both checks below start with
    // some text.
    if (Response.isEmpty())
        code = qvkAnswerNone;
    else if (Rule == arText)
        code = TextCheck();
    else
        code = EvaluatorCheck(editor);
    Info->Message = CheckMessage;
    Correct = code == qvkAnswerCorrect;
    EarnedPoints = Correct ? GetPoints() : 0;
    return code;
}

TQVKAnswerStatus TQVKInputField::TextCheck()
{
    const Qt::CaseSensitivity cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The solution is evaluated, not compared as written, so a solution that is computed from
    // variables matches the text of its result.
    auto solutionText = [this](TQVKSolution *s) {
        TQVKValue v;
        s->Evaluate(v);
        return Cleaned(v.ToText(), IgnoreSpaces);
    };
    try {
        // One matching solution is enough unless all of them are asked for.
        if (!AllSolutions) {
            const QString response = Cleaned(Response, IgnoreSpaces);
            for (TQVKSolution *s : Solutions)
                if (solutionText(s).compare(response, cs) == 0)
                    return qvkAnswerCorrect;
            return qvkAnswerIncorrect;
        }
        // Empty parts are dropped, so "a,,b" counts as two items. The number of items must then
        // equal the number of solutions: a missing or an extra one makes the whole answer wrong.
        QStringList items = Response.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (items.size() != Solutions.Count())
            return qvkAnswerIncorrect;
        for (QString &item : items)
            item = Cleaned(item, IgnoreSpaces);
        // The order of the items does not matter, but each item serves one solution. For the
        // solutions a and a, the answer "a,b" fails: the first a uses up the item, and the second
        // finds just b.
        for (TQVKSolution *s : Solutions) {
            const QString wanted = solutionText(s);
            qsizetype found = -1;
            for (qsizetype i = 0; i < items.size() && found < 0; ++i)
                if (items[i].compare(wanted, cs) == 0)
                    found = i;
            if (found < 0)
                return qvkAnswerIncorrect;
            items.removeAt(found);
        }
        return qvkAnswerCorrect;
    } catch (const Exception &e) {
        // A solution the author wrote that does not evaluate: no answer can
        // match it.
        if (Problem)
            ProblemHost()->LogMessage(e.Message, false);
        return qvkAnswerIncorrect;
    }
}

TQVKAnswerStatus TQVKInputField::EvaluatorCheck(IQVKFieldEditor *Editor)
{
    // Unfinished input is sorted out before grading, so a missing operand or parenthesis is
    // reported as such and not as a wrong answer.
    switch (Editor->EquationState()) {
    case TQVKEquationState::Empty:
        return qvkAnswerNone;
    case TQVKEquationState::Incomplete:
        return qvkAnswerIncomplete;
    case TQVKEquationState::Unbalanced:
        return qvkAnswerParens;
    case TQVKEquationState::Complete:
        break;
    }
    try {
        TQVKEvaluator evaluator(ProblemHost());
        evaluator.Response = Response;
        evaluator.Rule = Rule;
        evaluator.CommaMode = CommaNumber;
        evaluator.OrderedPairs = OrderedPairs;
        evaluator.AllSolutions = AllSolutions;
        if (Rule == arNumeric) {
            // With no tolerance given, the evaluator keeps the one it starts with; calling
            // GetTolerance here would set it to 0 instead.
            if (!Tol.isEmpty())
                evaluator.Tolerance = GetTolerance();
            // The response's number format is taken from the first solution, while each solution
            // below also gets the format that belongs to it.
            GetSolutionFormat(0, evaluator.NumericFormat);
            evaluator.EnforceFormatting = EnforceFormatting;
        }
        for (int i = 0; i < Solutions.Count(); ++i) {
            // Expanding can throw; inside this try block that leads to the log and a wrong answer,
            // not to an error for the student.
            const QString text = Problem ? ProblemHost()->ExpandVariables(Solutions[i]->Text()) : Solutions[i]->Text();
            QString format;
            GetSolutionFormat(i, format);
            evaluator.AddSolution(text, format);
        }
        // Two results bring a message along, which CheckAnswer passes on. Results not listed here
        // count as incorrect.
        switch (evaluator.Check()) {
        case erCorrect:
            return qvkAnswerCorrect;
        case erBadForm:
            CheckMessage = evaluator.Message;
            return qvkAnswerWrongForm;
        case erIncorrectMsg:
            CheckMessage = evaluator.Message;
            return qvkAnswerIncorrectMsg;
        default:
            return qvkAnswerIncorrect;
        }
    } catch (const Exception &e) {
        // The author's solution could not be expanded: the answer cannot be
        // graded right, and the reason is for the author's log.
        if (Problem)
            ProblemHost()->LogMessage(e.Message, false);
        return qvkAnswerIncorrect;
    }
}

// ---------------------------------------------------------------------------
// Texts and values

bool TQVKInputField::AllowCommaNumbers() const
{
    // Where commas separate answers or the parts of a pair, "1,234" could be the number or 1 and
    // 234, so comma numbers are ruled out whatever the mode says. A field that wants all solutions
    // but has just one still allows them.
    return !(CommaNumber == cmNotAllowed || (AllSolutions && Solutions.Count() > 1) || OrderedPairs);
}

void TQVKInputField::GetResponseText(QString &Text)
{
    // The brackets turn a list of answers into a single expression: "2,3" becomes "[2,3]".
    Text = AllSolutions ? QLatin1Char('[') + Response + QLatin1Char(']') : Response;
}

namespace {

// The response as a value: the reference itself before the first capture,
// the text under the text rule, else the response evaluated (Display: as
// the student would see it).
void ResponseValue(TQVKInputField &Field, TQVKValue &Value, bool Display)
{
    if (!Field.Captured) {
        Value = TQVKValue::FromString(Field.Name() + QStringLiteral(".response"));
        return;
    }
    if (Field.Rule == arText) {
        Value = TQVKValue::FromString(Field.Response);
        return;
    }
    QString text;
    Field.GetResponseText(text);
    // Errors are not caught here: a response that does not parse or evaluate throws to whoever
    // asked for the value.
    TQVKExpression e(Field.ProblemHost(), text);
    if (Display)
        e.GetDisplayValue(Value);
    else
        e.Evaluate(Value);
}

} // namespace

void TQVKInputField::GetResponseValue(TQVKValue &Value) { ResponseValue(*this, Value, false); }

void TQVKInputField::GetResponseDisplayValue(TQVKValue &Value) { ResponseValue(*this, Value, true); }

void TQVKInputField::GetSolutionFormat(int Index, QString &Text)
{
    Text.clear();
    // The field's own format wins over that of a variable.
    if (!Format.isEmpty()) {
        Text = Format;
        return;
    }
    if (Index < 0 || Index >= Solutions.Count() || !Problem)
        return;
    try {
        TQVKSolution *s = Solutions[Index];
        s->Parse();
        // The format is taken over when the whole solution is one variable. For the solution ~x it
        // is that of x; for ~x+1 the root of the tree is an addition, and the text stays empty.
        if (const auto *v = dynamic_cast<const TQVKExprVariable *>(s->Tree()))
            if (const auto *var = dynamic_cast<const TQVKVariable *>(ProblemHost()->FindObject(v->Name)))
                Text = var->GetFormat();
    } catch (const Exception &) {
        // A solution that does not parse is no error here; it simply has no format.
        Text.clear();
    }
}

double TQVKInputField::GetTolerance()
{
    if (Tol.isEmpty())
        return 0;
    try {
        // The tolerance may be an expression with variables, which are substituted when there is a
        // problem to take them from.
        TQVKExpression e(ProblemHost(), Tol);
        e.SubstituteVariables = Problem != nullptr;
        TQVKValue v;
        e.Evaluate(v);
        const double d = v.ToReal();
        // An infinite or undefined result is treated like a failed evaluation and gives 0, meaning
        // no leeway, so a bad tolerance does not accept more answers.
        return std::isfinite(d) ? d : 0;
    } catch (const Exception &) {
        return 0;
    }
}

void TQVKInputField::GetSolutionsText(bool Expand, QString &Text)
{
    QStringList lines;
    for (TQVKSolution *s : Solutions) {
        QString t = s->Text();
        if (Expand && Problem) {
            try {
                t = ProblemHost()->ExpandVariables(t);
            } catch (const Exception &) {
                // The fallback works per solution: one that cannot be expanded appears as written,
                // and the others are still expanded.
                t = s->Text();
            }
        }
        lines.append(t);
    }
    Text = lines.join(QStringLiteral("\r\n"));
}

QString TQVKInputField::LiteralText(double Value)
{
    const QString format = Format.trimmed();
    if (!Problem)
        return FloatToStr(Value);
    // The format is applied by the problem, so without one the plain conversion above is used even
    // when Format is set.
    if (!format.isEmpty())
        return ProblemHost()->FormatNumber(format, Value);
    // Hides the rounding noise of computed values: 2.9999999 lies 0.0000001 from 3 and is
    // formatted as a whole number, while 2.99 keeps its decimals.
    if (std::fabs(Value - std::round(Value)) < 1e-6)
        return ProblemHost()->FormatNumber(QStringLiteral("#"), Value);
    return FloatToStr(Value);
}

QString TQVKInputField::ReducedText(const TQVKExpr *Node)
{
    // Iterative over unary minus chains so that a long "----x" cannot
    // exhaust the stack; pairs nest only as deep as the author wrote them.
    // A node this display does not know gives nothing at all, also under
    // a minus, so that the caller shows the markup instead of a lone "-".
    QString prefix;
    while (const auto *u = dynamic_cast<const TQVKExprUnary *>(Node)) {
        // One sign per level is kept, so "--5" is shown as written and not simplified.
        prefix += QLatin1Char('-');
        Node = u->Operand.get();
    }
    if (const auto *pair = dynamic_cast<const TQVKExprOrderedPair *>(Node))
        return prefix + QLatin1Char('(') + ReducedText(pair->First.get()) + QLatin1Char(',') +
               ReducedText(pair->Second.get()) + QLatin1Char(')');
    if (const auto *literal = dynamic_cast<const TQVKExprLiteral *>(Node)) {
        TQVKValue v;
        literal->Evaluate(v);
        return prefix + LiteralText(v.ToReal());
    }
    const auto *div = dynamic_cast<const TQVKExprBinary *>(Node);
    // Just a quotient of two numbers can be reduced. Anything else gives an empty text, and
    // SolutionText then shows the markup.
    if (!div || div->Op != boDivide || !div->Left->IsNumber() || !div->Right->IsNumber())
        return QString();
    const double a = NodeNumber(div->Left.get());
    const double b = NodeNumber(div->Right.get());
    int g = 0;
    try {
        g = FloatGcd(a, b);
    } catch (const Exception &) {
        g = 0; // beyond the integer range: shown as the quotient
    }
    QString t = prefix;
    // The sign is taken once from the product and the parts are shown without theirs: -6/8 and
    // 6/-8 both get one minus in front, -6/-8 gets none.
    if (a * b < 0)
        t += QLatin1Char('-');
    if (g == 0) {
        t += LiteralText(std::fabs(a) / std::fabs(b));
    } else if (std::fabs(std::fabs(b) / g - 1) < 1e-6) {
        // The denominator divides out: for 6/3 the divisor is 3, 3/3 is 1, and 2 is shown instead
        // of a fraction over 1. The comparison allows for rounding.
        t += LiteralText(std::fabs(a) / g);
    } else {
        // For 6/8 the divisor is 2, which gives "@DIV{3;4}".
        t += QStringLiteral("@DIV{") + LiteralText(std::fabs(a) / g) + QLatin1Char(';') + LiteralText(std::fabs(b) / g) +
             QLatin1Char('}');
    }
    return t;
}

QString TQVKInputField::SolutionText(int Index)
{
    TQVKSolution *s = Solutions.Items(Index);
    // Expanded outside the try block below, so a failure here goes to the caller, while a solution
    // that does not parse becomes a notice.
    const QString expanded = Problem ? ProblemHost()->ExpandVariables(s->Text()) : s->Text();
    // Under the text rule the solution is not parsed as an expression; just its quotes are taken
    // off.
    if (Rule == arText)
        return DequoteText(expanded);
    QString text;
    TQVKExpression e(ProblemHost(), expanded);
    try {
        e.Parse();
        if (Rule == arReducedNum)
            text = ReducedText(e.Tree());
        // Empty under the other rules, and also when ReducedText does not know the expression.
        if (text.isEmpty())
            e.GetMarkup(text);
    } catch (const Exception &err) {
        // The author's mistake: the log names the field, the student sees
        // a notice (which must not be read as an equation in its turn).
        text = QStringLiteral("Error parsing: ") + expanded;
        m_Notice = true;
        if (Problem) {
            ProblemHost()->LogMessage(QStringLiteral("Solution of %1: %2").arg(Name(), text), false);
            ProblemHost()->LogMessage(err.Message, false);
        }
        return text;
    }
    if (Rule == arNumeric) {
        bool isNumber = false;
        // Without a format, markup that already reads as a number is shown as it stands.
        // ParseNumber is called for whether it throws; its result is not used.
        if (Problem && Format.trimmed().isEmpty()) {
            try {
                ProblemHost()->ParseNumber(text);
                isNumber = true;
            } catch (const Exception &) {
            }
        }
        // Anything else is computed, so the solution 1/4 is shown as 0.25, or in the field's
        // format when there is one.
        if (!isNumber) {
            try {
                TQVKValue v;
                e.Evaluate(v);
                const double d = v.ToReal();
                text = Format.trimmed().isEmpty() || !Problem ? FloatToStr(d)
                                                              : ProblemHost()->FormatNumber(Format.trimmed(), d);
            } catch (const Exception &err) {
                if (Problem)
                    ProblemHost()->LogMessage(
                        QStringLiteral("Solution of %1: Error converting solution to formatted value:").arg(Name())
                            + err.Message,
                        false);
                text = QStringLiteral("!!ERROR");
                // Without this flag, ShowCorrectAnswer would pass the error text to the editor as
                // an equation.
                m_Notice = true;
            }
        }
    }
    return text;
}

void TQVKInputField::GetCorrectAnswerText(int Index, QString &Text)
{
    // Reset once here and not in SolutionText, so that when several solutions are joined, one that
    // fails marks the whole text as a notice.
    m_Notice = false;
    if (Index >= 0) {
        Text = SolutionText(Index);
        return;
    }
    // The author's display text replaces the solutions when the field's answer as a whole is asked
    // for (a negative index); a single solution is given as it is.
    if (!DispAns.trimmed().isEmpty()) {
        Text = Problem ? ProblemHost()->ExpandVariables(DispAns.trimmed()) : DispAns.trimmed();
    } else if (AllSolutions) {
        QStringList parts;
        for (int i = 0; i < Solutions.Count(); ++i)
            parts.append(SolutionText(i));
        Text = parts.join(QLatin1Char(','));
    } else {
        // When one solution is enough, the first one stands for the answer.
        Text = SolutionText(0);
    }
}

// ---------------------------------------------------------------------------
// Properties

bool TQVKInputField::HasProperty(const QString &PropName)
{
    const QString n = PropName.toLower();
    return n.isEmpty() || n == QLatin1String("response") || n == QLatin1String("output") ||
           n == QLatin1String("correct") || n == QLatin1String("incorrect");
}

void TQVKInputField::GetProperty(const QString &PropName, TQVKValue &Value)
{
    // Still set when evaluating the response leads back to this field, for instance when its text
    // refers to the field itself. Throwing ends what would otherwise be an endless recursion.
    if (Evaluating) {
        Evaluating = false;
        throw Exception(QStringLiteral("Circular reference evalulating field <%1>").arg(Name()));
    }
    // Evaluating a property can throw, so the flag is cleared by a destructor; if it stayed set,
    // the next and harmless request would be taken for a circular one.
    struct Guard
    {
        bool &Flag;
        explicit Guard(bool &F) : Flag(F) { Flag = true; }
        ~Guard() { Flag = false; }
    } guard(Evaluating);
    const QString n = PropName.toLower();
    if (n.isEmpty() || n == QLatin1String("response")) {
        GetResponseValue(Value);
    } else if (n == QLatin1String("output")) {
        QString text;
        GetCorrectAnswerText(-1, text);
        Value = TQVKValue::FromString(text);
    } else if (n == QLatin1String("correct")) {
        Value = TQVKValue::FromBoolean(Correct);
    } else if (n == QLatin1String("incorrect")) {
        // Simply the opposite of Correct, and so also true for a cleared field that has not been
        // checked.
        Value = TQVKValue::FromBoolean(!Correct);
    } else if (n == QLatin1String("input")) {
        QString text;
        GetResponseText(text);
        Value = TQVKValue::FromString(text);
    } else {
        TQVKNamedObject::GetProperty(PropName, Value);
    }
}

void TQVKInputField::GetPropertyText(const QString &PropName, QString &Text)
{
    // The response is given as text without evaluating it, so this also works for one that does
    // not parse, and it comes in brackets when all solutions are asked for.
    if (PropName.isEmpty() || PropName.compare(QLatin1String("response"), Qt::CaseInsensitive) == 0) {
        GetResponseText(Text);
        return;
    }
    TQVKValue value;
    GetProperty(PropName, value);
    Text = value.ToText();
}

void TQVKInputField::GetPropertyAsExpression(const QString &PropName, TQVKValue &Value)
{
    // The response is given as the student would see it; the other properties have one form and
    // come from GetProperty.
    if (PropName.isEmpty() || PropName.compare(QLatin1String("response"), Qt::CaseInsensitive) == 0)
        GetResponseDisplayValue(Value);
    else
        GetProperty(PropName, Value);
}

// ---------------------------------------------------------------------------
// Controls

QObject *TQVKInputField::CreateControl(QObject *View, const QString &Params, const QString &PropertyName)
{
    return MakeKindControl(*this, View, Params, PropertyName);
}

void TQVKInputField::UpdateControl(QObject *View, QObject *Control, int &Baseline)
{
    UpdateKindControl(*this, View, Control, Baseline);
}
