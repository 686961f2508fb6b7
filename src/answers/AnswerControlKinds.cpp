/*
 * Keeps one list of rows for the whole program and sends each call to the row whose tag equals the
 * object's ElementName, letter case ignored. Rows go in through SetControlKinds; the make and
 * update functions then look their row up afresh on each call. A missing row or null function is
 * an ordinary result, answered with null or false.
 */
#include "answers/AnswerControlKinds.h"

#include "problem/QVKNamedObject.h"

#include <QByteArray>

#include <vector>

namespace {

std::vector<TQVKControlKindRow> &Table()
{
    static std::vector<TQVKControlKindRow> table;
    return table;
}

} // namespace

void SetControlKinds(std::initializer_list<TQVKControlKindRow> Rows)
{
    // A known tag is overwritten in place, so registering twice leaves one row per tag.
    for (const TQVKControlKindRow &row : Rows) {
        bool replaced = false;
        for (TQVKControlKindRow &old : Table())
            if (qstricmp(old.Tag, row.Tag) == 0) {
                old = row;
                replaced = true;
            }
        if (!replaced)
            Table().push_back(row);
    }
}

// The pointer leads into the vector: adding rows later may move them, so don't keep it.
const TQVKControlKindRow *ControlKind(const QString &Tag)
{
    for (const TQVKControlKindRow &row : Table())
        if (Tag.compare(QLatin1String(row.Tag), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

QObject *MakeKindControl(TQVKNamedObject &Object, QObject *View, const QString &Params, const QString &PropertyName)
{
    const TQVKControlKindRow *row = ControlKind(Object.ElementName);
    return row && row->Create ? row->Create(Object, View, Params, PropertyName) : nullptr;
}

bool UpdateKindControl(TQVKNamedObject &Object, QObject *View, QObject *Control, int &Baseline)
{
    const TQVKControlKindRow *row = ControlKind(Object.ElementName);
    if (!row || !row->Update)
        return false;
    row->Update(Object, View, Control, Baseline);
    return true;
}

bool UpdateKindControlItem(TQVKNamedObject &Object, QObject *View, TQVKRVControlItemInfo *Item)
{
    const TQVKControlKindRow *row = ControlKind(Object.ElementName);
    if (!row || !row->UpdateItem)
        return false;
    row->UpdateItem(Object, View, Item);
    return true;
}
