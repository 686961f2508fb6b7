#include "platform/print/PrintPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// A picture replays its coordinates scaled by the device's resolution over
// the one it was recorded at (the default screen resolution, whatever the
// painter recording it drew for). Pages are recorded in the printer's own
// pixels, so that scaling is undone: only the painter's transform counts.
void PlayUnscaled(QPainter &Painter, const QPicture &Picture)
{
    Painter.save();
    QPaintDevice *device = Painter.device();
    if (device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
        Painter.scale(double(Picture.logicalDpiX()) / device->logicalDpiX(),
                      double(Picture.logicalDpiY()) / device->logicalDpiY());
    Painter.drawPicture(0, 0, Picture);
    Painter.restore();
}

} // namespace

TPrintPage::TPrintPage(QSize Size, int DpiX, int DpiY) : FSize(Size), FDpiX(DpiX), FDpiY(DpiY)
{
    FPicture.setBoundingRect(QRect(QPoint(0, 0), Size));
}

TPrintPage::~TPrintPage()
{
    Close();
}

QPainter &TPrintPage::Canvas()
{
    if (!FPainter) {
        // A new recording starts empty: the earlier content is replayed
        // into it first, so that drawing goes on after it.
        QPicture old = FPicture;
        FPicture = QPicture();
        // The page's size, not what has been drawn so far: painting code
        // that skips what lies outside the device must see the whole page.
        FPicture.setBoundingRect(QRect(QPoint(0, 0), FSize));
        FPainter = std::make_unique<QPainter>(&FPicture);
        FPicture.setBoundingRect(QRect(QPoint(0, 0), FSize));
        if (!old.isNull())
            PlayUnscaled(*FPainter, old);
    }
    return *FPainter;
}

void TPrintPage::Close()
{
    if (FPainter) {
        FPainter->end();
        FPainter.reset();
        FPicture.setBoundingRect(QRect(QPoint(0, 0), FSize));
    }
}


void TPrintPage::Play(QPainter &Painter)
{
    Close();
    PlayUnscaled(Painter, FPicture);
}

void TPrintPage::PlayInto(QPainter &Painter, const QRectF &Target)
{
    Close();
    if (FSize.isEmpty())
        return;
    Painter.save();
    Painter.translate(Target.topLeft());
    Painter.scale(Target.width() / FSize.width(), Target.height() / FSize.height());
    Painter.setClipRect(QRect(QPoint(0, 0), FSize), Qt::IntersectClip);
    PlayUnscaled(Painter, FPicture);
    Painter.restore();
}

bool TPrintPage::Save(const QString &FileName)
{
    Close();
    QFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The page's own geometry first, so that a page read back knows its
    // size and resolution whatever the picture's bounds say.
    QDataStream s(&f);
    s << qint32(FSize.width()) << qint32(FSize.height()) << qint32(FDpiX) << qint32(FDpiY);
    s.setVersion(QDataStream::Qt_6_0);
    QByteArray data(FPicture.data(), int(FPicture.size()));
    s << data;
    return s.status() == QDataStream::Ok && f.flush();
}

std::unique_ptr<TPrintPage> TPrintPage::Load(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    QDataStream s(&f);
    qint32 w = 0, h = 0, dx = 0, dy = 0;
    s >> w >> h >> dx >> dy;
    s.setVersion(QDataStream::Qt_6_0);
    QByteArray data;
    s >> data;
    if (s.status() != QDataStream::Ok || w <= 0 || h <= 0 || dx <= 0 || dy <= 0)
        return nullptr;
    auto page = std::make_unique<TPrintPage>(QSize(w, h), dx, dy);
    page->FPicture.setData(data.constData(), uint(data.size()));
    if (page->FPicture.isNull() && !data.isEmpty())
        return nullptr;
    page->FPicture.setBoundingRect(QRect(0, 0, w, h));
    return page;
}

int TPrintPage::MMWidth() const
{
    return qRound(FSize.width() * 2540.0 / FDpiX);
}

int TPrintPage::MMHeight() const
{
    return qRound(FSize.height() * 2540.0 / FDpiY);
}

// ---------------------------------------------------------------------------

TPrintDevice::TPrintDevice() = default;

TPrintDevice::~TPrintDevice()
{
    EndDocument();
}

std::unique_ptr<TPrintDevice> TPrintDevice::CreateDefault()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return CreatePdf(QDir::temp().filePath(QStringLiteral("ledgerly-printout.pdf")));
    std::unique_ptr<TPrintDevice> d(new TPrintDevice);
    d->FPrinter = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    d->FPrinter->setFullPage(true);
    return d;
}

std::unique_ptr<TPrintDevice> TPrintDevice::CreatePdf(const QString &FileName, int Dpi)
{
    std::unique_ptr<TPrintDevice> d(new TPrintDevice);
    d->FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    d->FPrinter->setOutputFormat(QPrinter::PdfFormat);
    d->FPrinter->setOutputFileName(FileName);
    d->FPrinter->setResolution(Dpi);
    d->FPrinter->setPageSize(QPageSize(QPageSize::Letter));
    d->FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0));
    // The paper's corner is (0, 0): the engine adds its margins itself.
    d->FPrinter->setFullPage(true);
    return d;
}

bool TPrintDevice::IsPdf() const
{
    return FPrinter->outputFormat() == QPrinter::PdfFormat;
}

QString TPrintDevice::PrinterName() const
{
    return IsPdf() ? QStringLiteral("PDF: ") + FPrinter->outputFileName() : FPrinter->printerName();
}

void TPrintDevice::SetLandscape(bool Landscape)
{
    FPrinter->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TPrintDevice::SetOutputFileName(const QString &FileName)
{
    FPrinter->setOutputFileName(FileName);
}

int TPrintDevice::PhysicalWidth() const
{
    return FPrinter->paperRect(QPrinter::DevicePixel).toRect().width();
}

int TPrintDevice::PhysicalHeight() const
{
    return FPrinter->paperRect(QPrinter::DevicePixel).toRect().height();
}

int TPrintDevice::DpiX() const
{
    return FPrinter->logicalDpiX();
}

int TPrintDevice::DpiY() const
{
    return FPrinter->logicalDpiY();
}

QPainter *TPrintDevice::BeginDocument(QString &Error)
{
    EndDocument();
    if (IsPdf()) {
        // QPrinter reports an unwritable file only as a painter that does
        // not start; say which file it was.
        const QFileInfo fi(FPrinter->outputFileName());
        if (FPrinter->outputFileName().isEmpty() || !QFileInfo(fi.absolutePath()).isDir())
        {
            Error = QStringLiteral("Cannot write the printout to \"%1\": no such folder.").arg(FPrinter->outputFileName());
            return nullptr;
        }
    }
    auto p = std::make_unique<QPainter>();
    if (!p->begin(FPrinter.get())) {
        Error = IsPdf() ? QStringLiteral("Cannot write the printout to \"%1\".").arg(FPrinter->outputFileName())
                        : QStringLiteral("The printer \"%1\" cannot be used.").arg(FPrinter->printerName());
        return nullptr;
    }
    FPainter = std::move(p);
    return FPainter.get();
}

void TPrintDevice::NewPage()
{
    if (FPainter)
        FPrinter->newPage();
}

void TPrintDevice::EndDocument()
{
    if (FPainter) {
        FPainter->end();
        FPainter.reset();
    }
}
