#pragma once
// The element tree of a figure. Every element draws a unit shape in its
// own local frame (mostly the square (0,0)-(1,1)) and is placed by an
// affine matrix built from ten expressions: insertion point, scales,
// rotation, position and translation. A point p of the local frame lands at
// R(rotation) S(scales) (p - insertion) + position + translation; a group
// (TPartElement) turns and scales about its insertion point, which stays
// in place, and only its translation moves it.
//
// Matrices act on row vectors: the image of (x, y) is
// (x m11 + y m21 + m31, x m12 + y m22 + m32), so A . B applies A first.
// Painting starts from the identity at the figure and each element
// multiplies its own matrix in front, so a leaf's matrix is
// local(leaf) . local(parent) . ... . local(figure).
//
// Placement expressions are made before the figure gives its elements a
// problem, so they carry none: they are evaluated without "~" expansion
// and without problem variables, and a text naming a variable fails with
// the expression engine's evaluation error. Every matrix entry is computed
// from the values each time the matrix is used; nothing is cached.
//
// A big figure holds many thousands of elements, each with eleven placement
// values that are nearly always plain numbers: a value keeps such a text as a
// number alone, and only a text that needs the expression engine gets an
// expression (TFigureValue).
//
// Ownership: an element is a component of its parent (the figure, or a
// group) and lives in the parent's Components holder, which frees it; the
// holder is the naming scope, so element names ("Line1") never meet the
// problem's object names. Children lists the same elements in creation
// order without owning them.
//
// The process-wide stream-class registry and its clipboard format are not
// built: nothing registers a class or copies a figure to the clipboard.

#include "expr/QVKExpression.h"
#include "figures/ShapePainter.h"
#include "graphkit/DoublePtList.h"
#include "problem/QVKNamedObject.h"
#include "utils/ObjectArena.h"

#include <QString>
#include <QStringList>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TAbstractElement;
class TQVKFigure;

// Row-major: M[0] is m11 m12 m13.
using TFigureMatrix = std::array<std::array<double, 3>, 3>;

// C := A . B, the full product (C may be A or B).
void MatrixMultiply(const TFigureMatrix &A, const TFigureMatrix &B, TFigureMatrix &C);
// M := its inverse, for a matrix made of a rotation and two scales. A scale
// of zero (or below 1e-6) gives zero entries where its reciprocal would
// stand, so a flattened shape maps to a line instead of to infinities.
void MatrixInvertAffine(TFigureMatrix &M);
// Angle (degrees) and scales. A matrix whose m11 is below -1e-6 while m22
// is not zero is read as a mirrored scale at angle 0, not as a half turn.
void MatrixDecompose(const TFigureMatrix &M, double &Angle, double &ScaleX, double &ScaleY);
// The same without the mirror rule, and the position that, with the given
// insertion point and translation, builds M again.
void MatrixDecomposeAbout(const TFigureMatrix &M, double &Angle, double &ScaleX, double &ScaleY, double &PositionX,
                          double &PositionY, double InsertionX, double InsertionY, double TranslationX,
                          double TranslationY);
void MatrixSetIdentity(TFigureMatrix &M);
void MatrixTransformPoint(const TFigureMatrix &M, TDoublePt &Result, double X, double Y);
void MatrixTransformPointInPlace(const TFigureMatrix &M, double &X, double &Y);

// An expression's value as a number (the engine's conversion rules);
// evaluation errors pass on.
double EvaluateFigureNumber(TQVKExpression &Expr);

// One placement value: its text as written, and its number. A plain decimal
// number is held as a number (and, when it is not written the way
// FigureNumberText writes it, its text as given); any other text gets an
// expression, evaluated at every use so that errors and functions behave as
// the expression engine says.
//
// A value is one word: every element has eleven of them, and a big figure's
// elements are written when it loads and read again when it frees, so their
// size is paid twice per element. The number a value holds is always finite,
// which leaves the NaN patterns free: one of them, with the address of the
// value's extra part in its low bits, stands for a value that has one.
class TFigureValue
{
public:
    explicit TFigureValue(double Default) : m_Bits(std::bit_cast<std::uint64_t>(std::isfinite(Default) ? Default : 0.0))
    {
    }
    ~TFigureValue() { delete Extra(); }
    TFigureValue(const TFigureValue &) = delete;
    TFigureValue &operator=(const TFigureValue &) = delete;

    // The text as set; a value set as a number reads FigureNumberText of it.
    QString Text() const;
    void SetText(const QString &AText);
    // The same as SetText(FigureNumberText(V)) without making the text: the
    // value becomes V rounded to four decimals (0 when V is not finite).
    void SetNumber(double V);
    // The number; a text that is not a plain number is evaluated, and its
    // errors pass on.
    double Value()
    {
        if (!HasExtra())
            return std::bit_cast<double>(m_Bits);
        const TExtra *e = Extra();
        return e->Expr ? EvaluateFigureNumber(*e->Expr) : e->Number;
    }

private:
    // What only some values need: a number with its text kept as given, or
    // the expression of a text that is not a plain number (which holds the
    // text itself).
    struct alignas(16) TExtra
    {
        double Number;
        QString Text;
        std::unique_ptr<TQVKExpression> Expr;
    };
    // Negative quiet NaN; the extra part's address, shifted by its alignment,
    // fills the 51 bits below.
    static constexpr std::uint64_t ExtraTag = 0xFFF8'0000'0000'0000u;
    static constexpr int ExtraShift = 4;

