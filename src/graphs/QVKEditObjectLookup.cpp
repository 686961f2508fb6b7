// Name lookup lives apart from the rest of the edit object: the problem's
// headers and the graph kit's colour names cannot share a unit.

#include "graphs/QVKXYGraphEditObject.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKNamedObject.h"

TQVKXYGraphEditObject *TQVKXYGraphEditObject::FindObject(const QString &AName) const
{
    QString name = AName;
    if (name.size() > 1 && name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    if (!Owner)
        return nullptr;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return Owner->FindRuleObject(name);
    IQVKProblemHost *problem = Owner->Problem();
    if (!problem)
        return nullptr;
    auto *other = dynamic_cast<IQVKEditObjectOwner *>(problem->FindObject(name.left(colon)));
    return other ? other->FindRuleObject(name.mid(colon + 1)) : nullptr;
}
