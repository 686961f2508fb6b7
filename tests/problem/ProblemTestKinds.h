#pragma once
// Small named-object kinds for the problem tests, installed in the object
// factory for the length of a test. The "var" stand-in takes its value from
// its "value" attribute and fails value generation as its "fail" attribute
// says: "always" (an ordinary constraint failure), "fatal", or a number of
// rounds after which it succeeds.

#include "problem/QVKNamedObject.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"

#include <QRegularExpression>

class TTestVar : public TQVKNamedObject
{
public:
    explicit TTestVar(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) { ElementName = QStringLiteral("var"); }

    QString Formula;
    QString Fail;
    QString Value;
    int Evaluations = 0;
    int Resets = 0;
    int HeldCleared = 0;

    void ReadFromXML(TXmlNode Element) override
    {
        TQVKNamedObject::ReadFromXML(Element);
        Formula = Element.Attribute(QStringLiteral("value"));
        Fail = Element.Attribute(QStringLiteral("fail"));
        if (Element.Attribute(QStringLiteral("bad")) == QLatin1String("1"))
            throw Exception(QStringLiteral("Invalid type <> for variable <%1>").arg(Name()));
    }
    void WriteToXML(TXmlNode Element) override
    {
        TQVKNamedObject::WriteToXML(Element);
        if (!Formula.isEmpty())
            Element.SetAttribute(QStringLiteral("value"), Formula);
        if (!Fail.isEmpty())
            Element.SetAttribute(QStringLiteral("fail"), Fail);
    }
    void Evaluate() override
    {
        ++Evaluations;
        if (Fail == QLatin1String("always"))
            throw TQVKConstraintException(QStringLiteral("Variable <%1> range was exceeded.").arg(Name()));
        if (Fail == QLatin1String("fatal"))
            throw TQVKConstraintFatalException(QStringLiteral("No items found in inclusion set for variable <%1>").arg(Name()));
        bool number = false;
        const int rounds = Fail.toInt(&number);
        if (number && Evaluations <= rounds)
            throw Exception(QStringLiteral("not yet"));
        Value = Formula;
    }
    void ResetValue() override
    {
        Value.clear();
        ++Resets;
    }
    void ClearHeldValue() override { ++HeldCleared; }
    void GetValueText(QString &Text) override { Text = Value; }
    bool HasProperty(const QString &PropName) override
    {
        return PropName.compare(QLatin1String("twice"), Qt::CaseInsensitive) == 0 || TQVKNamedObject::HasProperty(PropName);
    }
    void GetProperty(const QString &PropName, TQVKValue &Result) override
    {
        if (PropName.compare(QLatin1String("twice"), Qt::CaseInsensitive) == 0)
            Result = TQVKValue::FromString(Value + Value);
        else
            TQVKNamedObject::GetProperty(PropName, Result);
    }
    TXmlNode SaveResponse(TXmlNode Parent) override
    {
        if (Fail == QLatin1String("nosave"))
            throw Exception(QStringLiteral("cannot save"));
        TXmlNode e = Parent.OwnerDocument()->CreateElement(QStringLiteral("response"));
        e.SetAttribute(QStringLiteral("v"), Value);
        return e;
    }
    void LoadResponse(TXmlNode Element) override { Value = Element.Attribute(QStringLiteral("v")); }
};

// An answer kind with its own default points, for the class tests.
class TTestEssay : public TQVKNamedObject
{
public:
    explicit TTestEssay(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) { ElementName = QStringLiteral("essay"); }
    int GetDefaultPoints() override { return 5; }
};

// Installs the test kinds for the life of the scope and puts the factory
// back afterwards.
class TTestKinds
{
public:
    TTestKinds()
    {
        m_Var = SetObjectFactory(QStringLiteral("var"), [](TQVKObjectHolder *O) { return std::make_unique<TTestVar>(O); });
        m_Essay = SetObjectFactory(QStringLiteral("essay"), [](TQVKObjectHolder *O) { return std::make_unique<TTestEssay>(O); });
    }
    ~TTestKinds()
    {
        SetObjectFactory(QStringLiteral("var"), m_Var);
        SetObjectFactory(QStringLiteral("essay"), m_Essay);
    }
    TTestKinds(const TTestKinds &) = delete;
    TTestKinds &operator=(const TTestKinds &) = delete;

private:
    TQVKObjectFactory m_Var;
    TQVKObjectFactory m_Essay;
};

inline TTestVar *VarOf(TQVKProblem &Problem, const QString &Name)
{
    return dynamic_cast<TTestVar *>(Problem.FindObject(Name));
}

inline void LoadText(TQVKProblem &Problem, const QString &Xml) { Problem.LoadFromStream(Xml.toUtf8()); }
