/*
 * Holds a grid of cell texts for a time line and turns it into the texts to show. Reading starts
 * from an empty grid of the size the element names, then ReadRow and CellAt enlarge it where the
 * document holds more, up to the row and cell caps. EvaluateCells builds a separate grid on each
 * call, so the stored expressions stay as written and WriteToXML saves them unevaluated. Making
 * and refreshing the control is handed on to the shared control kinds functions.
 */
#include "answers/QVKTimeline.h"

#include "answers/AnswerControlKinds.h"

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "utils/AttrReaders.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsTag(TXmlNode Node, const char *Tag)
{
    return Node.IsElement() && Node.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0;
}

TStringArray EmptyRow(int Cells)
{
    TStringArray row;
    row.reserve(Cells);
    for (int i = 0; i < Cells; ++i)
        row.append(QString());
    return row;
}

// The text an element of a list shows: NaN and what has no text (a nested
// list, null) show empty.
QString ElementText(const TQVKValue &Element)
{
    if (Element.IsReal() && std::isnan(Element.AsReal()))
        return QString();
    try {
        return Element.ToText();
    } catch (const std::exception &) {
        return QString();
    }
}

} // namespace

TQVKTimeline::TQVKTimeline(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("Timeline");
    Clear();
}

// Another time line is copied field by field without the base's Assign, which runs only for a
// source of some other type. The target keeps the problem it already belongs to and takes the
// source's only when it has none.
void TQVKTimeline::Assign(const TQVKNamedObject *Source)
{
    if (const auto *t = dynamic_cast<const TQVKTimeline *>(Source)) {
        Comments = t->Comments;
        Cells = t->Cells;
        BaseWidth = t->BaseWidth;
        Gap = t->Gap;
        DataRows = t->DataRows;
        DataCols = t->DataCols;
        if (!Problem)
            Problem = t->Problem;
        return;
    }
    TQVKNamedObject::Assign(Source);
}

void TQVKTimeline::Clear()
{
    TQVKNamedObject::Clear();
    DataRows = 3;
    DataCols = 5;
    Cells.assign(DataRows, EmptyRow(DataCols));
}

// The flag lets one message through until ReadFromXML clears it, so a document with hundreds of
// surplus cells gives a single warning.
void TQVKTimeline::Warn(const QString &Message)
{
    if (m_CapWarned)
        return;
    m_CapWarned = true;
    if (Problem)
        ProblemHost()->LogWarning(Message);
}

// The pointer goes into Cells and holds only until the next call that enlarges the grid, so
// callers write through it at once. Rows grow one by one, not together: a grid of 3 rows asked for
// row 4 gets rows 3 and 4 as empty lists, and only row 4 is then filled up to the wanted cell.
QString *TQVKTimeline::CellAt(int Row, int Col)
{
    if (Row >= MaxTimelineRows || Col >= MaxTimelineCells) {
        Warn(QStringLiteral("Time line %1 keeps at most %2 rows of %3 cells; the rest is left out.")
                 .arg(Name())
                 .arg(MaxTimelineRows)
                 .arg(MaxTimelineCells));
        return nullptr;
    }
    if (Row >= int(Cells.size()))
        Cells.resize(Row + 1);
    TStringArray &row = Cells[Row];
    while (row.size() <= Col)
        row.append(QString());
    return &row[Col];
}

void TQVKTimeline::ReadRow(TXmlNode Element, int Row)
{
    if (QString *label = CellAt(Row, 0))
        *label = Element.Attribute(QStringLiteral("label"));
    int col = 1;
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!IsTag(child, "data"))
            continue;
        QString *cell = CellAt(Row, col++);
        // The column only rises, so once one cell is past the cap the rest of the row would be
        // too.
        if (!cell)
            break;
        *cell = child.Attribute(QStringLiteral("value"));
    }
}

