#pragma once
// The one object through which rich-text XML is read into a document and a
// document written as rich-text XML. A caller creates it for one operation,
// points it at a document, sets handlers and options, loads or saves, and
// drops it. Between operations it keeps a "meta" element, so that what a
// load read is written back by a later save of the same component.

#include "richtextxml/RVXmlRoutines.h"

#include "utils/Exceptions.h"

#include <QIODevice>

LEDGERLY_DECLARE_EXCEPTION(ERichViewXMLError, Exception)

class TRichViewXML
{
public:
    using TLoadControlEvent = std::function<QObject *(TRichViewXML *Sender, QString &Name, const QString &S)>;
    using TSaveControlEvent = std::function<QString(TRichViewXML *Sender, const QString &Name, QObject *Control)>;
    using TUnknownTagEvent = std::function<void(TRichViewXML *Sender, const TXMLTag &Node, TRVItemContainer &RVData,
                                                int ItemNo, QString &Text, std::unique_ptr<TRVItem> &Item)>;
    using TUnknownItemEvent = std::function<void(TRichViewXML *Sender, const TRVItemContainer &RVData, int ItemNo,
                                                 const TRVItem &Item, TXMLTag &Node)>;

    TRichViewXML();

    // Reads the stream from its position to its end and appends its items
    // to RichView. Raises ERichViewXMLError "No root element" when the text
    // has no top-level RootElement; errors of malformed items pass through.
    void LoadFromStream(QIODevice &Stream);
    // The same on rich text that is characters already: a step's or a
    // message's text as the problem document's XML layer decoded it, or
    // text the player builds. Its characters are taken as they stand;
    // numeric references in it still follow the format's own rules.
    void LoadFromText(const QString &Text);
    // Writes the declaration and the root element with RichView's content.
    void SaveToStream(QIODevice &Stream);
    void LoadFromXML(const TXMLTag &Root);
    void SaveToXML(TXMLTag &Root);

    const TXMLTag &Meta() const { return *FMeta; }
    TXMLTag &Meta() { return *FMeta; }

    TRVDocument *RichView = nullptr;
    QString RootElement = QStringLiteral("rvxml");
    QString Encoding = QStringLiteral("UTF-8");
    // Kept for callers that set it; pictures named by a file are read
    // through ReadFile instead.
    QString BaseFilePath;
    // Reads the picture files the text names from beside its document;
    // without it they are not read (and said in Diagnostics).
    TRVXMLReadFileHandler ReadFile;
    // The document's decoded pictures and pixel budget (see
    // TRVXMLLoadOptions::Pictures); null: a budget of this load's own.
    TRVXMLPictures *Pictures = nullptr;
    TStyleLoadingMode StyleLoadingMode = slmReplace;
    bool LoadBackground = true;
    bool LoadTagMode = true;
    bool SaveStyles = true;
    bool SaveStyleNames = true;
    bool UseStyleNames = false;
    bool SaveBackground = true;
    bool WantTabs = false;
    int DefaultStyleNo = 0;
    int DefaultParaNo = 0;
    TRVVAlign DefaultVAlign = TRVVAlign::Baseline;
    TColor DefaultBreakColor = rvcolors::clNone;
    int DefaultBreakWidth = 1;
    TLoadControlEvent OnLoadControl;
    TSaveControlEvent OnSaveControl;
    TUnknownTagEvent OnUnknownTag;
    TUnknownItemEvent OnUnknownItem;

    // What the last load refused (picture files that did not read, tables
    // too large), one line each, for the caller's log.
    QStringList Diagnostics;

private:
    // Makes the tree, has Parse fill it, and loads its root.
    void LoadFromTree(const std::function<void(TXMLTree &)> &Parse);

    std::unique_ptr<TXMLTag> FMeta;
};
