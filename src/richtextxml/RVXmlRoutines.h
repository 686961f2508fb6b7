#pragma once
// Reading rich-text XML into a document and writing a document as rich-text
// XML, on the tag tree of the stored text. TRichViewXML (RichViewXML.h) is
// the one caller; it parses and writes the text around these routines.
//
// Where the bodies live: the items in RVXmlReader.cpp and RVXmlWriter.cpp;
// the style sheet, bullet image lists and view settings, read and written,
// in RVXmlStyles.cpp.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/XMLTree.h"
#include "richtextxml/RVXmlPictures.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

enum TStyleLoadingMode { slmIgnore = 0, slmReplace = 1, slmMerge = 2, slmMap = 3 };

// Creates the control of a "control" element. Name is the element's text and
// may be replaced (the item takes it as its name); Data is the element's
// "data" attribute, empty when it has none. Null: no control, no item.
using TRVXMLLoadControlHandler = std::function<QObject *(QString &Name, const QString &Data)>;
// Builds an item (and its text) from an element the reader does not know.
using TRVXMLUnknownTagHandler = std::function<void(const TXMLTag &Node, TRVItemContainer &RVData, int ItemNo,
                                                   QString &Text, std::unique_ptr<TRVItem> &Item)>;
// The "data" text stored for a control item.
using TRVXMLSaveControlHandler = std::function<QString(const QString &Name, QObject *Control)>;
// Names and fills the element of an item the writer does not know.
using TRVXMLUnknownItemHandler =
    std::function<void(const TRVItemContainer &RVData, int ItemNo, const TRVItem &Item, TXMLTag &Node)>;

// Reads a picture file the text names ("imgsource" and the like) from beside
// the document the text belongs to: Name as the text gives it. False, with
// Why, when there is no such file or it may not be read.
using TRVXMLReadFileHandler = std::function<bool(const QString &Name, QByteArray &Data, QString &Why)>;

struct TRVXMLLoadOptions
{
    TStyleLoadingMode StyleLoadingMode = slmReplace;
    bool LoadBackground = true;
    bool LoadTagMode = true;
    TRVXMLLoadControlHandler OnLoadControl;
    TRVXMLUnknownTagHandler OnUnknownTag;
    // Pictures named by a file are read through it; without it they are
    // not read.
    TRVXMLReadFileHandler ReadFile;
    // The document's decoded pictures and its pixel budget, which every
    // picture of the text is charged to. Null: the text belongs to no
    // document, and its pictures have a budget of one document's size for
    // this load.
    TRVXMLPictures *Pictures = nullptr;
    // What the load refused to do (a picture file that did not read, a table
    // too large), for the caller's log. May be null.
    QStringList *Diagnostics = nullptr;
};

// The bytes of a picture file the text names, read through Options.ReadFile;
// empty, with a line in Options.Diagnostics, when it does not read. A missing
// or unreadable picture leaves its place empty rather than stopping the load:
// the rest of the text is still worth showing.
QByteArray RVReadPictureFile(const TRVXMLLoadOptions &Options, const QString &Name);
// A bitmap file the text names; empty, with its line, when it does not read
// or is not a bitmap.
TRVPicture RVReadBitmapFile(const TRVXMLLoadOptions &Options, const QString &Name);
// The picture of a file the text names, in the class of its format; false,
// with its line and Picture left as it was, when it does not read.
bool RVReadPictureFile(const TRVXMLLoadOptions &Options, const QString &Name, TRVPicture &Picture);
// A picture embedded in the text, Data of the named class, into Picture
// through Options' pictures (Options may be null). Past the budget its place
// stays empty, with a line in Options' diagnostics; a caller raises
// EConvertError for data not in the class's format, as for any malformed
// content.
TRVXMLPictures::TResult RVDecodePicture(const TRVXMLLoadOptions *Options, const QString &ClassName,
                                        const QByteArray &Data, TRVPicture &Picture);

struct TRVXMLSaveOptions
{
    bool SaveStyleNames = true;
    bool UseStyleNames = false;
    bool SaveStyles = true;
    bool SaveBackground = true;
    int DefaultStyleNo = 0;
    int DefaultParaNo = 0;
    TRVVAlign DefaultVAlign = TRVVAlign::Baseline;
    TColor DefaultBreakColor = rvcolors::clNone;
    int DefaultBreakWidth = 1;
    TRVXMLSaveControlHandler OnSaveControl;
    TRVXMLUnknownItemHandler OnUnknownItem;
};

// For each style number of the text, the number of the view's style it
// stands for.
struct TRVStyleMaps
{
    QList<int> Text, Para, List;
};

// Appends the items of Root's "document" to View from InsertIndex on (the
// index moves past the inserted items). Errors of malformed content raise
// and leave the items inserted so far in the view.
void LoadRichViewFromXML(TRVDocument &View, const TXMLTag &Root, const TRVXMLLoadOptions &Options, int &InsertIndex);
// Applies a "style" element (or none) to Sheet by Mode and fills Maps.
// Options give the picture file reader and the diagnostics; null: none.
void ReadStyleSheet(const TXMLTag *Style, TRVStyle &Sheet, TStyleLoadingMode Mode, TRVStyleMaps &Maps,
                    const TRVXMLLoadOptions *Options = nullptr);
void ReadViewSettings(const TXMLTag &Document, TRVDocument &View, const TRVXMLLoadOptions *Options = nullptr);

void SaveRichViewToXML(const TRVDocument &View, TXMLTag &Root, const TRVXMLSaveOptions &Options);
void WriteStyleSheet(const TRVStyle &Sheet, TXMLTag &Style, bool SaveStyleNames);
void WriteViewSettings(const TRVDocument &View, TXMLTag &Document);

// Binary data as stored: two upper-case hex digits per byte. Reading
// accepts either case; odd length or another character gives no data.
QString RVBinaryToHex(const QByteArray &Data);
bool RVHexToBinary(const QString &Hex, QByteArray &Data);
