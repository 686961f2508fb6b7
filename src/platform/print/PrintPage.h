#pragma once
// A recorded page and the printer it is drawn for.
//
// A page is recorded once, at the printer's resolution, and replayed as
// often as it is shown or printed: on the printer, on a PDF page, into a
// preview bitmap at any scale. Fonts are set by pixel size when the page is
// recorded, so a replay keeps their size in the page's own pixels and a
// painter's transform alone decides how big they come out.

#include <QPicture>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class QPaintDevice;

class TPrintPage
{
public:
    // A blank page of Size pixels at Dpi pixels per inch.
    TPrintPage(QSize Size, int DpiX, int DpiY);
    ~TPrintPage();
    TPrintPage(const TPrintPage &) = delete;
    TPrintPage &operator=(const TPrintPage &) = delete;

    QSize Size() const { return FSize; }
    int DpiX() const { return FDpiX; }
    int DpiY() const { return FDpiY; }
    // The painter that records onto the page, opened on first use. Drawing
    // on a page that was closed goes on after its earlier content.
    QPainter &Canvas();
    // Ends the recording; the page can then be replayed or saved.
    void Close();
    bool IsOpen() const { return FPainter != nullptr; }

    // Replays the page with its (0, 0) at the painter's origin, scaled by
    // the painter's transform.
    void Play(QPainter &Painter);
    // Replays the page stretched into Target (painter pixels).
    void PlayInto(QPainter &Painter, const QRectF &Target);

    // Writes the page to FileName; false when it cannot be written.
    bool Save(const QString &FileName);
    // Reads a page written by Save; null when the file cannot be read.
    static std::unique_ptr<TPrintPage> Load(const QString &FileName);

    // The size in hundredths of a millimetre, as a recorded page reports it.
    int MMWidth() const;
    int MMHeight() const;

private:
    QSize FSize;
    int FDpiX, FDpiY;
    QPicture FPicture;
    std::unique_ptr<QPainter> FPainter;
};

// The output device of a print job: a system printer, or a PDF file.
// Geometry is the paper's, not the printable area's: (0, 0) is the paper's
// corner and the caller keeps its own margins. A PDF file is written
// without the system's printing service; the printer that the print dialog
// configures is made only when it is asked for.
class TPrintDevice
{
public:
    // The system's default printer when one is installed, else a PDF file
    // in the student's own documents folder (DefaultPdfFile), named as
    // NameDefaultPdf says.
    static std::unique_ptr<TPrintDevice> CreateDefault();
    // The PDF file of a printout named Name in Folder: Name made fit for a
    // file name ("Printout" when nothing is left of it), with " (2)", " (3)"
    // and on added until no such file exists.
    static QString FreePdfFile(const QString &Folder, const QString &Name);
    // Where a printout goes without a printer: the documents folder, the
    // home folder when that cannot be made or written. With Create the
    // documents folder is made when missing.
    static QString DefaultPdfFolder(bool Create);
    // PDF output to FileName, at Dpi pixels per inch, US Letter.
    static std::unique_ptr<TPrintDevice> CreatePdf(const QString &FileName, int Dpi = 300);
    ~TPrintDevice();

    // The printer the print dialog sets up; for a PDF device one writing to
    // the same file, made now.
    QPrinter &Printer();
    // Goes on with what the dialog chose on Printer() (another printer, or
    // another file).
    void AdoptPrinter();
    bool IsPdf() const;
    // A device made without a printer installed writes to a file of the
    // documents folder named after the printout (Name, the problem's or the
    // assignment's), never over an earlier printout. Each job names its
    // printout before the print dialog shows the file; a file chosen in the
    // dialog is kept for the jobs after it. Does nothing for a printer or
    // a file given when the device was made.
    void NameDefaultPdf(const QString &Name);
    // The file the last document was written to when it was such a default
    // file (the student is told where it went); empty otherwise.
    QString DefaultPdfWritten() const { return FDefaultWritten; }
    QString PrinterName() const;
    void SetLandscape(bool Landscape);

    int PhysicalWidth() const;
    int PhysicalHeight() const;
    int DpiX() const;
    int DpiY() const;

    // Starts the document; null with Error set when the output cannot be
    // opened (a PDF file that cannot be written, a printer gone).
    QPainter *BeginDocument(QString &Error);
    void NewPage();
    // Ends the document; safe to call when none was begun.
    void EndDocument();

private:
    TPrintDevice();
    QRect PaperPixels() const;

    // The PDF file the document goes to; empty for a printer.
    QString OutputPdfFile() const;
    void SetOutputPdfFile(const QString &File);
    // While the output is the default file: the next free file of that
    // name (with Create, the documents folder made when missing); false
    // when the output is a printer or a file chosen elsewhere.
    bool PickDefaultPdf(bool Create);

    // PDF output while FPdfFile is set, else the printer.
    QString FPdfFile;
    // Made without a printer installed: the default file, and the name it
    // is made from.
    bool FNoPrinter = false;
    QString FDefaultFile, FDefaultName;
    QString FDefaultWritten;
    int FPdfDpi = 300;
    bool FLandscape = false;
    std::unique_ptr<class QPdfWriter> FPdf;
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QPainter> FPainter;
};
