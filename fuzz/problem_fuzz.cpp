// Arbitrary bytes as a problem document: loaded, its values drawn, written
// back and the written text loaded again. A load may fail with an Exception
// (not XML, a wrong root, an unreadable number), and so may the save (a
// step's text it cannot write back); anything else (a crash, a
// hang, a leak, a foreign exception, a file of the local system read) is a
// fault. A small stand-in kind is installed for "var" so that the object
// paths (names, common attributes, generation) run too.

#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

class TFuzzVar : public TQVKNamedObject
{
public:
    explicit TFuzzVar(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) { ElementName = QStringLiteral("var"); }
    QString Fail;
    void ReadFromXML(TXmlNode Element) override
    {
        TQVKNamedObject::ReadFromXML(Element);
        Fail = Element.Attribute(QStringLiteral("fail"));
    }
    void WriteToXML(TXmlNode Element) override
    {
        TQVKNamedObject::WriteToXML(Element);
        if (!Fail.isEmpty())
            Element.SetAttribute(QStringLiteral("fail"), Fail);
    }
    void Evaluate() override
    {
        if (Fail == QLatin1String("fatal"))
            throw TQVKConstraintFatalException(QStringLiteral("fatal"));
        if (!Fail.isEmpty())
            throw TQVKConstraintException(QStringLiteral("again"));
    }
};

void Install()
{
    static const bool done = [] {
        SetObjectFactory(QStringLiteral("var"), [](TQVKObjectHolder *O) { return std::make_unique<TFuzzVar>(O); });
        // No DTD is ever found: the lookup goes to a folder that does not exist.
        TQVKProblem::DtdFolder = QStringLiteral("/nonexistent-ledgerly-dtd-folder");
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    Install();
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TQVKProblem problem;
    problem.OnErrorMessage = [](const QString &) {};
    try {
        problem.LoadFromStream(bytes);
    } catch (const Exception &) {
        return 0;
    }
    problem.Display(nullptr);
    for (int i = 0; i < problem.ObjectManager->GetObjectCount(); ++i) {
        QString text;
        problem.ObjectManager->GetObject(i)->GetPropertyText(QString(), text);
    }
    QByteArray written;
    try {
        written = problem.SaveToBytes();
    } catch (const Exception &) {
        // A step's text that cannot be written back (an entity the saved
        // text no longer declares) refuses the save instead of losing it.
        return 0;
    }
    TQVKProblem again;
    again.OnErrorMessage = [](const QString &) {};
    try {
        again.LoadFromStream(written);
    } catch (const Exception &) {
        // What the writer wrote must read back.
        __builtin_trap();
    }
    return 0;
}
