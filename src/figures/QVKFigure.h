#pragma once
// The figure: the content object of the problem element "figure", a vector
// drawing of lines, rectangles, arcs, ellipses, polygons and polylines,
// with pictures and texts, that the rich text of a step shows. The figure is the root group of its
// element tree (figures/FigureElement.h); it reads and writes the elements
// as XML, imports them from the line-based figure text format, and paints
// them into its control's bitmap once per UpdateControl; nothing repaints
// between updates.
//
// One world unit is one pixel, y up from the bottom edge. A figure's Width
// and Height are capped at MaxFigureSize pixels each (a figure document
// asking for more, or for a negative size, is cut to the cap or to 0, and
// the load messages say so), so no document can make the control allocate
// more than MaxFigureSize^2 pixels.

#include "figures/FigureElement.h"

#include <QStringList>

class TFigureControl;

constexpr int MaxFigureSize = 4096;

class TQVKFigure : public TPartElement
{
public:
    explicit TQVKFigure(TQVKObjectHolder *AOwner);
    ~TQVKFigure() override;

    QString Version; // as read; always written as "0.9"
    int Height = 100;
    int Width = 100;
    bool AntialiasShapes = true;
    bool AntialiasText = true;
    // The messages of the last XML load (the named object's Log).
    QStringList *LoadMessages() const { return Log.get(); }

    QString GetKindName() const override { return QStringLiteral("Model"); }
    bool IsModel() const override { return true; }
    bool IsOutputObject() override { return true; }

    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Adds the elements of Text's lines after the ones there are.
    void ImportText(const QString &Text) override;
    void ImportTextLines(const QStringList &Lines, bool Flag = false) override;
    // Frees every element.
    void Clear() override;
    // The figure's elements read their texts' values through the problem,
    // so they take it with the figure.
    void SetProblem(TQVKProblem *AProblem) override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    // Paints the figure into a TFigureControl; other controls are ignored.
    // An evaluation error stops the painting and passes on.
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    // One world unit per pixel over the figure's size.
    void SetupViewPort(TViewPort &ViewPort) const;
    // Clears Painter's bitmap and paints the figure into it; the bitmap
    // must already have the figure's size.
    void PaintTo(TGR32ShapePainter &Painter, TViewPort &ViewPort);

    // Raised when a figure document is not a figure; messages go to
    // LoadMessages first.
    [[noreturn]] void RaiseParseError(const QString &Text) { ParseError(Text); }

private:
    // An element of kind T made in the figure's arena.
    template <class T> std::unique_ptr<TAbstractElement> NewElement()
    {
        return std::unique_ptr<TAbstractElement>(new (m_Arena) T(this));
    }
    void ReadChildElement(TXmlNode Element);
    void LogUnknownNode(TXmlNode Node);
    void Note(const QString &Message);

    // Where the elements the figure reads or imports live. Clear frees them
    // all, and the destructor clears before the arena goes.
    TObjectArena m_Arena;
};
