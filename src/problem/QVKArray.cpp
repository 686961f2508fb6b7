/*
 * Holds a list of expressions and evaluates them, when first needed, into one array value. Adding
 * or deleting an entry drops that value, and the next GetLength, GetItem or GetProperty has
 * BuildValue make it again. Text and control output go through GetProperty and so share its index
 * rules and exceptions. Positions in property names count from 1, those in GetItem, AddData and
 * DeleteData from 0.
 */
#include "problem/QVKArray.h"

#include "expr/QVKData.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"

#include <cmath>
#include <limits>

namespace {

// Every character up to code 32 is blank, so tabs and line breaks count as well as spaces. Empty
// text is blank too.
bool IsBlankText(const QString &Text)
{
    for (const QChar c : Text)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

TQVKArray::TQVKArray(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) { ElementName = QStringLiteral("array"); }

TQVKArray::~TQVKArray() = default;

void TQVKArray::SetProblem(TQVKProblem *AProblem)
{
    TQVKNamedObject::SetProblem(AProblem);
    // Each entry keeps the problem it was created with, so entries added earlier must be moved to
    // the new one here.
    for (auto &e : Data)
        e->Problem = AProblem;
}

void TQVKArray::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    Value = TQVKValue();
    Format = Element.Attribute(QStringLiteral("format"));
    // Blank entries between others stay, to keep the positions: the expressions 1, blank, 3, blank
    // leave three entries.
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.Name().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            AddData(child.Attribute(QStringLiteral("expr")));
    // Trailing empty rows of the author's table are not entries.
    while (!Data.empty() && IsBlankText(Data.back()->Text()))
        Data.pop_back();
}

void TQVKArray::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    if (!Format.isEmpty())
        Element.SetAttribute(QStringLiteral("format"), Format);
    for (const auto &e : Data)
        Element.AppendElement(QStringLiteral("data")).SetAttribute(QStringLiteral("expr"), e->Text());
}

void TQVKArray::ResetValue()
{
    TQVKNamedObject::ResetValue();
    Value = TQVKValue();
}

void TQVKArray::Clear()
{
    TQVKNamedObject::Clear();
    Data.clear();
    Value = TQVKValue();
}

// A negative position, or one at or past the end, appends. With three entries, 1 inserts before
// the second and 3 appends.
void TQVKArray::AddData(const QString &Text, int Position)
{
    auto e = std::make_unique<TQVKExpression>(Problem, Text);
    if (Position < 0 || size_t(Position) >= Data.size())
        Data.push_back(std::move(e));
    else
        Data.insert(Data.begin() + Position, std::move(e));
    Value = TQVKValue();
}

void TQVKArray::DeleteData(int Index)
{
    if (Index >= 0 && size_t(Index) < Data.size())
        Data.erase(Data.begin() + Index);
    Value = TQVKValue();
}

// Keeps the number itself beside its formatted text. Items that are not numbers, and all items
// when there is no format or no problem, pass unchanged.
TQVKValue TQVKArray::FormatItem(const TQVKValue &Item)
{
    if (!Item.IsNumber() || IsBlankText(Format) || !Problem)
        return Item;
    const double x = Item.ToReal();
    return TQVKValue::FromData(x, Problem->FormatNumber(Format, x));
}

// Value doubles as the mark that the array is built, so a change in a variable that an entry uses
// shows only after the value is dropped. An entry that gives a list is spread out: 1, a list of 2
// and 3, and 4 make four items from three entries.
void TQVKArray::BuildValue()
{
    if (!Value.IsEmpty())
        return;
    TQVKValueArray items;
    items.reserve(Data.size());
    const TQVKValue nan = TQVKValue::FromReal(std::numeric_limits<double>::quiet_NaN());
    TQVKObjectManager *manager = GetObjectManager();
    for (const auto &e : Data) {
        // An entry's failure costs only its own item (or the items of the
        // list it would have given that were not stored yet).
        const int depthFailures = manager ? manager->DepthFailures() : 0;
        try {
            TQVKValue v;
            e->Evaluate(v);
            if (v.IsArray()) {
                for (int i = 0; i < v.Count(); ++i)
                    items.push_back(FormatItem(v.Item(i)));
            } else {
                items.push_back(FormatItem(v));
            }
        } catch (const std::exception &) {
            // Not the entry's own fault when a chain below it was too deep:
            // the whole array stands on it, and fails.
            if (manager && manager->DepthFailures() != depthFailures)
                throw;
            items.push_back(nan);
        }
    }
    // Stored only when all entries are done, so an exception passed on above leaves no half-built
    // array.
    Value = TQVKValue::FromArray(std::move(items));
}

