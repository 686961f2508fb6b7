// The lookups in the property tables and the evaluation context of a row's
// body. The base table's rows are in QVKEditObjectProps.cpp, the kinds' in
// QVKEditKindProps.cpp, each beside the geometry its bodies use.

#include "graphs/QVKEditPropTables.h"

#include "graphs/QVKEditPropHelpers.h"
#include "graphs/QVKXYGraphEditObject.h"

int TQVKPropCall::Count() const { return EditProps::ArgCount(Args); }

const TQVKValue &TQVKPropCall::Arg(int I) const { return Args.Item(I); }

void TQVKPropCall::Need(int Least) const
{
    if (Count() < Least)
        O.RaiseTooFewArguments(PropName, Least);
}

void TQVKPropCall::Boolean(bool B) const { Result = TQVKValue::FromBoolean(B); }

void TQVKPropCall::Real(double V) const { Result = TQVKValue::FromReal(V); }

QString TQVKPropCall::Suffix() const
{
    const qsizetype dot = PropName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : PropName.mid(dot + 1);
}

const TQVKPropInfo *FindPropInfo(TQVKPropTable Table, const QString &Name)
{
    for (const TQVKPropInfo &row : Table)
        if (Name.compare(QLatin1String(row.Name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

const TQVKPropInfo *FindPropBody(const TQVKPropChain &Chain, const QString &Name)
{
    for (const std::span<const TQVKPropTable> tables : {Chain.Listed, Chain.Unlisted})
        for (TQVKPropTable table : tables)
            for (const TQVKPropInfo &row : table)
                if (row.Body && Name.compare(QLatin1String(row.Name), Qt::CaseInsensitive) == 0)
                    return &row;
    return nullptr;
}
