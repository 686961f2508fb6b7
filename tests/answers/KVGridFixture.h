#pragma once
// A small grid in a window between two other controls, driven by real key
// and mouse events sent where the window would send them (the focus widget,
// the child under the pointer).
//
// The grid has 6 columns of 50 pixels and 5 rows of 20 (row 0 fixed), grid
// lines 1 pixel wide, and these spans:
//   row 1: columns 1-3 (span 3 at column 1)
//   row 2: columns 4-5 (span 2 reaching the last column)
//   row 3: span 4 at column 3, reaching past the last column
//   row 4: column 2 answers GetColSpan 0
// Column 0 of every row is a pick-list cell, cell (4, 4) an ellipsis cell;
// the rest are plain.

#include "answers/controls/KVGrid.h"

#include "support/WidgetApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using TCell = std::pair<int, int>; // column, row

class TTestGrid : public TKVDrawGrid
{
public:
    explicit TTestGrid(QWidget *Parent) : TKVDrawGrid(Parent)
    {
        SetColCount(6);
        SetRowCount(5);
        SetFixedCols(0);
        SetFixedRows(1);
        SetDefaultColWidth(50);
        SetDefaultRowHeight(20);
        SetGridLineWidth(1);
        OnDrawCell = [this](int c, int r, const QRect &rect, TGridDrawState) { Drawn.push_back({{c, r}, rect}); };
    }

    std::map<TCell, int> Spans{{{1, 1}, 3}, {{4, 2}, 2}, {{3, 3}, 4}, {{2, 4}, 0}};
    std::set<TCell> Refused;
    std::map<TCell, QString> Texts;
    std::map<TCell, TCellBorders> Insets;
    QStringList Choices{"Cash", "Capital", "Accounts payable", "Accounts receivable", "Revenue"};
    // The cell FindNextEditableCell names; none: the grid walks its tab stops.
    std::function<bool(bool Backward, int &ACol, int &ARow)> NextEditable;
    bool Modifiable = true;

    std::vector<std::pair<TCell, QRect>> Drawn;
    std::vector<TCell> Asked; // every SelectCell
    std::vector<TCell> Written;
    int EditorClicks = 0;
    int ButtonClicks = 0;
    QRect LastPaint;

    using TKVCustomGrid::FocusCell;

    TKVInplaceEditList *Editor() const { return dynamic_cast<TKVInplaceEditList *>(InplaceEditor()); }
    TCell Current() const { return {Col(), Row()}; }
    void Place(int ACol, int ARow) { SetSelection({ACol, ARow, ACol, ARow}); }

protected:
    int GetColSpan(int ACol, int ARow) const override
    {
        auto it = Spans.find({ACol, ARow});
        return it == Spans.end() ? 1 : it->second;
    }
    bool SelectCell(int ACol, int ARow) override
    {
        Asked.push_back({ACol, ARow});
        return !Refused.count({ACol, ARow});
    }
    void GetCellBorders(int ACol, int ARow, TCellBorders &R) const override
    {
        auto it = Insets.find({ACol, ARow});
        R = it == Insets.end() ? TCellBorders{} : it->second;
    }
    void EditorCellClick() override { ++EditorClicks; }
    bool FindNextEditableCell(bool Backward, int &ACol, int &ARow) override
    {
        return NextEditable ? NextEditable(Backward, ACol, ARow) : false;
    }
    QString GetEditText(int ACol, int ARow) override
    {
        auto it = Texts.find({ACol, ARow});
        return it == Texts.end() ? QString() : it->second;
    }
    void SetEditText(int ACol, int ARow, const QString &Value) override
    {
        Texts[{ACol, ARow}] = Value;
        Written.push_back({ACol, ARow});
    }
    TEditStyle GetEditStyle(int ACol, int ARow) override
    {
        if (ACol == 0)
            return esPickList;
        return ACol == 4 && ARow == 4 ? esEllipsis : esSimple;
    }
    bool CanEditModify() const override { return Modifiable; }
    TKVInplaceEdit *CreateEditor() override
    {
        auto *e = new TKVInplaceEditList(this);
        e->OnGetPickListItems = [this](int, int, QStringList &Items) { Items = Choices; };
        e->OnEditButtonClick = [this] { ++ButtonClicks; };
        return e;
    }
    void paintEvent(QPaintEvent *Event) override
    {
        LastPaint = LastPaint.isNull() ? Event->rect() : LastPaint.united(Event->rect());
        TKVDrawGrid::paintEvent(Event);
    }
};

class KVGridTest : public ::testing::Test
{
protected:
    KVGridTest()
    {
        Window.resize(420, 220);
        Before = new QLineEdit(&Window);
        Before->setGeometry(0, 0, 100, 20);
        Grid = new TTestGrid(&Window);
        Grid->setGeometry(10, 30, 306, 105);
        Grid->setAccessibleName(QStringLiteral("Journal"));
        After = new QPushButton(QStringLiteral("Check"), &Window);
        After->setGeometry(10, 180, 80, 24);
        Window.show();
        Window.activateWindow();
        QApplication::setActiveWindow(&Window);
        Grid->setFocus();
        QApplication::processEvents();
    }

    // Editing with the editor always shown, as the accounting grid does.
    void AlwaysEdit()
    {
        Grid->SetOptions(Grid->Options() | goEditing | goAlwaysShowEditor | goTabs);
        Grid->setFocus();
        Grid->ShowEditor();
        QApplication::processEvents();
    }

    static void Key(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString())
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QKeyEvent press(QEvent::KeyPress, K, Mods, Text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, K, Mods, Text);
        QApplication::sendEvent(target, &release);
    }
    static void Type(const QString &Text)
    {
        for (QChar c : Text)
            Key(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : int(c.unicode()), Qt::NoModifier, QString(c));
    }

    // A left click at a client point of the grid, given to the child under
    // it as the window would.
    void Click(QPoint Client, bool Double = false)
    {
        QPoint at = Grid->ClientToWidget(Client);
        QWidget *target = Grid->childAt(at);
        if (!target)
            target = Grid;
        QPoint local = target->mapFrom(Grid, at);
        QPoint global = target->mapToGlobal(local);
        auto send = [&](QEvent::Type Type, Qt::MouseButtons Buttons) {
            QMouseEvent e(Type, QPointF(local), QPointF(global), Qt::LeftButton, Buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (Double) {
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
        }
    }
    // The middle of a column on a row, in client coordinates.
    static QPoint Middle(int ACol, int ARow) { return {ACol * 51 + 25, ARow * 21 + 10}; }

    // The application exists before the first widget member is made.
    QApplication *App = TestWidgetApp();
    QWidget Window;
    QLineEdit *Before;
    TTestGrid *Grid;
    QPushButton *After;
};
