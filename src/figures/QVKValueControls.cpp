/*
 * Builds and updates the widgets that show a value inside the text: a math image control for a
 * variable, a label carrying a property name for an array. Controls travel as plain QObject
 * pointers, and a dynamic_cast finds out what each one is. SetText, ShowError and ShowMathText
 * share the label's tool tip and text mode and set both before or with the text, so an error shown
 * earlier leaves no trace in the value that follows it.
 */
#include "figures/QVKValueControls.h"

#include "figures/MathImage.h"
#include "figures/MathImageControl.h"
#include "problem/IQVKProblemHost.h"

namespace {

QWidget *ParentOf(QObject *View) { return qobject_cast<QWidget *>(View); }

// The problem's number settings, so that "@CNUM{1200}" shows with the
// problem's thousands separator and "@CURR{...}" with its currency.
void ApplyNumberSettings(TKVEqDocument *Document, IQVKProblemHost *Problem, bool Currency)
{
    // Without a problem the document keeps the number settings it was made with.
    if (!Problem)
        return;
    Document->SIComma = Problem->SICommaFormatting();
    Document->SICommaChar = Problem->GetSICommaChar();
    Document->SICommaDecimal = Problem->SICommaDecimal();
    // The cast goes by number, so both enumerations must give a currency the same value.
    if (Currency)
        Document->CurrencyType = TKVEqCurrency(int(Problem->CurrencyType()));
}


// Null for a null pointer and for an object that is no equation label; callers then skip their
// label work.
TQVKEqLabel *Label(QObject *Control) { return dynamic_cast<TQVKEqLabel *>(Control); }

} // namespace

QObject *TQVKValueControls::CreateVariableControl(IQVKProblemHost *Problem, QObject *View)
{
    auto *control = new TMathImageControl(ParentOf(View));
    control->setAccessibleName(QStringLiteral("Value"));
    control->SetEqFont(Problem ? Problem->FirstStyleFont() : TKVEqFont());
    ApplyNumberSettings(control->EqDocument(), Problem, true);
    control->setEnabled(false);
    control->SetTransparent(true);
    control->SetAutoSize(false);
    control->resize(1, 1);
    return control;
}

QObject *TQVKValueControls::CreateArrayControl(IQVKProblemHost *Problem, QObject *View, const QString &PropertyName)
{
    auto *label = new TQVKArrayLabel(PropertyName, ParentOf(View));
    // Texts among the items are words, not function names.
    label->EqDocument()->SetInterpretFunctions(false);
    ApplyNumberSettings(label->EqDocument(), Problem, false);
    label->SetEqFont(Problem ? Problem->FirstStyleFont() : TKVEqFont());
    label->SetAutoSize(true);
    return label;
}

bool TQVKValueControls::IsVariableControl(QObject *Control) const
{
    return dynamic_cast<TMathImageControl *>(Control) != nullptr;
}

bool TQVKValueControls::IsArrayControl(QObject *Control, QString &PropertyName) const
{
    auto *label = dynamic_cast<TQVKArrayLabel *>(Control);
    // PropertyName is written only on success. An empty name is a valid answer (the whole list),
    // so callers must go by the return value.
    if (label)
        PropertyName = label->PropertyName;
    return label != nullptr;
}

void TQVKValueControls::SetText(QObject *Control, const QString &Text)
{
    TQVKEqLabel *label = Label(Control);
    if (!label)
        return;
    // Removes the message a previous ShowError left, and leaves text mode so that Text is read as
    // an equation again.
    label->setToolTip(QString());
    label->SetTextMode(false);
    label->SetText(Text);
}

void TQVKValueControls::ShowError(QObject *Control, const QString &Message)
{
    TQVKEqLabel *label = Label(Control);
    if (!label)
        return;
    // Shown as written: "!" would start no equation.
    label->SetTextMode(true);
    label->SetText(QStringLiteral("!ERROR"));
    label->setToolTip(Message);
}

void TQVKValueControls::ShowMathText(TQVKProblem *Problem, QObject *Control, const QString &Text)
{
    // A temporary math image does the work: it takes the problem and the expression, updates
    // Control once and is destroyed on return.
    TQVKMathImage image(nullptr);
    image.SetProblem(Problem);
    image.Expr = Text;
    if (auto *label = Label(Control)) {
        label->setToolTip(QString());
        label->SetTextMode(false);
    }
    // UpdateControl reports a baseline here, which this caller drops.
    int baseline = 0;
    image.UpdateControl(nullptr, Control, baseline);
}

void TQVKValueControls::SetAutoSize(QObject *Control, bool AutoSize)
{
    TQVKEqLabel *label = Label(Control);
    if (!label)
        return;
    label->SetAutoSize(AutoSize);
    // Without auto size the label is collapsed to nothing, and it stays so until something gives
    // it a size.
    if (!AutoSize)
        label->resize(0, 0);
    // The equation's size is not the picture's: a shown picture keeps its own.
    if (auto *math = dynamic_cast<TMathImageControl *>(label); math && AutoSize && math->Image())
        math->resize(math->Image()->size());
}

void TQVKValueControls::PrepareArrayControl(QObject *Control)
{
    TQVKEqLabel *label = Label(Control);
    if (!label)
        return;
    label->setEnabled(false);
    label->Color = QColor(255, 255, 255);
    label->SetTransparent(true);
}
