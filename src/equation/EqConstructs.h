#pragma once
// The constructs of the equation tree as the text format and the row see
// them: which rows each one has, its kind, its command name, its text form
// and its deep copy. Each construct measures, places and paints itself in
// its own CalcMetrics, Arrange and Paint; one that has none yet uses the
// composite's side-by-side layout.
//
// A construct owns its rows; the placeholder TKVEqObject is a leaf.

#include "equation/EqNode.h"
#include "equation/EqRow.h"

#include <QPointer>

class QObject;

// An exponent after whatever precedes it in the row.
class TKVEqSuperScript : public TKVEqStack
{
public:
    TKVEqSuperScript();
    explicit TKVEqSuperScript(std::unique_ptr<TKVEqRow> Script);
    QString GetCommandName() const override { return QStringLiteral("Sup"); }
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqSuperScript"); }

protected:
    struct NoRows {};
    explicit TKVEqSuperScript(NoRows) {}
};

class TKVEqSubScript : public TKVEqSuperScript
{
public:
    TKVEqSubScript();
    explicit TKVEqSubScript(std::unique_ptr<TKVEqRow> Script);
    QString GetCommandName() const override { return QStringLiteral("Sub"); }
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqSubScript"); }
};

// Base; superscript; subscript.
class TKVEqSupSub : public TKVEqComposite
{
public:
    TKVEqSupSub();
    QString GetCommandName() const override { return QStringLiteral("SupSub"); }
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqSupSub"); }
};

// Numerator; denominator. Kind 0 is the full-size fraction, 1 the small one.
class TKVEqDivide : public TKVEqStack
{
public:
    explicit TKVEqDivide(int AKind = 0);
    TKVEqDivide(std::unique_ptr<TKVEqRow> Numerator, std::unique_ptr<TKVEqRow> Denominator);
    QString GetCommandName() const override { return Kind == 1 ? QStringLiteral("DIVSM") : QStringLiteral("DIV"); }
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqDivide"); }

    quint8 Kind = 0;
    int LineOffset = 0;
};

// Radicand, and the index of an n-th root.
class TKVEqSqrt : public TKVEqComposite
{
public:
    explicit TKVEqSqrt(bool WithIndex = false);
    QString GetCommandName() const override { return QStringLiteral("RT"); }
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqSqrt"); }
};

// One, two or three prime marks after a row (kind 0, 1, 2).
class TKVEqPrime : public TKVEqComposite
{
public:
    explicit TKVEqPrime(int AKind = 0);
    QString GetCommandName() const override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqPrime"); }

    quint8 Kind = 0;
};

// An integral sign: bare (an entity, no rows) or with lower and upper limit
// rows; Contour adds the contour circle.
class TKVEqIntegral : public TKVEqStack
{
public:
    // Without rows; the parser adds the limit rows.
    TKVEqIntegral() = default;
    static std::unique_ptr<TKVEqIntegral> CreateBare(bool Contour);
    QString GetCommandName() const override { return QStringLiteral("INTEGRAL"); }
    QString GetText() override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqIntegral"); }

    bool Bare = false;
    bool Contour = false;
};

class TKVEqSum : public TKVEqStack
{
public:
    TKVEqSum() = default;
    static std::unique_ptr<TKVEqSum> CreateBare();
    QString GetCommandName() const override { return QStringLiteral("SUM"); }
    QString GetText() override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqSum"); }

    bool Bare = false;
};

// A row in bold (style 0), italic (1), underline (2) or strike-out (3).
class TKVEqItalic : public TKVEqStack
{
public:
    explicit TKVEqItalic(int AStyle = 1);
    QString GetCommandName() const override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqItalic"); }

    quint8 Style = 1;
};

// A row in a font larger (or smaller) by Points.
class TKVEqBigger : public TKVEqComposite
{
public:
    TKVEqBigger();
    QString GetCommandName() const override { return QStringLiteral("SIZE"); }
    QString GetText() override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    QString ClassName() const override { return QStringLiteral("TKVEqBigger"); }

    qint32 Points = 1;
};

