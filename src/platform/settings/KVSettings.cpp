/*
 * Stores, reads and removes text settings in INI files through QSettings. Each call opens its own
 * QSettings object for the asked scope with fallbacks off, so the calls share nothing but the
 * file. Reading and writing build their key with the same helper, so a value is found again
 * whichever slash the path was written with.
 */
#include "platform/settings/KVSettings.h"

#include <QSettings>

namespace {

QSettings::Scope QtScope(TSettingsScope Scope)
{
    return Scope == TSettingsScope::Machine ? QSettings::SystemScope : QSettings::UserScope;
}

// Turns a key path and a name into one QSettings key, whose groups are parted by "/". The path
// "A\B\" with the name "timeout" gives "A/B/timeout"; an empty path, or one of slashes alone,
// leaves the bare name at the top level.
QString KeyOf(const QString &KeyPath, const QString &Name)
{
    QString path = KeyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.isEmpty() ? Name : path + QLatin1Char('/') + Name;
}

} // namespace

bool ReadSettingsValue(TSettingsScope Scope, const QString &KeyPath, const QString &Name, QString &Value)
{
    // The system scope falls back to nothing: QSettings with an explicit
    // scope reads only that scope's file.
    QSettings settings(QSettings::IniFormat, QtScope(Scope), QStringLiteral("LedgerlyX"), QStringLiteral("settings"));
    settings.setFallbacksEnabled(false);
    if (settings.status() != QSettings::NoError)
        return false;
    const QVariant v = settings.value(KeyOf(KeyPath, Name));
    if (!v.isValid())
        return false;
    // A value with a comma reads back as a list; it is one text to us.
    Value = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    return true;
}

bool WriteSettingsValue(TSettingsScope Scope, const QString &KeyPath, const QString &Name, const QString &Value)
{
    QSettings settings(QSettings::IniFormat, QtScope(Scope), QStringLiteral("LedgerlyX"), QStringLiteral("settings"));
    settings.setFallbacksEnabled(false);
    settings.setValue(KeyOf(KeyPath, Name), Value);
    // setValue only changes the copy in memory. The file is written by sync, so the status tells
    // of a failed write only after it.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool RemoveSettingsKey(TSettingsScope Scope, const QString &KeyPath)
{
    QSettings settings(QSettings::IniFormat, QtScope(Scope), QStringLiteral("LedgerlyX"), QStringLiteral("settings"));
    settings.setFallbacksEnabled(false);
    QString path = KeyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    settings.remove(path);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
