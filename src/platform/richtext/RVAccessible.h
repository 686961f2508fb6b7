#pragma once
// What a screen reader gets of a rich-text view: the document's text as a
// read-only text (QAccessibleTextInterface), paragraphs separated by line
// feeds, a hosted label by its text and any other control by its
// accessible name. Installed once as a QAccessible factory by the first
// view made.

class QAccessibleInterface;
class QObject;
class QString;

QAccessibleInterface *RVAccessibleFactory(const QString &ClassName, QObject *Object);
void InstallRVAccessibleFactory();