    bool HasExtra() const { return (m_Bits & ExtraTag) == ExtraTag; }
    TExtra *Extra() const
    {
        return HasExtra() ? reinterpret_cast<TExtra *>(std::uintptr_t(m_Bits & ~ExtraTag) << ExtraShift) : nullptr;
    }
    void SetPlain(double V);
    void SetExtra(std::unique_ptr<TExtra> E);

    std::uint64_t m_Bits; // the number, or ExtraTag and the extra part
};

// The local matrix of an element, computed from its expressions on demand.
// The expressions are the element's (not owned); for a group the insertion
// expressions stand in the position slots.
class TTransformMatrix
{
public:
    TTransformMatrix(TQVKExpression *TranslationX, TQVKExpression *TranslationY, TQVKExpression *InsertionX,
                     TQVKExpression *InsertionY, TQVKExpression *ScaleX, TQVKExpression *ScaleY,
                     TQVKExpression *Cosine, TQVKExpression *Sine, TQVKExpression *PositionX,
                     TQVKExpression *PositionY);

    // Row and Col 1..3; outside raises ERangeError.
    double GetEntry(int Row, int Col) const;
    // All nine entries, each expression evaluated once for this call.
    void GetValues(TFigureMatrix &M) const;
    // P := M . P; only the first two columns are computed, the third is
    // left 0, 0, 1.
    void PreMultiply(TFigureMatrix &P) const;

private:
    TQVKExpression *m_TX, *m_TY, *m_IX, *m_IY, *m_SX, *m_SY, *m_Cos, *m_Sin, *m_PX, *m_PY;
};

enum TElementFillStyle { fUnfilled, fSolid };

class TAbstractElement : public TQVKNamedObject
{
public:
    // Parent null: a root (the figure), owned by AOwner. Otherwise the
    // element belongs to Parent's Components; use AddElement to insert it.
    TAbstractElement(TQVKObjectHolder *AOwner, TAbstractElement *AParent);
    ~TAbstractElement() override;

    // A figure makes the elements it reads with new (Arena), so that they
    // lie together and free fast (utils/ObjectArena.h); a plain new takes
    // the general heap. delete frees either.
    static void *operator new(std::size_t Size) { return TObjectArena::AllocateTagged(Size, nullptr); }
    static void *operator new(std::size_t Size, TObjectArena &Arena)
    {
        return TObjectArena::AllocateTagged(Size, &Arena);
    }
    static void operator delete(void *Element) noexcept { TObjectArena::ReleaseTagged(Element); }
    static void operator delete(void *Element, TObjectArena &) noexcept { TObjectArena::ReleaseTagged(Element); }

    TAbstractElement *Parent() const { return m_Parent; }
    // The elements this one owns, and the scope their names are unique in.
    TQVKObjectHolder Components{nullptr};
    // The same elements in creation order, not owning.
    std::vector<TAbstractElement *> Children;

    // Takes Element (made with this element as parent) into Components
    // and Children; returns it.
    template <class T> T *AddElement(std::unique_ptr<T> Element)
    {
        T *raw = Element.get();
        InsertElement(std::move(Element));
        return raw;
    }
    void InsertElement(std::unique_ptr<TAbstractElement> Element);
    // Takes Element out of Children and Components and frees it.
    void RemoveElement(TAbstractElement *Element);

    bool Visible = true;
    TColor ForeColor = clBlack;
    TColor BackColor = clWhite;
    TElementFillStyle FillStyle = fUnfilled;

    // Null when the kind has none. Setting null drops; otherwise copies.
    const TPen *Pen() const { return m_Pen ? &*m_Pen : nullptr; }
    const TBrush *Brush() const { return m_Brush ? &*m_Brush : nullptr; }
    void SetPen(const TPen *Pen);
    void SetBrush(const TBrush *Brush);

    // Text-valued properties keep their text as given.
    QString TranslationX() const { return m_TranslationX.Text(); }
    QString TranslationY() const { return m_TranslationY.Text(); }
    void SetTranslationX(const QString &Text) { m_TranslationX.SetText(Text); }
    void SetTranslationY(const QString &Text) { m_TranslationY.SetText(Text); }
    QString ScaleXText() const { return m_ScaleX.Text(); }
    QString ScaleYText() const { return m_ScaleY.Text(); }
    QString RotationText() const { return m_Rotation.Text(); }
    QString CosineText() const { return m_Cosine.Text(); }
    QString SineText() const { return m_Sine.Text(); }
    // Number-valued properties are stored as 4-decimal text and read back
    // by evaluating it.
    double PositionX() { return m_PositionX.Value(); }
    double PositionY() { return m_PositionY.Value(); }
    void SetPositionX(double V);
    void SetPositionY(double V);
    QString PositionXText() const { return m_PositionX.Text(); }
    QString PositionYText() const { return m_PositionY.Text(); }
    QString InsertionXText() const { return m_InsertionX.Text(); }
    QString InsertionYText() const { return m_InsertionY.Text(); }

