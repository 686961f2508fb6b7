// The print aides of a homework answered as the host program answers them,
// against the course server on loopback: a printout of the whole homework
// leaves the side column's Print to the problem the student is on.
#include "ControlFixture.h"
#include "ControlHost.h"
#include "control/LedgerlyImpl.h"
#include "shell/QVKProblemPanel.h"
#include "support/CourseServer.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using B = TQVKProblemPanel::TButton;

QByteArray PriceItem()
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
                          "<field name=\"x\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                          "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
                          "<text>Coût d’achat « net » en € : </text><control br=\"0\">x</control>"
                          "</document></rvxml></step></window></windows>"
                          "<layout type=\"full\"><frame window=\"w\"/></layout>"
                          "<controller><display step=\"ask\"/></controller></qvk>")
        .toUtf8();
}

void ClickWith(QWidget *W, Qt::KeyboardModifiers Modifiers)
{
    const QPointF at = QRectF(W->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, W->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Modifiers);
    QApplication::sendEvent(W, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, W->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Modifiers);
    QApplication::sendEvent(W, &release);
    Settle();
}

} // namespace

class HostPrint : public ControlFixture
{
};

// Print Homework loads the items never opened out of sight for its preview;
// once it is closed by Escape, the side column's Print (Ctrl: its preview)
// prints the student's own problem, as it did before.
TEST_F(HostPrint, TheSideColumnsPrintWorksAfterPrintHomework)
{
    QTemporaryDir root;
    for (const char *name : {"a.qvk", "b.qvk", "c.qvk"}) {
        QFile f(root.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PriceItem());
    }
    {
        QFile f(root.filePath(QStringLiteral("list.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<HomeworkResults><ex id="1" points="2" file="a.qvk"/><ex id="2" points="2" file="b.qvk"/>
<ex id="3" points="2" file="c.qvk"/></HomeworkResults>)");
    }
    TCourseServer server(root.path());
    TScriptedPresenter presenter;
    QString printed, failures;
    QTextStream out(&printed), err(&failures);
    TControlHost host(out, err);
    ASSERT_TRUE(host.Create());
    auto *form = dynamic_cast<TLedgerlyX *>(host.Window());
    ASSERT_TRUE(form);
    TQVKProblemPanel *panel = form->Panel();
    host.OnEvent = [&host](const QString &Name, std::vector<TComVariant> &Args) {
        if (Name == QLatin1String("OnLearningAide") && !Args.empty())
            AnswerLearningAide(host, Args[0].AsText());
    };
    const QList<QPair<QString, QString>> page = {
        {QStringLiteral("GetNavigationListURL"), server.Url(QStringLiteral("/list.xml"))},
        {QStringLiteral("GetExerciseURL"), server.Url(QStringLiteral("/item?list=list.xml"))},
        {QStringLiteral("GetResultsURL"), server.Url(QStringLiteral("/results?list=list.xml"))},
        {QStringLiteral("SubmitURL"), server.Url(QStringLiteral("/submit"))},
        {QStringLiteral("ShowPrintHomework"), QStringLiteral("true")},
        {QStringLiteral("ShowPrint"), QStringLiteral("true")}};
    ASSERT_EQ(host.Load(page), S_OK) << failures.toStdString();
    ShowAsThePlayerOpens(*form);
    TQVKProblem *student = panel->Problem();
    ASSERT_TRUE(student);

    // Each window of a printout is closed by Escape, as a person closes
    // it; the page under it is the student's.
    TQVKProblem *under = nullptr;
    const auto escape = [&](QObject *Window) {
        under = panel->Problem();
        auto *dialog = qobject_cast<QDialog *>(Window);
        dialog->show();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &press);
        return dialog->result();
    };
    presenter.Expect(QStringLiteral("Print Preview"), escape);
    QAbstractButton *printHomework = panel->Button(B::btnPrintHomework);
    ASSERT_TRUE(printHomework->isVisible());
    printHomework->click();
    Settle();
    ASSERT_FALSE(presenter.Pending()) << "no preview of the homework";
    ASSERT_EQ(panel->Problem(), student);

    auto *print = panel->Form()->findChild<QAbstractButton *>(QStringLiteral("btnPrint"));
    ASSERT_TRUE(print && print->isVisible()) << "no Print in the side column";
    const struct
    {
        Qt::KeyboardModifiers Modifiers;
        const char *Window;
    } clicks[] = {{Qt::ControlModifier, "Print Preview"}, {Qt::NoModifier, "Print"}};
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.Window);
        under = nullptr;
        presenter.Expect(QLatin1String(click.Window), escape);
        ClickWith(print, click.Modifiers);
        EXPECT_FALSE(presenter.Pending()) << "the side column's Print did nothing";
        EXPECT_EQ(under, student);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
    host.Release();
}
