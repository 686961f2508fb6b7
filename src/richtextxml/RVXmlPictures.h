#pragma once
// The pictures the rich texts of one document decode, kept by the document's
// owner across every text it loads (its steps, windows and messages, and
// every load of them again: a printout, a preview, a popup shown again). A
// picture is known by its bytes, embedded or from a file: it is decoded once
// and its image shared by every place and every load that holds the same
// bytes, so that a text naming one logo in every cell of a table holds it
// once and a text loaded again costs nothing more; and each picture is
// charged to the owner's pixel budget once, by the size its header gives
// before any pixel is decoded, so that no text can make the player hold more
// pictures than a page shows.

#include "platform/richtext/RVPicture.h"

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>

#include <functional>

// The decoded pixels the pictures of one document may hold together: two
// full-size pictures (128 MB at four bytes a pixel each).
constexpr qint64 MaxDocumentPicturePixels = 32LL * 1024 * 1024;

class TRVXMLPictures
{
public:
    enum class TResult { Decoded, NotInFormat, PastBudget, TooManyScans };

    // No budget until the owner sets Charge and Refund.
    TRVXMLPictures() = default;
    // A budget of its own of Pixels, for a text that belongs to no document.
    explicit TRVXMLPictures(qint64 Pixels);

    // Charges Pixels to the owner's budget; false, charging nothing, when
    // that would pass it. Null: no budget.
    std::function<bool(qint64 Pixels)> Charge;
    // Gives back pixels charged for a picture that did not decode.
    std::function<void(qint64 Pixels)> Refund;

    // Data of the named class into Picture, charged to the budget on the
    // first call for these bytes and the same picture (its image shared) on
    // every later one, refusals included; Picture is left as it was unless
    // Decoded. Size is what the header said and Why what refused it (for
    // the caller's message).
    TResult Decode(const QString &ClassName, const QByteArray &Data, TRVPicture &Picture, QSize &Size,
                   QString &Why);
    // The bytes of a picture file, as the file reader gave them, in the
    // class of their format, as Decode.
    TResult DecodeFile(const QByteArray &Data, TRVPicture &Picture, QString &Why);
    // Forgets every decoded picture: called when the budget starts again,
    // so that each is charged anew when a text next holds it.
    void Clear()
    {
        m_Decoded.clear();
        m_Files.clear();
    }

private:
    struct TKey
    {
        QString ClassName;
        QByteArray Data;
        bool operator==(const TKey &Other) const { return ClassName == Other.ClassName && Data == Other.Data; }
        friend size_t qHash(const TKey &Key, size_t Seed = 0) { return qHashMulti(Seed, Key.ClassName, Key.Data); }
    };
    struct TDecoded
    {
        TResult Result = TResult::NotInFormat;
        TRVPicture Picture;
        QSize Size;
        QString Why;
    };
    TDecoded DecodeNew(const QString &ClassName, const QByteArray &Data);
    // The entry of these bytes, decoded on the first call.
    const TDecoded &Find(const QString &ClassName, const QByteArray &Data);
    static TResult Hand(const TDecoded &Decoded, TRVPicture &Picture, QSize &Size, QString &Why);

    QHash<TKey, TDecoded> m_Decoded;
    // A file is also known by the address of its bytes: the file reader
    // shares one byte array among every name of the same file ("logo.bmp",
    // "img\..\logo.bmp"), so a file named ten thousand times is looked up
    // without its bytes being hashed each time. Each entry keeps the array,
    // so its address stays the file's while the entry lives.
    struct TFile
    {
        QByteArray Data;
        TDecoded Decoded;
    };
    QHash<const char *, TFile> m_Files;
};