int TQVKArray::GetLength()
{
    BuildValue();
    return Value.Count();
}

void TQVKArray::GetItem(int Index, TQVKValue &AValue)
{
    BuildValue();
    AValue = Value.Item(Index);
}

// Accepts a number of any size, since only GetProperty tests the range. Index expressions that
// GetProperty could evaluate are not recognized here.
bool TQVKArray::HasProperty(const QString &PropName)
{
    if (PropName.compare(QLatin1String("length"), Qt::CaseInsensitive) == 0)
        return true;
    if (PropName.isEmpty())
        return false;
    for (const QChar c : PropName)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// An empty name gives the whole array. Any name but length is evaluated as an expression, so an
// index may use variables. With three items, "2" gives Item(1), while "0" and "4" throw.
void TQVKArray::GetProperty(const QString &PropName, TQVKValue &AValue)
{
    BuildValue();
    if (PropName.isEmpty()) {
        AValue = Value;
        return;
    }
    if (PropName.compare(QLatin1String("length"), Qt::CaseInsensitive) == 0) {
        AValue = TQVKValue::FromInteger(Value.Count());
        return;
    }
    int n = 0;
    try {
        TQVKExpression e = TQVKExpression::CreateWithVariables(Problem);
        e.SetText(PropName);
        TQVKValue v;
        e.Evaluate(v);
        bool ok = false;
        n = v.ToText().trimmed().toInt(&ok);
        // This does not leave the method: the catch below turns it, like a failed evaluation, into
        // the one index message.
        if (!ok)
            throw Exception(QString());
    } catch (const std::exception &) {
        throw Exception(QStringLiteral("Array index is not an integer"));
    }
    if (n < 1 || n > Value.Count())
        throw Exception(QStringLiteral("Array index is out of bounds"));
    AValue = Value.Item(n - 1);
}

// An item that cannot be turned into text costs only its own place in the list; a failure in
// GetProperty goes to the caller.
void TQVKArray::GetPropertyText(const QString &PropName, QString &Text)
{
    TQVKValue v;
    GetProperty(PropName, v);
    if (!v.IsArray()) {
        Text = v.ToText();
        return;
    }
    QStringList texts;
    for (int i = 0; i < v.Count(); ++i) {
        try {
            texts << v.Item(i).ToText();
        } catch (const std::exception &) {
            texts << QStringLiteral("!!ERROR");
        }
    }
    Text = texts.join(QLatin1Char(','));
}

QObject *TQVKArray::CreateControl(QObject *View, const QString &, const QString &PropertyName)
{
    IQVKValueControls *controls = ValueControls();
    return controls ? controls->CreateArrayControl(Problem, View, PropertyName) : nullptr;
}

void TQVKArray::UpdateControl(QObject *, QObject *Control, int &)
{
    IQVKValueControls *controls = ValueControls();
    QString property;
    if (!Control || !controls || !controls->IsArrayControl(Control, property))
        return;
    controls->PrepareArrayControl(Control);
    try {
        QString text;
        GetPropertyText(property, text);
        controls->SetText(Control, text);
    } catch (const std::exception &e) {
        // A position out of range, or a text the label cannot show.
        const auto *error = dynamic_cast<const Exception *>(&e);
        // Exception carries its text in Message; for other exceptions only what() is at hand.
        controls->ShowError(Control, error ? error->Message : QString::fromLocal8Bit(e.what()));
    }
}
