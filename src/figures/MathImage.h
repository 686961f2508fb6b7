#pragma once
// The math image: the content object of the element "mathimage", a piece
// of mathematics the math server either evaluates into text (shown as a
// typeset equation) or renders as a GIF picture (an expression or a plot).
// It is output only and never takes an answer. Its control,
// TMathImageControl (figures/MathImageControl.h), is an equation label that
// shows the GIF in place of the equation when there is one.
//
// RegisterFigureObjectKinds installs this layer's object kinds in the
// object manager's table, the math-server client the problem document and
// its math variables use, and the labels variables and arrays show their
// values in (figures/QVKValueControls.h); the host and the tests call it at
// start.

#include "problem/QVKNamedObject.h"
#include "utils/HoldFormText.h"

#include <memory>

class TQVKMathImage : public TQVKNamedObject
{
public:
    explicit TQVKMathImage(TQVKObjectHolder *AOwner);

    QString Expr;
    bool Eval = false;
    bool Plot = false;
    std::int32_t PlotWidth = 0;
    std::int32_t PlotHeight = 0;
    std::int32_t Offset = 0;
    bool ForceImage = false;

    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    // Asks the server afresh (one client per update): text shown as an
    // equation unless Plot or ForceImage, else, or when the text does not
    // parse, the GIF; without a GIF the control says so and the log gets the
    // expression.
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    // The empty name gives Expr; others raise as for every object.
    void GetProperty(const QString &PropName, TQVKValue &Value) override;
    bool IsOutputObject() override { return true; }
};

