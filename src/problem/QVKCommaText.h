#pragma once
// Lists written as one comma text in documents ("over,mnum,\"a b\""):
// items separated by commas or white space; an item in double quotes may
// hold them, two double quotes inside standing for one.

#include <QString>
#include <QStringList>

QStringList ParseCommaText(const QString &Text);
// Items joined by commas; an item that is empty or holds a blank, a comma,
// a double quote or a control character is quoted, inner quotes doubled.
QString CommaTextOf(const QStringList &Items);