// A T-account: the title row, then N left entries, then N right entries.
class TKVEqCheck : public TKVEqStack
{
public:
    TKVEqCheck();
    QString GetCommandName() const override { return QStringLiteral("CHECK"); }
    QString GetText() override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqCheck"); }

    int EntryCount() const { return (GetCount() - 1) / 2; }
};

// A mixed number as one construct (authoring only): whole; numerator;
// denominator.
class TKVEqMnum : public TKVEqStack
{
public:
    TKVEqMnum();
    QString GetCommandName() const override { return QStringLiteral("MNUM"); }
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqMnum"); }

    int LineOffset = 0;
};

// Content with a smaller row over and/or under it: kind 1 both, 2 over,
// 3 under.
class TKVEqOverUnder : public TKVEqComposite
{
public:
    explicit TKVEqOverUnder(int AKind = 1);
    QString GetCommandName() const override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqOverUnder"); }

    quint8 Kind = 1;
};

// A decoration over, under or across one row; Kind 0-19 in the order of
// EqBarKindName.
class TKVEqBAR : public TKVEqComposite
{
public:
    explicit TKVEqBAR(int AKind = 0);
    QString GetCommandName() const override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqBAR"); }

    static QString KindName(int Kind);
    quint8 Kind = 0;
};

// Stretchy brackets around one row; Kind 1-18.
class TKVEqCBrace : public TKVEqComposite
{
public:
    explicit TKVEqCBrace(int AKind = 1);
    QString GetCommandName() const override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    QString ClassName() const override { return QStringLiteral("TKVEqCBrace"); }

    quint8 Kind = 1;
};

// Absolute-value and norm bars around one row; Kind 1-6.
class TKVEqABS : public TKVEqComposite
{
public:
    explicit TKVEqABS(int AKind = 1);
    QString GetCommandName() const override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    QString ClassName() const override { return QStringLiteral("TKVEqABS"); }

    quint8 Kind = 1;
};

// Cells in a grid; RowStarts holds the child index of each grid row's first
// cell. Kind 1-18.
class TKVEqMat : public TKVEqStack
{
public:
    // A new matrix of the parser: no cells yet.
    explicit TKVEqMat(int AKind);
    // Three rows of two empty cells.
    TKVEqMat();
    QString GetCommandName() const override;
    QString GetText() override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqMat"); }

    TKVEqRow *AddCell(bool StartRow);
    TKVEqRow *GetCell(int Row, int Column) const;
    int RowCount() const { return int(RowStarts.size()); }
    int ColCount() const;
    int RowLength(int Row) const;

    quint8 Kind = 1;
    QList<int> RowStarts;
};

// Long division: dividend, divisor and, with three rows, the quotient.
class TKVEqLDiv : public TKVEqComposite
{
public:
    explicit TKVEqLDiv(int Rows = 2);
    QString GetCommandName() const override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqLDiv"); }
};

// Two rows with a corner stroke: kind 1 CIS, 2 SYNDIV.
class TKVEqCIS : public TKVEqComposite
{
public:
    explicit TKVEqCIS(int AKind = 1);
    QString GetCommandName() const override { return Kind == 2 ? QStringLiteral("SYNDIV") : QStringLiteral("CIS"); }
    std::unique_ptr<TKVEqNode> Clone() const override;
    QString ClassName() const override { return QStringLiteral("TKVEqCIS"); }

    quint8 Kind = 1;
};

// The placeholder of an embedded control, written @INPUT{name}. Without a
// control it shows its name.
class TKVEqObject : public TKVEqNode
{
public:
    explicit TKVEqObject(const QString &AName) : Name(AName) {}
    ~TKVEqObject() override;

    TKVEqMetrics CalcMetrics() override;
    void Arrange() override {}
    void Paint(TKVEqCanvas &Canvas) override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString GetText() override;
    QString ClassName() const override { return QStringLiteral("TKVEqObject"); }

    // The hosted control, asked of the document on first use; null when
    // the document gives none. The placeholder owns it.
    QObject *GetControl();
    // The control if it exists, without asking for one.
    QObject *Control() const { return m_control.data(); }

    QString Name;
    int Margin = 25;
    int BaselineOffset = 0;
    bool LookupFailed = false;

private:
    QPointer<QObject> m_control;
};
