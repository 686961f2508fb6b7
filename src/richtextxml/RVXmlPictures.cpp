/*
 * Decodes each picture once and keeps the outcome, so that the same bytes are neither decoded nor
 * charged again. Decode looks pictures up by class and bytes; DecodeFile looks first by the
 * address of the bytes and on a miss goes through the same table. DecodeNew charges by the
 * header's size, decodes, then corrects the charge to the real size.
 */
#include "richtextxml/RVXmlPictures.h"

#include <memory>

TRVXMLPictures::TRVXMLPictures(qint64 Pixels)
{
    // Both functions share this counter, so copies of them draw on the same budget.
    auto held = std::make_shared<qint64>(0);
    Charge = [held, Pixels](qint64 P) {
        // Comparing with what is left avoids an overflowing sum. With Pixels 100 and 70 held, 30
        // passes and 31 is refused.
        if (P < 0 || P > Pixels - *held)
            return false;
        *held += P;
        return true;
    };
    Refund = [held](qint64 P) { *held = qMax<qint64>(0, *held - P); };
}

TRVXMLPictures::TDecoded TRVXMLPictures::DecodeNew(const QString &ClassName, const QByteArray &Data)
{
    TDecoded out;
    out.Size = TRVPicture::DecodedSize(ClassName, Data);
    const QLatin1String pastBudget("past the problem's picture budget");
    // Scans are counted before the budget is charged: a picture refused for
    // its work takes none of it.
    if (ClassName == QLatin1String("TJPEGImage")) {
        const int scans = TRVPicture::JpegScanCount(Data);
        if (scans > TRVPicture::MaxJpegScans) {
            out.Result = TResult::TooManyScans;
            out.Why = QStringLiteral("%1 scans, more than %2").arg(scans).arg(TRVPicture::MaxJpegScans);
            return out;
        }
    }
    // A size the header does not give counts as 0 pixels, so the whole charge then falls after
    // decoding. Widening before the product keeps it from overflowing an int.
    const auto pixelsOf = [](QSize S) { return S.isValid() ? qint64(S.width()) * S.height() : 0; };
    const qint64 charged = pixelsOf(out.Size);
    if (Charge && !Charge(charged)) {
        out.Result = TResult::PastBudget;
        out.Why = pastBudget;
        return out;
    }
    TRVPicture read;
    if (!read.LoadFromData(ClassName, Data)) {
        // The result stays NotInFormat, and the picture holds none of the budget.
        if (Refund)
            Refund(charged);
        return out;
    }
    // A header that did not say the size (or said another) is settled by
    // what was decoded.
    const qint64 decoded = read.Image.isNull() ? 0 : pixelsOf(read.Image.size());
    // With 100 pixels charged and 150 decoded, 50 more are asked for; if they are refused, the
    // first 100 go back as well.
    if (decoded > charged && Charge && !Charge(decoded - charged)) {
        if (Refund)
            Refund(charged);
        out.Size = read.Image.size();
        out.Result = TResult::PastBudget;
        out.Why = pastBudget;
        return out;
    }
    // With 100 charged and 80 decoded, 20 go back.
    if (decoded < charged && Refund)
        Refund(charged - decoded);
    out.Result = TResult::Decoded;
    out.Picture = read;
    return out;
}

// The reference points into the hash, and a later insert or Clear can end it, so callers copy from
// it at once.
const TRVXMLPictures::TDecoded &TRVXMLPictures::Find(const QString &ClassName, const QByteArray &Data)
{
    TKey key{ClassName, Data};
    auto found = m_Decoded.find(key);
    if (found == m_Decoded.end())
        found = m_Decoded.insert(key, DecodeNew(ClassName, Data));
    return *found;
}

TRVXMLPictures::TResult TRVXMLPictures::Hand(const TDecoded &Decoded, TRVPicture &Picture, QSize &Size, QString &Why)
{
    Size = Decoded.Size;
    Why = Decoded.Why;
    if (Decoded.Result == TResult::Decoded)
        Picture = Decoded.Picture;
    return Decoded.Result;
}

TRVXMLPictures::TResult TRVXMLPictures::Decode(const QString &ClassName, const QByteArray &Data,
                                               TRVPicture &Picture, QSize &Size, QString &Why)
{
    return Hand(Find(ClassName, Data), Picture, Size, Why);
}

TRVXMLPictures::TResult TRVXMLPictures::DecodeFile(const QByteArray &Data, TRVPicture &Picture, QString &Why)
{
    auto found = m_Files.find(Data.constData());
    if (found == m_Files.end()) {
        TFile file;
        file.Data = Data;
        const QString cls = TRVPicture::ClassOfFileData(Data);
        // Bytes of no known format keep the default NotInFormat, and that answer is remembered
        // too.
        if (!cls.isEmpty())
            file.Decoded = Find(cls, Data);
        found = m_Files.insert(Data.constData(), file);
    }
    QSize size;
    return Hand(found->Decoded, Picture, size, Why);
}
