#pragma once
// An array object ("array"): a list of values computed from expressions,
// usually built from the problem's variables. Data graphs and histograms
// take their series from it, text picks items by position ("~arr.2"), and
// an entry whose value is itself a list contributes all its items. Numeric
// items can share one number template.
//
// The list is built on first use and kept until the next reset, so that it
// follows the variables' new values. Building never raises: an entry that
// fails becomes a NaN item.

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "problem/QVKNamedObject.h"

#include <memory>
#include <vector>

class TQVKArray : public TQVKNamedObject
{
public:
    explicit TQVKArray(TQVKObjectHolder *AOwner);
    ~TQVKArray() override;

    QString Format;
    std::vector<std::unique_ptr<TQVKExpression>> Data;
    TQVKValue Value; // an array indexed from 0, or empty until built

    void SetProblem(TQVKProblem *AProblem) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void ResetValue() override;
    void Clear() override;
    // A whole number in decimal, or "length" (any case).
    bool HasProperty(const QString &PropName) override;
    // Empty: the whole list; "length": the count; anything else a position
    // counted from 1, given as an expression: "Array index is not an
    // integer", "Array index is out of bounds".
    void GetProperty(const QString &PropName, TQVKValue &AValue) override;
    // A list's items joined by "," ("!!ERROR" for one without text).
    void GetPropertyText(const QString &PropName, QString &Text) override;
    bool IsOutputObject() override { return true; }
    // An equation label for the property (an item's position, "length", or
    // empty for the whole list), through the installed value controls;
    // UpdateControl shows the property's text, "!ERROR" when it fails.
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;

    void BuildValue();
    int GetLength();
    void GetItem(int Index, TQVKValue &AValue);
    void AddData(const QString &Text, int Position = -1);
    void DeleteData(int Index);
    int GetDataCount() const { return int(Data.size()); }
    TQVKExpression *GetData(int Index) const { return Data.at(size_t(Index)).get(); }

private:
    TQVKValue FormatItem(const TQVKValue &Item);
};
