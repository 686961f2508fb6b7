#pragma once
// The formula: the content object of the element "formula", a piece of
// equation markup (with ~variable references) shown inline in the text. It
// is a read-only equation label, or, when the markup holds "@INPUT" boxes,
// a read-only equation editor whose boxes are the real answer editors of the
// input fields they name. It takes no answer itself.

#include "problem/QVKNamedObject.h"

class TQVKFormula : public TQVKNamedObject
{
public:
    explicit TQVKFormula(TQVKObjectHolder *AOwner);

    QString Expr;
    bool DoFunc = true;
    bool CommaNumbers = false;

    void Assign(const TQVKNamedObject *Source) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Made and refreshed by the formula's row of the controls kinds table.
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    // The empty name gives the markup as written (not expanded).
    void GetProperty(const QString &PropName, TQVKValue &Value) override;
    bool IsOutputObject() override { return true; }

    // The markup with variables expanded (symbolic variables give their
    // equations).
    QString ExpandedExpr();
    // Whether Markup holds an input box, in any letter case.
    static bool HasInput(const QString &Markup);
};
