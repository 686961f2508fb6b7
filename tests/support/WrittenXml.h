#pragma once
// The XML element a named object writes of itself, as text: the round trip
// of every object kind's attributes is checked against it.

#include "platform/xml/XmlDom.h"
#include "problem/QVKNamedObject.h"

#include <QString>

inline QString Written(TQVKNamedObject *Object)
{
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(Object->ElementName);
    doc.SetDocumentElement(root);
    Object->WriteToXML(root);
    return root.ToXml();
}
