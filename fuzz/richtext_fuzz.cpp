// Arbitrary bytes as stored rich text: the tag tree parses them, the
// component loads them into a document (with handlers for controls and
// unknown elements, in each style loading mode), and the document is written
// back and read once more. Any outcome but a loaded document or one of the
// player's exceptions (a crash, a hang, a leak, a foreign exception, a file
// read) is a fault.
//
// The picture files the text names come from the input too (InputFiles.h),
// decoded once each and charged to a small pixel budget, as a problem's
// texts have them. The seeds name pictures by every attribute that takes a
// file, with bitmaps, JPEG, GIF and icon files, headers that claim more
// than they hold, and a broken one.

#include "InputFiles.h"
#include "richtextxml/RichViewXML.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

// The pictures of one input: its files, read once each, and the decoded
// pictures charged to a budget of a few large pictures, shared by every load
// of the input.
struct TInputPictures
{
    std::shared_ptr<const TQVKDocumentFiles> Files;
    TRVXMLPictures Pictures;
    qint64 Pixels = 0;

    explicit TInputPictures(const QList<QByteArray> &Contents) : Files(fuzzfiles::InputFiles(Contents))
    {
        Pictures.Charge = [this](qint64 P) {
            if (P < 0 || P > 4'000'000 - Pixels)
                return false;
            Pixels += P;
            return true;
        };
        Pictures.Refund = [this](qint64 P) { Pixels = std::max<qint64>(0, Pixels - P); };
    }
};

void LoadOnce(const QByteArray &Text, TStyleLoadingMode Mode, TRVDocument &Doc, TInputPictures *Files = nullptr)
{
    TRichViewXML c;
    c.RichView = &Doc;
    c.StyleLoadingMode = Mode;
    if (Files) {
        c.ReadFile = [files = Files->Files](const QString &Name, QByteArray &Data, QString &Why) {
            return files->Read(Name, Data, Why);
        };
        c.Pictures = &Files->Pictures;
    }
    c.OnLoadControl = [](TRichViewXML *, QString &Name, const QString &Data) -> QObject * {
        if (Data.size() % 2)
            return nullptr;
        Name += Data.left(8);
        return new QObject;
    };
    c.OnUnknownTag = [](TRichViewXML *, const TXMLTag &Node, TRVItemContainer &, int, QString &Text,
                        std::unique_ptr<TRVItem> &Item) {
        if (Node.NameIs(QStringLiteral("qvksym"))) {
            int style = 0;
            if (const QString *s = Node.FindAttribute(QStringLiteral("textstyleno")))
                RVStrToInt(*s, style);
            Item = std::make_unique<TQVKRVSymbolItemInfo>(Node.Text, style);
            Text = Node.Text;
        }
    };
    QByteArray bytes = Text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        c.LoadFromStream(buffer);
    } catch (const Exception &) {
        // Malformed content stops the load; what was read stays.
    }
}

QByteArray SaveOnce(TRVDocument &Doc, bool Names)
{
    TRichViewXML c;
    c.RichView = &Doc;
    c.UseStyleNames = Names;
    c.WantTabs = Names;
    c.OnUnknownItem = [](TRichViewXML *, const TRVItemContainer &, int, const TRVItem &Item, TXMLTag &Node) {
        Node.Name = QStringLiteral("qvksym");
        Node.Text = static_cast<const TQVKRVSymbolItemInfo &>(Item).Text();
    };
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    c.SaveToStream(buffer);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray input(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QList<QByteArray> contents;
    const QByteArray text = fuzzfiles::SplitInput(input, contents);
    TInputPictures files(contents);

    TXMLTree tree;
    tree.UnicodeTags << QStringLiteral("utext");
    tree.Parse(text);
    TXMLTree copy;
    copy.Parse(tree.Write(true));

    const TStyleLoadingMode mode = TStyleLoadingMode(Size % 4);
    TRVStyle sheet;
    TRVDocument doc(&sheet);
    doc.IsEditor = Size % 2;
    LoadOnce(text, mode, doc, &files);
    LoadOnce(text, mode, doc, &files); // appended after what the first load left
    doc.DeleteUnusedStyles();

    const QByteArray saved = SaveOnce(doc, Size % 3 == 0);
    TRVStyle sheet2;
    TRVDocument again(&sheet2);
    LoadOnce(saved, slmReplace, again);
    SaveOnce(again, false);
    return 0;
}
