#pragma once
// The machine's and the user's settings, kept as INI files through
// QSettings. The machine scope is QSettings' system scope (read-only for
// the player), the user scope its user scope; both live in the file
// "LedgerlyX/settings.ini" under the scope's folder. A key path such as
// "Software\Corvane\Marlo\players" becomes nested groups, so the value
// "timeout" of that key is "Software/Corvane/Marlo/players/timeout" in the
// file. Tests move a scope's folder with QSettings::setPath before the
// first read.

#include <QString>

enum class TSettingsScope { Machine, User };

// Reads Name under KeyPath (path parts separated by '\' or '/'). False, and
// Value untouched, when the file, the key or the value is missing or the
// file does not read.
bool ReadSettingsValue(TSettingsScope Scope, const QString &KeyPath, const QString &Name, QString &Value);

// Writes Name under KeyPath and flushes the file; false when it could not
// be written.
bool WriteSettingsValue(TSettingsScope Scope, const QString &KeyPath, const QString &Name, const QString &Value);

// Removes KeyPath with every value and key below it and flushes the file;
// true also when there was nothing to remove, false when it could not be
// written.
bool RemoveSettingsKey(TSettingsScope Scope, const QString &KeyPath);