void TQVKTimeline::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    m_CapWarned = false;
    BaseWidth = AttrToInt(Element.Attribute(QStringLiteral("basewidth")), 60);
    Gap = AttrToInt(Element.Attribute(QStringLiteral("gap")), 4);
    DataRows = AttrToInt(Element.Attribute(QStringLiteral("datarows")), 3);
    DataCols = AttrToInt(Element.Attribute(QStringLiteral("datacols")), 5);
    if (DataRows > MaxTimelineRows || DataCols > MaxTimelineCells)
        Warn(QStringLiteral("Time line %1 keeps at most %2 rows of %3 cells; the rest is left out.")
                 .arg(Name())
                 .arg(MaxTimelineRows)
                 .arg(MaxTimelineCells));
    // Clamped before the grid is made, so a negative count gives no rows or cells and a huge one
    // allocates no more than the caps.
    DataRows = std::clamp(DataRows, 0, MaxTimelineRows);
    DataCols = std::clamp(DataCols, 0, MaxTimelineCells);
    Cells.assign(DataRows, EmptyRow(DataCols));
    // Series take rows 1, 2, 3 in document order, wherever the periods element stands, because
    // that one is always read into row 0.
    int series = 1;
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (IsTag(child, "periods"))
            ReadRow(child, 0);
        else if (IsTag(child, "dataseries"))
            ReadRow(child, series++);
    }
}

void TQVKTimeline::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    Element.SetAttribute(QStringLiteral("basewidth"), QString::number(BaseWidth));
    Element.SetAttribute(QStringLiteral("gap"), QString::number(Gap));
    Element.SetAttribute(QStringLiteral("datarows"), QString::number(DataRows));
    Element.SetAttribute(QStringLiteral("datacols"), QString::number(DataCols));
    for (size_t r = 0; r < Cells.size(); ++r) {
        const TStringArray &row = Cells[r];
        TXmlNode e = Element.AppendElement(r == 0 ? QStringLiteral("periods") : QStringLiteral("dataseries"));
        e.SetAttribute(QStringLiteral("label"), row.value(0));
        for (int c = 1; c < row.size(); ++c)
            e.AppendElement(QStringLiteral("data")).SetAttribute(QStringLiteral("value"), row[c]);
    }
}

TStringArray2D TQVKTimeline::EvaluateCells()
{
    TStringArray2D grid;
    grid.reserve(Cells.size());
    TQVKExpression expression(ProblemHost());
    expression.BlankIsZero = true;
    for (const TStringArray &row : Cells) {
        TStringArray out;
        for (const QString &text : row) {
            if (out.size() >= MaxTimelineCells)
                break;
            bool spread = false;
            try {
                expression.SetText(text);
                TQVKValue value;
                expression.Evaluate(value);
                if (value.IsArray()) {
                    spread = true;
                    // HighBound is the last index, hence the inclusive test. A row with a label, a
                    // list of three and then "x" gives five cells, with "x" moved from position 2
                    // to position 4.
                    for (int i = 0; i <= value.HighBound() && out.size() < MaxTimelineCells; ++i)
                        out.append(ElementText(value.Item(i)));
                }
            } catch (const std::exception &) {
                // Not a list: the cell shows its text.
            }
            if (spread)
                continue;
            // Reached by plain text, by expressions that give a single value and by those that
            // fail: the result of the evaluation is dropped, and the cell's own text is shown with
            // its variables expanded.
            QString shown = text;
            if (Problem) {
                try {
                    shown = ProblemHost()->ExpandVariables(text);
                } catch (const std::exception &) {
                    shown = text;
                }
            }
            out.append(shown);
        }
        grid.push_back(std::move(out));
    }
    return grid;
}

QObject *TQVKTimeline::CreateControl(QObject *View, const QString &Params, const QString &PropertyName)
{
    return MakeKindControl(*this, View, Params, PropertyName);
}

void TQVKTimeline::UpdateControl(QObject *View, QObject *Control, int &Baseline)
{
    UpdateKindControl(*this, View, Control, Baseline);
}
