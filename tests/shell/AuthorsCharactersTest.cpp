// An author's text in French, as written: accented letters, the euro sign,
// typographic quotes and dashes, character references, shown once decoded
// in every place rich text reaches the student (the step, each message,
// a choice, the printed page), whether the document is UTF-8, declared
// windows-1252 or packed in a zip package.
#include "answers/controls/QVKInputFieldControls.h"
#include "page/QVKFramePanel.h"
#include "platform/text/CodePage1252.h"
#include "platform/zip/ZipFixture.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "support/PdfText.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using B = TQVKProblemPanel::TButton;

// Three steps: "ask" takes x (a wrong try, then the right answer), "end"
// takes y in one try (wrong: the final message), "last" shows a choice and
// a popup, which paper shows with its step.
// %1 is the declared encoding. The references are decoded by the
// document's XML: "&#233;" is "é" and "&#8364;" is "€" in either element.
const char *const Document =
    "<?xml version=\"1.0\" encoding=\"%1\"?>\n"
    "<qvk version=\"1.0\"><objects>"
    "<field name=\"x\" rule=\"numeric\" maxtries=\"3\"><solution><expr>6</expr></solution></field>"
    "<field name=\"y\" rule=\"numeric\" maxtries=\"1\"><solution><expr>7</expr></solution></field>"
    "<multchoice name=\"m\">"
    "<answer correct=\"1\"><rvxml><document><text>Créances clients</text></document></rvxml></answer>"
    "<answer><rvxml><document><text>Dettes « fournisseurs »</text></document></rvxml></answer></multchoice>"
    "<popupstep name=\"lexique\" iconindex=\"0\" tooltiptext=\"Lexique\"><message cw=\"40\" ch=\"0\">"
    "<display step=\"glossary\"/></message></popupstep>"
    "</objects><windows><window name=\"w\">"
    "<step name=\"ask\"><msgwrong><display step=\"wrong\"/></msgwrong>"
    "<msgcorrect><display step=\"right\"/></msgcorrect>"
    "<rvxml><document><text>Débiteurs au 28 février : 1 282,50 € d’exploitation, “frais généraux” – TVA, "
    "caf&#233; </text><utext br=\"0\">&#8364;</utext><control br=\"0\">x</control></document></rvxml></step>"
    "<step name=\"end\"><msgfinal><display step=\"final\"/></msgfinal>"
    "<rvxml><document><text>Reste à payer : </text><control br=\"0\">y</control></document></rvxml></step>"
    "<step name=\"last\"><rvxml><document><text>Classez :</text><control br=\"0\">lexique</control>"
    "<control>m</control></document></rvxml></step>"
    "<step name=\"glossary\"><rvxml><document><text>Créances douteuses : « à provisionner »</text></document>"
    "</rvxml></step>"
    "<step name=\"wrong\"><rvxml><document><text>Réessayez, c’est presque ça.</text></document></rvxml></step>"
    "<step name=\"right\"><rvxml><document><text>Très bien — 6 €.</text></document></rvxml></step>"
    "<step name=\"final\"><rvxml><document><text>Dommage : 7 € était attendu.</text></document></rvxml></step>"
    "</window></windows><layout type=\"single\"><frame window=\"w\"/></layout>"
    "<controller><display step=\"ask\"/><display step=\"end\"/><display step=\"last\"/></controller></qvk>";

QByteArray Utf8Document() { return QString::fromUtf8(Document).arg(QStringLiteral("UTF-8")).toUtf8(); }

// The same document in the bytes of windows-1252, as its declaration says.
QByteArray Cp1252Document()
{
    const QString text = QString::fromUtf8(Document).arg(QStringLiteral("windows-1252"));
    QByteArray bytes;
    for (QChar c : text) {
        const int b = CharToCp1252(c);
        EXPECT_GE(b, 0) << "no byte for U+" << std::hex << int(c.unicode());
        bytes += char(b);
    }
    return bytes;
}

const QStringList StepTexts = {
    QStringLiteral("Débiteurs au 28 février : 1 282,50 € d’exploitation, “frais généraux” – TVA, café €"),
};

