#pragma once
// A problem holding accounting tables, and a grid stand-in that records
// what the check asks of the grid control.

#include "AnswerFixture.h"
#include "answers/QVKAccountingTable.h"
#include "support/WrittenXml.h"

#include <QObject>

// What the check asks of the grid, recorded; "editing" as the test sets it.
class FakeAccountingGrid : public QObject, public IQVKAccountingGrid
{
public:
    bool EditingWithText = false;
    int Hidden = 0;
    QList<QPoint> Shown;
    bool FailToShow = false;
    bool IsEditingWithText() const override { return EditingWithText; }
    void HideCellEditor() override { ++Hidden; }
    void ShowCellEditor(int Col, int Row) override
    {
        Shown.append(QPoint(Col, Row));
        if (FailToShow)
            throw Exception(QStringLiteral("no editor"));
    }
    void RefreshCells() override {}
    void LockAnswers() override {}
    bool CurrentCellMiddle(int &) const override { return false; }
    QObject *ReadyCellForKeys() override { return nullptr; }
};

class AccountingTables : public AnswerObjects
{
protected:
    TQVKAccountingTable *Table(const QString &Name = QStringLiteral("t"))
    {
        return dynamic_cast<TQVKAccountingTable *>(Problem.FindObject(Name));
    }
    // One table "t" of the given attributes and children.
    TQVKAccountingTable *LoadTable(const QString &AttributesAndChildren)
    {
        Load(QStringLiteral("<acctable name=\"t\"") + AttributesAndChildren + QStringLiteral("</acctable>"));
        return Table();
    }
    TQVKAccountingCell *Cell(const QString &Address, TQVKAccountingTable *T = nullptr)
    {
        int col = 0, row = 0;
        EXPECT_TRUE(ParseCellAddress(Address, col, row));
        return (T ? T : Table())->FindCell(col, row);
    }
    // A variable that always takes Value.
    static QString Var(const QString &Name, const QString &Value, const QString &Type = QStringLiteral("real"))
    {
        return QStringLiteral("<var name=\"%1\" type=\"%2\"><constraint><incl><expr>%3</expr></incl></constraint>"
                              "</var>")
            .arg(Name, Type, Value);
    }
    // Info for a table placed with Grid as its control (null: no grid).
    TQVKControlInfo Info(TQVKAccountingTable *T, QObject *Grid = nullptr)
    {
        return TQVKControlInfo(Grid, T, nullptr, QString(), 0, 0);
    }
};
