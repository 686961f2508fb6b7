#pragma once
// The constructs of the equation tree as the text format and the row see
// them: which rows each one has, its kind, its command name, its text form
// and its deep copy. Each construct measures, places and paints itself in
// its own CalcMetrics, Arrange and Paint; one that has none yet uses the
// composite's side-by-side layout.
//
// A construct owns its rows; the placeholder TKVEqObject is a leaf.
//
// Where the bodies live: kinds, rows, text forms and copies in
// EqConstructs.cpp; measuring, placing and painting in EqConstructsLayout.cpp;
// the caret walk, clicks, typing and range edits of every node kind in
// EqCaret.cpp.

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
    int ScriptKind() const override { return 1; }
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;
    TKVEqRow *RowBelow(int Index) override;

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
    int ScriptKind() const override { return 2; }
    TKVEqRow *RowAbove(int Index) override;
    TKVEqRow *RowBelow(int Index) override;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;
    void Draw(TKVEqCanvas &Canvas) override;
    // Both parts are integers: an integer before it makes a mixed number.
    bool IsIntegerFraction();

    quint8 Kind = 0;
    int LineOffset = 0;
    // Not filled outside editing: no room, nothing drawn.
    bool Collapsed = false;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;
    TKVEqNode *NodeAtPoint(int X, int Y) override;
    // The caret enters from the left into the index (when there is one),
    // from the right into the radicand.
    TKVEqRow *LastRow() override;
    TKVEqRow *FirstRow() override;
    // The index reads before the radicand: from the radicand left into the
    // index, from the index right into the radicand.
    void CaretLeftFrom(TKVEqNode *Child, TKVEqCaretEvent &Event) override;
    void CaretRightFrom(TKVEqNode *Child, TKVEqCaretEvent &Event) override;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

    quint8 Kind = 0;
    int SymbolLeading = 0;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

    bool Bare = false;
    bool Contour = false;
    // Measured with the Symbol face: the sign's height, the face's internal
    // leading and the box of the upper half glyph.
    int SignHeight = 0;
    int SymbolLeading = 0;
    int GlyphWidth = 0;
    int GlyphHeight = 0;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

    bool Bare = false;
    int SignHeight = 0;
    int SymbolLeading = 0;
    int GlyphWidth = 0;
    int GlyphHeight = 0;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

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
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString ClassName() const override { return QStringLiteral("TKVEqBigger"); }
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;
    // A new size difference; the construct measures again.
    void SetPoints(int Value);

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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

    int EntryCount() const { return (GetCount() - 1) / 2; }
    // Measured: the widths of the two columns and how far the title is
    // moved so that its "=" sits on the vertical rule.
    int LeftWidth = 0;
    int RightWidth = 0;
    int TitleShift = 0;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;
    void Draw(TKVEqCanvas &Canvas) override;
    void PaintChildren(TKVEqCanvas &Canvas) override;

    int LineOffset = 0;
    bool Collapsed = false;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

    quint8 Kind = 1;
    // The width of one bracket, measured with the content.
    int BracketWidth = 4;
};

// Absolute-value and norm bars around one row; Kind 1-6.
class TKVEqABS : public TKVEqComposite
{
public:
    explicit TKVEqABS(int AKind = 1);
    QString GetCommandName() const override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    QString ClassName() const override { return QStringLiteral("TKVEqABS"); }
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;
    TKVEqRow *RowAbove(int Index) override;
    TKVEqRow *RowBelow(int Index) override;

    TKVEqRow *AddCell(bool StartRow);
    TKVEqRow *GetCell(int Row, int Column) const;
    int RowCount() const { return int(RowStarts.size()); }
    int ColCount() const;
    int RowLength(int Row) const;

    quint8 Kind = 1;
    QList<int> RowStarts;
    // Measured: the width of each column and the height of each row band,
    // gaps included.
    QList<int> ColWidths;
    QList<int> RowHeights;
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
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;
};

// Two rows with a corner stroke: kind 1 CIS, 2 SYNDIV.
class TKVEqCIS : public TKVEqComposite
{
public:
    explicit TKVEqCIS(int AKind = 1);
    QString GetCommandName() const override { return Kind == 2 ? QStringLiteral("SYNDIV") : QStringLiteral("CIS"); }
    std::unique_ptr<TKVEqNode> Clone() const override;
    QString ClassName() const override { return QStringLiteral("TKVEqCIS"); }
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

    quint8 Kind = 1;
};

// What a placeholder needs of the control it hosts. The controls that hosts
// create through the document's OnCreateControl (answer fields and the like)
// are QObjects that implement this too; the equation layer knows them only
// through it. A control without it takes no room and is not placed.
class IKVEqHostedControl
{
public:
    virtual ~IKVEqHostedControl() = default;
    // The control's current size in pixels.
    virtual QSize ControlSize() const = 0;
    // Puts the control over its placeholder and shows it. Bounds are in
    // the coordinates of the document's host, Container (the host's origin
    // being where the document is drawn): a windowed container becomes the
    // control's parent as it is; otherwise the control goes into the
    // container's parent, moved by the container's position there.
    virtual void PlaceControl(QObject *Container, const QRect &Bounds) = 0;
    // An equation editor hosted in an equation takes the placeholder's
    // font; other controls ignore it.
    virtual void SetEquationFont(const TKVEqFont &Font) { Q_UNUSED(Font); }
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
    TKVEqObject *AsObject() override { return this; }
    void SetPosition(int ALeft, int ATop) override;
    void DeleteRange(TKVEqCaretEvent &Event) override;
    bool IsEmpty() override { return Name.isEmpty(); }

    // A new name frees the control of the old one; the next measuring asks
    // for the control of the new name.
    void SetName(const QString &AName);
    // How far the control's bottom lies above the text baseline (its
    // negative: below); the placeholder measures again.
    void SetControlOffset(int Offset);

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