class AuthorsCharacters : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void TearDown() override { Panel.reset(); }

    void Open(const QString &File)
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->LoadFile(File, false, false);
    }
    // What the page's frames show, one frame a line.
    QString PageText() const
    {
        QStringList frames;
        for (TQVKFramePanel *frame : Panel->Form()->findChildren<TQVKFramePanel *>())
            frames << frame->RichDocument().ItemsText();
        return frames.join(QLatin1Char('\n'));
    }
    void Answer(const QString &Name, const QString &Typed)
    {
        TQVKEqEditorField *field = nullptr;
        for (const auto &info : Panel->Problem()->ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == Name)
                field = dynamic_cast<TQVKEqEditorField *>(info->Control.data());
        ASSERT_TRUE(field) << Name.toStdString();
        field->Clear();
        field->TypeText(Typed);
        Panel->Button(B::btnCheckAnswer)->click();
    }
    QString Print()
    {
        const QString out = Dir.filePath(QStringLiteral("page.pdf"));
        auto device = TPrintDevice::CreatePdf(out);
        device->SetLandscape(true);
        TQVKPrinter printer;
        printer.SetDevice(std::move(device));
        printer.SetProblem(Panel->Problem());
        printer.PrintProblem();
        return out;
    }

    TScriptedPresenter Presenter;
    QTemporaryDir Dir;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

TEST_F(AuthorsCharacters, EveryPlaceShowsTheCharactersAsWritten)
{
    ASSERT_TRUE(Dir.isValid());
    const QString utf8 = Dir.filePath(QStringLiteral("utf8.qvk"));
    const QString cp1252 = Dir.filePath(QStringLiteral("cp1252.qvk"));
    const QString package = Dir.filePath(QStringLiteral("package.zip"));
    for (const auto &[path, bytes] : {std::pair{utf8, Utf8Document()}, std::pair{cp1252, Cp1252Document()}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(WriteZipFixture(package, {{QStringLiteral("_manifest.xml"),
                                           "<?xml version=\"1.0\"?>\n<corvpackage type=\"kvx\">"
                                           "<file type=\"qvkex\" name=\"ex.qvk\"/></corvpackage>"},
                                          {QStringLiteral("ex.qvk"), Utf8Document()}}));
    Presenter.AnswerPopupsAsRead();
    for (const QString &file : {utf8, cp1252, package}) {
        SCOPED_TRACE(file.toStdString());
        Open(file);
        ASSERT_TRUE(Panel->Problem());
        const QString step = PageText();
        EXPECT_TRUE(step.contains(StepTexts.first())) << step.toStdString();

        // The wrong and the right answer's messages, then the final one.
        Answer(QStringLiteral("x"), QStringLiteral("1"));
        Answer(QStringLiteral("x"), QStringLiteral("6"));
        Answer(QStringLiteral("y"), QStringLiteral("1"));
        const QString shown = Presenter.Texts(QStringLiteral("Popup message")).join(QLatin1Char('\n'));
        for (const QString &message : {QStringLiteral("Réessayez, c’est presque ça."),
                                       QStringLiteral("Très bien — 6 €."), QStringLiteral("Dommage : 7 € était attendu.")})
            EXPECT_TRUE(shown.contains(message)) << message.toStdString() << "\n" << Presenter.Transcript().toStdString();
        Presenter.Shown.clear();

        // On paper: the step, the choices, the popup's step, and the euro
        // sign painted.
        const QString pdf = Print();
        const QString printed = PdfText(pdf).simplified();
        for (const QString &words :
             {QStringLiteral("Débiteurs au 28 février"), QStringLiteral("1 282,50 € d’exploitation"),
              QStringLiteral("“frais généraux” – TVA, café €"), QStringLiteral("Créances clients"),
              QStringLiteral("Dettes « fournisseurs »"), QStringLiteral("Créances douteuses : « à provisionner »")})
            EXPECT_TRUE(printed.contains(words)) << words.toStdString() << "\n" << printed.toStdString();
        EXPECT_EQ(PdfUnpaintedWords(pdf, {QStringLiteral("€"), QStringLiteral("février")}), QStringList());
    }
}

} // namespace
