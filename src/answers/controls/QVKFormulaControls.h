#pragma once
// The formula's controls: a read-only equation label, or a read-only
// equation editor hosting the answer editors of its "@INPUT" boxes. The
// formula's row of the controls kinds table.

#include <QString>

class QObject;
class TQVKFormula;

QObject *CreateFormulaControl(TQVKFormula &Formula, QObject *View, const QString &Params, const QString &PropertyName);
// The text again, and each embedded answer editor refreshed by its own
// object and set on the formula's baseline.
void UpdateFormulaControl(TQVKFormula &Formula, QObject *View, QObject *Control, int &Baseline);
