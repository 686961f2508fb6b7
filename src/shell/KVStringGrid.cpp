#include "shell/KVStringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>

namespace {

// Lays Text out word-wrapped in Width; answers the height used, and when
// Painter is given draws the lines at Origin until MaxHeight, the last one
// that fits ending in an ellipsis when text is left over.
int WrapText(const QString &Text, const QFont &Font, int Width, QPainter *Painter = nullptr, QPointF Origin = {},
             int MaxHeight = 0)
{
    const QFontMetrics fm(Font);
    QTextLayout layout(Text, Font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, Width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (Painter) {
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const bool last = i + 1 == layout.lineCount();
            const bool nextFits = line.y() + line.height() * 2 <= MaxHeight;
            if (!last && !nextFits) {
                const QString rest = Text.mid(line.textStart()).simplified();
                Painter->drawText(QPointF(Origin.x(), Origin.y() + line.y() + fm.ascent()),
                                  fm.elidedText(rest, Qt::ElideRight, Width));
                break;
            }
            line.draw(Painter, Origin);
        }
    }
    return int(std::ceil(y));
}

class TWrapDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QStyleOptionViewItem opt = Option;
        initStyleOption(&opt, Index);
        const QString text = opt.text;
        opt.text.clear();
        // Background and selection as usual, then the wrapped text.
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, opt.widget);
        Painter->save();
        Painter->setClipRect(Option.rect);
        Painter->setPen(Option.state & QStyle::State_Selected ? Option.palette.color(QPalette::HighlightedText)
                                                             : Option.palette.color(QPalette::Text));
        WrapText(text, Option.font, Option.rect.width() - 4, Painter, QPointF(Option.rect.left() + 2, Option.rect.top() + 2),
                 Option.rect.height() - 2);
        Painter->restore();
    }
};

} // namespace

TKVStringGrid::TKVStringGrid(QWidget *Parent) : QTableWidget(Parent)
{
    setItemDelegate(new TWrapDelegate(this));
    setWordWrap(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    verticalHeader()->setMinimumSectionSize(DefaultRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (AutoRowHeights) {
            AutoSizeRows();
            viewport()->update();
        }
    });
}

int TKVStringGrid::CellTextHeight(const QString &Text, int Width) const
{
    if (Text.isEmpty())
        return 0;
    return WrapText(Text, font(), Width);
}

void TKVStringGrid::AutoSizeRows()
{
    // A cell is painted inside the grid line that ends its column: its text
    // is measured in the width it is painted in, or a text that just fits
    // the column counts as one line and is painted cut short on two.
    const int line = showGrid() ? 1 : 0;
    for (int r = 0; r < rowCount(); ++r) {
        int tallest = 0;
        for (int c = 0; c < columnCount(); ++c)
            tallest = std::max(tallest, CellTextHeight(Cell(r, c), columnWidth(c) - line - 4));
        setRowHeight(r, std::max(DefaultRowHeight, tallest + 4));
    }
}

QString TKVStringGrid::Cell(int Row, int Col) const
{
    const QTableWidgetItem *i = item(Row, Col);
    return i ? i->text() : QString();
}

void TKVStringGrid::SetCell(int Row, int Col, const QString &Text)
{
    if (QTableWidgetItem *i = item(Row, Col))
        i->setText(Text);
    else
        setItem(Row, Col, new QTableWidgetItem(Text));
}
