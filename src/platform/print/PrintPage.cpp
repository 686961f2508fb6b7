#include "platform/print/PrintPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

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
    if (info.isNull()) {
        // Not a shared folder: there the next student's printout replaced
        // this one's, or failed on a file that belonged to someone else.
        std::unique_ptr<TPrintDevice> d = CreatePdf(QString());
        d->FNoPrinter = true;
        d->NameDefaultPdf(QString());
        return d;
    }
    std::unique_ptr<TPrintDevice> d(new TPrintDevice);
    d->FPrinter = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    d->FPrinter->setFullPage(true);
    return d;
}

std::unique_ptr<TPrintDevice> TPrintDevice::CreatePdf(const QString &FileName, int Dpi)
{
    std::unique_ptr<TPrintDevice> d(new TPrintDevice);
    d->FPdfFile = FileName;
    d->FPdfDpi = Dpi;
    return d;
}

QString TPrintDevice::FreePdfFile(const QString &Folder, const QString &Name)
{
    // The name as a file name: no folder separator, no character a shared
    // file system refuses, no hidden file, and not endless.
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString base;
    for (const QChar c : Name.simplified())
        base += c.category() == QChar::Other_Control || refused.contains(c) ? QLatin1Char('_') : c;
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    if (base.size() > 100) {
        base.truncate(100);
        if (base.back().isHighSurrogate())
            base.chop(1);
    }
    base = base.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Printout");
    const QDir dir(Folder);
    const auto taken = [](const QString &File) {
        const QFileInfo info(File);
        return info.exists() || info.isSymLink();
    };
    QString file = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; taken(file); ++n)
        file = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return file;
}

QString TPrintDevice::DefaultPdfFolder(bool Create)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) {
        if (Create && !QFileInfo::exists(documents))
            QDir().mkpath(documents);
        const QFileInfo info(documents);
        // Not made yet: it is made when the printout is written.
        if (info.isDir() ? info.isWritable() : !info.exists() && !Create)
            return documents;
    }
    return QDir::homePath();
}

QString TPrintDevice::OutputPdfFile() const
{
    if (!FPdfFile.isEmpty())
        return FPdfFile;
    return FPrinter && FPrinter->outputFormat() == QPrinter::PdfFormat ? FPrinter->outputFileName() : QString();
}

void TPrintDevice::SetOutputPdfFile(const QString &File)
{
    if (!FPdfFile.isEmpty() || !FPrinter)
        FPdfFile = File;
    if (FPrinter && FPrinter->outputFormat() == QPrinter::PdfFormat)
        FPrinter->setOutputFileName(File);
}

void TPrintDevice::NameDefaultPdf(const QString &Name)
{
    if (!FNoPrinter)
        return;
    const QString current = OutputPdfFile();
    // A file the student chose in the print dialog stays theirs.
    if (!current.isEmpty() && current != FDefaultFile)
        return;
    FDefaultName = Name;
    FDefaultFile = FreePdfFile(DefaultPdfFolder(false), Name);
    SetOutputPdfFile(FDefaultFile);
}

bool TPrintDevice::PickDefaultPdf(bool Create)
{
    if (!FNoPrinter || FDefaultFile.isEmpty() || OutputPdfFile() != FDefaultFile)
        return false;
    FDefaultFile = FreePdfFile(DefaultPdfFolder(Create), FDefaultName);
    SetOutputPdfFile(FDefaultFile);
    return true;
}

QPrinter &TPrintDevice::Printer()
{
    // The print dialog refuses a file in a folder that does not exist: the
    // folder is made (or the home folder taken) before it shows the file.
    PickDefaultPdf(true);
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        FPrinter->setOutputFileName(FPdfFile);
        FPrinter->setResolution(FPdfDpi);
        FPrinter->setPageSize(QPageSize(QPageSize::Letter));
        FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0));
        FPrinter->setPageOrientation(FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        FPrinter->setFullPage(true);
    }
    return *FPrinter;
}

void TPrintDevice::AdoptPrinter()
{
    if (!FPrinter)
        return;
    FPrinter->setFullPage(true);
    FPdfFile.clear();
}

bool TPrintDevice::IsPdf() const
{
    return !FPdfFile.isEmpty() || (FPrinter && FPrinter->outputFormat() == QPrinter::PdfFormat);
}

QString TPrintDevice::PrinterName() const
{
    if (!FPdfFile.isEmpty())
        return QStringLiteral("PDF: ") + FPdfFile;
    return FPrinter->outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF: ") + FPrinter->outputFileName()
                                                          : FPrinter->printerName();
}

void TPrintDevice::SetLandscape(bool Landscape)
{
    FLandscape = Landscape;
    if (FPrinter)
        FPrinter->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QRect TPrintDevice::PaperPixels() const
{
    if (!FPdfFile.isEmpty()) {
        const QPageLayout layout(QPageSize(QPageSize::Letter), FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0));
        return layout.fullRectPixels(FPdfDpi);
    }
    return FPrinter->paperRect(QPrinter::DevicePixel).toRect();
}

int TPrintDevice::PhysicalWidth() const
{
    return PaperPixels().width();
}

int TPrintDevice::PhysicalHeight() const
{
    return PaperPixels().height();
}

int TPrintDevice::DpiX() const
{
    return !FPdfFile.isEmpty() ? FPdfDpi : FPrinter->logicalDpiX();
}

int TPrintDevice::DpiY() const
{
    return !FPdfFile.isEmpty() ? FPdfDpi : FPrinter->logicalDpiY();
}

QPainter *TPrintDevice::BeginDocument(QString &Error)
{
    EndDocument();
    FDefaultWritten.clear();
    // Named again now: another printout may have taken the name since the
    // job named it.
    const bool toDefault = PickDefaultPdf(true);
    QPaintDevice *device = nullptr;
    const QString file = !FPdfFile.isEmpty() ? FPdfFile
                         : FPrinter->outputFormat() == QPrinter::PdfFormat ? FPrinter->outputFileName()
                                                                            : QString();
    const bool pdf = IsPdf();
    if (pdf && (file.isEmpty() || !QFileInfo(QFileInfo(file).absolutePath()).isDir())) {
        Error = QStringLiteral("Cannot write the printout to \"%1\": no such folder.").arg(file);
        return nullptr;
    }
    if (!FPdfFile.isEmpty()) {
        FPdf = std::make_unique<QPdfWriter>(FPdfFile);
        FPdf->setResolution(FPdfDpi);
        FPdf->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                        FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        FPdf->setCreator(QStringLiteral("LedgerlyX"));
        device = FPdf.get();
    } else {
        device = FPrinter.get();
    }
    auto p = std::make_unique<QPainter>();
    if (!p->begin(device)) {
        FPdf.reset();
        Error = pdf ? QStringLiteral("Cannot write the printout to \"%1\".").arg(file)
                    : QStringLiteral("The printer \"%1\" cannot be used.").arg(FPrinter->printerName());
        return nullptr;
    }
    FPainter = std::move(p);
    if (toDefault)
        FDefaultWritten = FDefaultFile;
    return FPainter.get();
}

void TPrintDevice::NewPage()
{
    if (!FPainter)
        return;
    if (FPdf)
        FPdf->newPage();
    else
        FPrinter->newPage();
}

void TPrintDevice::EndDocument()
{
    if (FPainter) {
        FPainter->end();
        FPainter.reset();
    }
    FPdf.reset();
}
