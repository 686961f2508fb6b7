#pragma once
// The display order of a list of choices, shared by the kinds that may show
// their choices shuffled (the fill-in's drop-down, the multiple choice's
// buttons): place p shows choice Order[p]. The order is saved with the
// answer, so a restored problem shows the same list; a saved order is taken
// only when it is a permutation of the choices.

#include <QString>

#include <functional>
#include <vector>

// An order of Count choices: a choice for which Fixed holds keeps its own
// place, the others are drawn at random (RandomInt, so a seeded test draws
// the same) into the places left, in place order.
std::vector<int> DrawChoiceOrder(int Count, const std::function<bool(int Choice)> &Fixed);

// Whether Order holds each of 0 .. Count - 1 exactly once: anything else
// would show a choice twice or point past the list.
bool IsChoiceOrder(std::vector<int> Order, int Count);

// The order as the saved answer's "order" attribute: the indexes joined by
// commas.
QString ChoiceOrderText(const std::vector<int> &Order);
// The "order" attribute read back: the order when it is one of Count
// choices (IsChoiceOrder), else an empty one, to be drawn anew. An item that
// is no integer raises EConvertError ("'x' is not a valid integer value").
std::vector<int> ReadChoiceOrder(const QString &Text, int Count);
