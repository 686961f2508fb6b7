#pragma once
// The controls kinds table: for each answer kind's tag, how its control is
// made and refreshed. The answer models know their controls only through
// this table and the small interface each kind declares beside its model
// (what its check needs of the control); the controls library
// (answers/controls) fills the table from RegisterAnswerControlKinds, so a
// model unit never names a widget class. Without a row an object makes no
// control, as an object of a kind with no controls does.

#include <QString>

#include <initializer_list>

class QObject;
class TQVKNamedObject;
class TQVKRVControlItemInfo;

// One row: a tag (the kind's element name, letter case ignored) and the
// functions of its controls. Update and UpdateItem may be null: the object
// then keeps the base behaviour of UpdateControl / UpdateControlItem.
struct TQVKControlKindRow
{
    const char *Tag;
    QObject *(*Create)(TQVKNamedObject &Object, QObject *View, const QString &Params, const QString &PropertyName);
    void (*Update)(TQVKNamedObject &Object, QObject *View, QObject *Control, int &Baseline) = nullptr;
    void (*UpdateItem)(TQVKNamedObject &Object, QObject *View, TQVKRVControlItemInfo *Item) = nullptr;
};

// Installs the rows; a tag already in the table gets the new row.
void SetControlKinds(std::initializer_list<TQVKControlKindRow> Rows);
// The row of Tag, or null.
const TQVKControlKindRow *ControlKind(const QString &Tag);

// What a model's overrides call: the row of Object's element name does the
// work. MakeKindControl gives null without a row; the update functions
// answer false when the row has no such function (the caller then does the
// base behaviour).
QObject *MakeKindControl(TQVKNamedObject &Object, QObject *View, const QString &Params, const QString &PropertyName);
bool UpdateKindControl(TQVKNamedObject &Object, QObject *View, QObject *Control, int &Baseline);
bool UpdateKindControlItem(TQVKNamedObject &Object, QObject *View, TQVKRVControlItemInfo *Item);

// Adapts a function of one kind to a row's signature:
//   {"field", ControlMaker<TQVKInputField, CreateInputFieldControl>}.
// The table is looked up by the object's own tag, so the cast is sound.
template <class T, QObject *(*F)(T &, QObject *, const QString &, const QString &)>
QObject *ControlMaker(TQVKNamedObject &Object, QObject *View, const QString &Params, const QString &PropertyName)
{
    return F(static_cast<T &>(Object), View, Params, PropertyName);
}
template <class T, void (*F)(T &, QObject *, QObject *, int &)>
void ControlUpdater(TQVKNamedObject &Object, QObject *View, QObject *Control, int &Baseline)
{
    F(static_cast<T &>(Object), View, Control, Baseline);
}
template <class T, void (*F)(T &, QObject *, TQVKRVControlItemInfo *)>
void ControlItemUpdater(TQVKNamedObject &Object, QObject *View, TQVKRVControlItemInfo *Item)
{
    F(static_cast<T &>(Object), View, Item);
}