    // Stores Text, evaluates it once and keeps its cosine and sine as
    // 4-decimal texts.
    virtual void SetRotation(const QString &Text);
    virtual void SetScaleX(const QString &Text);
    virtual void SetScaleY(const QString &Text);
    virtual void SetInsertionX(double V);
    virtual void SetInsertionY(double V);
    virtual double GetInsertionX();
    virtual double GetInsertionY();
    virtual QString GetKindName() const = 0;
    virtual bool IsModel() const { return false; }
    virtual void PassToChildren(const QString &Text);
    // Hands pen and brush to the painter, then P := local . P; the kinds
    // draw with the resulting P.
    virtual void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P);
    virtual void ApplyLocalMatrix(TFigureMatrix &P);
    // X, Y in world coordinates.
    virtual bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y);
    virtual void CollectHits(std::vector<TAbstractElement *> &List, const TViewPort &ViewPort, TFigureMatrix &P,
                             double X, double Y);
    // One line per element: Level tabs and the name ("Model" when empty);
    // Objects gets the element of each line.
    virtual void ListElements(QStringList &Strings, std::vector<TAbstractElement *> &Objects, int Level);
    virtual void GetBounds(TDoublePtList &Points, TFigureMatrix &P);
    virtual void CollectInRect(const TViewPort &ViewPort, TFigureMatrix &P, std::vector<TAbstractElement *> &List,
                               double X1, double Y1, double X2, double Y2);
    virtual void MoveBy(double DX, double DY);
    // Takes the placement P . local into the element's own expressions.
    virtual void ApplyTransform(TFigureMatrix &P);
    // Moves the insertion point to the world point (X, Y) and the position
    // with it, so that the drawing stays where it was.
    virtual void MoveInsertionTo(double X, double Y);

    // No element has a control of its own; the figure shows them all.
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;

    // Name when it is free and not the kind name; else the kind name (or,
    // for a taken name, the kind name) with "_" when asked, followed by the
    // first number that makes it unique. An invalid Name raises the
    // component error; "Can not figure out a unique name." after 1000 tries.
    void SetUniqueName(const QString &Name, bool WithUnderscore);
    void AssignDefaultName() { SetUniqueName(GetKindName(), false); }
    // local(parent) . ... . local(outermost element).
    void GetParentMatrix(TFigureMatrix &M);
    void GetWorldInsertion(TDoublePt &Point);
    bool InRect(const TViewPort &ViewPort, TFigureMatrix &P, double X1, double Y1, double X2, double Y2);

    // The owning figure's Height; 0 when the root is not a figure.
    int FigureHeight() const;

protected:
    // Kinds without pen or brush drop them at construction.
    void DropPen() { m_Pen.reset(); }
    void DropBrush() { m_Brush.reset(); }
    // A group places itself by its insertion point: it stands in the
    // position slots of the matrix.
    void PlaceByInsertion() { m_PlacedByInsertion = true; }
    // The image of a local point under P, in window pixels.
    static QPoint WindowPoint(const TViewPort &ViewPort, const TFigureMatrix &P, double X, double Y);

    TAbstractElement *m_Parent;
    TFigureValue m_Cosine{1};
    TFigureValue m_Sine{0};
    TFigureValue m_TranslationX{0};
    TFigureValue m_TranslationY{0};
    TFigureValue m_InsertionX{0};
    TFigureValue m_InsertionY{0};
    TFigureValue m_ScaleX{1};
    TFigureValue m_ScaleY{1};
    TFigureValue m_PositionX{0};
    TFigureValue m_PositionY{0};
    TFigureValue m_Rotation{0};
    std::optional<TPen> m_Pen{std::in_place};
    std::optional<TBrush> m_Brush{std::in_place};
    bool m_PlacedByInsertion = false;
};

// A group: no pen, no brush; it turns and scales about its insertion
// point.
class TPartElement : public TAbstractElement
{
public:
    TPartElement(TQVKObjectHolder *AOwner, TAbstractElement *AParent);

    QString GetKindName() const override { return QStringLiteral("Part"); }
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y) override;
    void GetBounds(TDoublePtList &Points, TFigureMatrix &P) override;
    void MoveBy(double DX, double DY) override;
    void ApplyTransform(TFigureMatrix &P) override;
    void MoveInsertionTo(double X, double Y) override;
};

// FloatToTrimmedStr for stored placement texts; a value that is not a
// finite number is stored as "0", so no stored text ever reads "NAN".
QString FigureNumberText(double V);
