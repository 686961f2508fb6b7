#pragma once
// Reading a document whose root element names what it holds: a problem
// ("qvk"), a saved object, the saved answers ("kvxreviewdata"). Each reader
// says in its own words what a wrong root means; this unit only parses and
// finds the root.

#include "platform/xml/XmlDom.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct TQVKXmlRoot
{
    // The parsed document; it owns Root.
    std::unique_ptr<TXmlDocument> Document;
    // The document element when its tag is the one asked for (in any case),
    // else null: a document without one, or with another.
    TXmlNode Root;
};

// Parses Bytes with Parser (its handlers as the caller set them) and finds
// the root element tagged Tag. A document that does not parse raises
// Exception with the parser's message.
TQVKXmlRoot ParseXmlRoot(TXmlParser &Parser, const QByteArray &Bytes, const QString &Tag);
