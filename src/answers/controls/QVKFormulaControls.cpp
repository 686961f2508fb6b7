// The formula's controls: a read-only equation label, or a read-only
// equation editor hosting the answer editors of its "@INPUT" boxes.

#include "answers/controls/QVKFormulaControls.h"

#include "answers/QVKFormula.h"
#include "answers/controls/LineFollowsControl.h"

#include "figures/QVKEqControls.h"
#include "platform/richtext/RVHost.h"
#include "problem/IQVKProblemHost.h"
#include "utils/Exceptions.h"


namespace {

QColor ToQColor(TColor C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }

void ApplySettings(IQVKProblemHost *Problem, TKVEqDocument *Doc)
{
    if (!Problem)
        return;
    Doc->SetItalicizeVariables(Problem->ItalicizesVariables());
    Doc->EmptyBoxPen.Color = ToQColor(Problem->GetActiveBorderColor());
    Doc->SIComma = Problem->SICommaFormatting();
    Doc->SICommaChar = Problem->GetSICommaChar();
    Doc->SICommaDecimal = Problem->SICommaDecimal();
}

// Setting even an empty hint tells the widget and its accessible object of
// the change, which thousands of formulas on a page pay for at each refresh.
void ClearHint(QWidget *W)
{
    if (!W->toolTip().isEmpty())
        W->setToolTip(QString());
}

QString MessageOf(const std::exception &E)
{
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        return e->Message;
    return QString::fromLocal8Bit(E.what());
}

// The embedded editor for an "@INPUT" box: the answer editor of the named
// input field; null for an unknown name or another kind of object.
TKVEqEditor *CreateEmbeddedEditor(IQVKProblemHost *Problem, QObject *View, const QString &Name)
{
    if (!Problem)
        return nullptr;
    QString name = Name;
    QObject *control = Problem->CreateObjectControl(View, name, QString());
    if (auto *editor = dynamic_cast<TKVEqEditor *>(control))
        return editor;
    // An error label for an unknown name, or the control of another kind of
    // object: nothing is embedded, and the control the page made goes.
    Problem->ForgetControl(control);
    delete control;
    return nullptr;
}

} // namespace

QObject *CreateFormulaControl(TQVKFormula &Formula, QObject *View, const QString &, const QString &)
{
    IQVKProblemHost *Problem = Formula.ProblemHost();
    const TKVEqFont font = Problem ? Problem->FirstStyleFont() : TKVEqFont();
    if (!TQVKFormula::HasInput(Formula.ExpandedExpr())) {
        auto *label = new TQVKEqLabel;
        ApplySettings(Problem, label->EqDocument());
        label->SetTransparent(true);
        label->SetAutoSize(false);
        label->resize(1, 1);
        label->setEnabled(false);
        label->SetEqFont(font);
        // Its values may take more or less room when they change.
        LayOutLineOnResize(Problem, label);
        return label;
    }
    auto *editor = new TQVKEqEditor;
    ApplySettings(Problem, editor->EqDocument());
    QPointer<QObject> view(View);
    editor->OnCreateEditor = [&Formula, view](TKVEqEditor *, const QString &AName) {
        return CreateEmbeddedEditor(Formula.ProblemHost(), view.data(), AName);
    };
    // It grows and shrinks with the boxes the student fills.
    LayOutLineOnResize(Problem, editor);
    editor->SetReadOnly(true);
    editor->SetAutoSize(false);
    editor->resize(1, 1);
    editor->SetEqFont(font);
    return editor;
}

void UpdateFormulaControl(TQVKFormula &Formula, QObject *, QObject *Control, int &)
{
    IQVKProblemHost *Problem = Formula.ProblemHost();
    const bool DoFunc = Formula.DoFunc;
    const bool CommaNumbers = Formula.CommaNumbers;
    const QString text = Formula.ExpandedExpr();
    if (auto *label = dynamic_cast<TQVKEqLabel *>(Control)) {
        label->EqDocument()->SetInterpretFunctions(DoFunc);
        label->EqDocument()->AllowCommaNumbers = CommaNumbers;
        ClearHint(label);
        try {
            label->SetText(text);
        } catch (const std::exception &e) {
            // The label shows "!!ERROR"; the parser's reason is its hint.
            label->setToolTip(MessageOf(e));
        }
        label->AutoSizeToText();
        return;
    }
    auto *editor = dynamic_cast<TKVEqEditor *>(Control);
    if (!editor)
        return;
    editor->EqDocument()->SetInterpretFunctions(DoFunc);
    editor->EqDocument()->AllowCommaNumbers = CommaNumbers;
    ClearHint(editor);
    try {
        if (editor->GetText() != text)
            editor->SetText(text);
    } catch (const std::exception &e) {
        editor->setToolTip(MessageOf(e));
        try {
            // The same mark as the label's, not a quoted text.
            editor->SetText(QStringLiteral("!!ERROR"));
        } catch (const std::exception &) {
        }
    }
    editor->SetAutoSize(true);
    // Each embedded answer editor is refreshed by its object and set on the
    // formula's baseline.
    for (int i = 0; i < editor->EqDocument()->GetControlCount(); ++i) {
        QObject *embedded = editor->EqDocument()->GetControl(i);
        TQVKControlInfo *info = Problem ? Problem->FindControlInfo(embedded) : nullptr;
        if (!info || !info->Object)
            continue;
        int baseline = 0;
        info->Object->UpdateControl(nullptr, embedded, baseline);
        int descent = 0;
        if (auto *hosted = dynamic_cast<IRVHostedControl *>(embedded); hosted && hosted->GetBaselineDescent(descent))
            baseline -= descent;
        editor->EqDocument()->SetControlOffset(embedded, baseline);
    }
    // The offsets change where the boxes sit: the equation is laid out
    // again before the editor takes its new size.
    editor->EqDocument()->Invalidate();
    editor->update();
    editor->SetAutoSize(false);
    editor->SetAutoSize(true);
}
