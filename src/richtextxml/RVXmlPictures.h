#pragma once
// The pictures the rich texts of one document decode, kept by the document's
// owner across every text it loads (its steps, windows and messages). A
// picture file is decoded once and its image shared by every place that
// names it, so that a text naming one logo in every cell of a table holds it
// once; and every picture, embedded or from a file, is charged to the owner's
// pixel budget by the size its header gives before any pixel is decoded, so
// that no text can make the player hold more pictures than a page shows.
//
// A file is known by its bytes: the file reader shares one byte array among
// every name of the same file ("logo.bmp", "img\..\logo.bmp"), and each entry
// keeps that array, so its address stays the file's while the entry lives.

#include "platform/richtext/RVPicture.h"

#include <QByteArray>
#include <QHash>
#include <QSize>

#include <functional>

class TRVXMLPictures
{
public:
    enum class TResult { Decoded, NotInFormat, PastBudget };

    // Charges Pixels to the owner's budget; false, charging nothing, when
    // that would pass it. Null: no budget.
    std::function<bool(qint64 Pixels)> Charge;
    // Gives back pixels charged for a picture that did not decode.
    std::function<void(qint64 Pixels)> Refund;

    // Data of the named class into Picture, charged to the budget; Picture
    // is left as it was unless Decoded. Size is what the header said (for
    // the caller's message).
    TResult Decode(const QString &ClassName, const QByteArray &Data, TRVPicture &Picture, QSize &Size);
    // The bytes of a picture file, as the file reader gave them, in the
    // class of their format: decoded on the first call and the same
    // picture (its image shared) on every later one, refusals included.
    TResult DecodeFile(const QByteArray &Data, TRVPicture &Picture);
    // Forgets every decoded file: called when the budget starts again, so
    // that each is charged anew when a text next names it.
    void Clear() { m_Files.clear(); }

private:
    struct TFile
    {
        QByteArray Data; // keeps the address of the key alive
        TResult Result = TResult::NotInFormat;
        TRVPicture Picture;
    };
    QHash<const char *, TFile> m_Files;
};
