#include "richtextxml/RVXmlPictures.h"

TRVXMLPictures::TResult TRVXMLPictures::Decode(const QString &ClassName, const QByteArray &Data,
                                               TRVPicture &Picture, QSize &Size)
{
    Size = TRVPicture::DecodedSize(ClassName, Data);
    const auto pixelsOf = [](QSize S) { return S.isValid() ? qint64(S.width()) * S.height() : 0; };
    const qint64 charged = pixelsOf(Size);
    if (Charge && !Charge(charged))
        return TResult::PastBudget;
    TRVPicture read;
    if (!read.LoadFromData(ClassName, Data)) {
        if (Refund)
            Refund(charged);
        return TResult::NotInFormat;
    }
    // A header that did not say the size (or said another) is settled by
    // what was decoded.
    const qint64 decoded = read.Image.isNull() ? 0 : pixelsOf(read.Image.size());
    if (decoded > charged && Charge && !Charge(decoded - charged)) {
        if (Refund)
            Refund(charged);
        Size = read.Image.size();
        return TResult::PastBudget;
    }
    if (decoded < charged && Refund)
        Refund(charged - decoded);
    Picture = read;
    return TResult::Decoded;
}

TRVXMLPictures::TResult TRVXMLPictures::DecodeFile(const QByteArray &Data, TRVPicture &Picture)
{
    auto found = m_Files.find(Data.constData());
    if (found == m_Files.end()) {
        TFile file;
        file.Data = Data;
        const QString cls = TRVPicture::ClassOfFileData(Data);
        QSize size;
        file.Result = cls.isEmpty() ? TResult::NotInFormat : Decode(cls, Data, file.Picture, size);
        found = m_Files.insert(Data.constData(), file);
    }
    if (found->Result == TResult::Decoded)
        Picture = found->Picture;
    return found->Result;
}
