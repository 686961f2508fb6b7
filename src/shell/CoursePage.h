#pragma once
// A course page as the host program reads it in place of a browser: the
// parameters of the page's <object> become the form's settings.

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class TPlayerActiveForm;

using TPageParams = QList<QPair<QString, QString>>;

// The <param name="..." value="..."> of the first <object> of Html, in page
// order, read as leniently as a browser reads a page. Parameters inside a
// nested object are that object's and are left out; a param without a name
// is skipped. Empty when there is no object.
TPageParams ReadPageParams(const QByteArray &Html);

// Sets the form's setting Name (any letter case) to Value; an address is
// resolved against Base first, as the browser resolves the page's relative
// addresses (Base empty: taken as it is). False for a name the form does
// not know.
bool ApplyPageParam(TPlayerActiveForm &Form, const QString &Name, const QString &Value, const QUrl &Base);
