// The host program's hooks for blocking downloads: the wait indicator that
// disables the other windows during a modal wait and gives each back, and
// the dialog that asks for a user name and password.
#include "SessionHooks.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

int OverrideDepth()
{
    int depth = 0;
    std::vector<QCursor> kept;
    while (QApplication::overrideCursor()) {
        kept.push_back(*QApplication::overrideCursor());
        QApplication::restoreOverrideCursor();
        ++depth;
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        QApplication::setOverrideCursor(*it);
    return depth;
}

} // namespace

TEST(WaitIndicator, ModalWaitsDisableTheOtherWindowsAndNestedWaitsUnwindInOrder)
{
    auto active = std::make_unique<QWidget>();
    auto other = std::make_unique<QWidget>();
    auto disabledBefore = std::make_unique<QWidget>();
    for (QWidget *w : {other.get(), disabledBefore.get(), active.get()})
        w->show();
    disabledBefore->setEnabled(false);
    QApplication::setActiveWindow(active.get());
    ASSERT_EQ(QApplication::activeWindow(), active.get());

    TQtWaitIndicator waits;
    waits.BeginWait(false);
    EXPECT_TRUE(other->isEnabled()) << "a wait that is not modal disables nothing";
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    waits.BeginWait(true);
    EXPECT_TRUE(active->isEnabled());
    EXPECT_FALSE(other->isEnabled());
    waits.BeginWait(true); // nested: nothing left to disable
    EXPECT_EQ(waits.Depth(), 3);
    EXPECT_EQ(OverrideDepth(), 3);

    waits.EndWait(true);
    EXPECT_FALSE(other->isEnabled()) << "the outer modal wait still runs";
    waits.EndWait(true);
    EXPECT_TRUE(other->isEnabled());
    EXPECT_FALSE(disabledBefore->isEnabled()) << "a window disabled before stays so";
    waits.EndWait(false);
    EXPECT_EQ(OverrideDepth(), 0);
    // An unbalanced end changes nothing.
    waits.EndWait(true);
    EXPECT_EQ(waits.Depth(), 0);
}

TEST(WaitIndicator, AWindowClosedDuringTheWaitIsForgotten)
{
    auto active = std::make_unique<QWidget>();
    auto other = std::make_unique<QWidget>();
    other->show();
    active->show();
    QApplication::setActiveWindow(active.get());
    TQtWaitIndicator waits;
    waits.BeginWait(true);
    other.reset();
    waits.EndWait(true);
    EXPECT_EQ(OverrideDepth(), 0);
}

TEST(CredentialsDialog, AnswersWhatTheUserTypedAndCancelGivesUp)
{
    TDialogCredentialsProvider provider;
    TScriptedPresenter presenter;
    presenter.Expect(QStringLiteral("Credentials"), [](QObject *Dialog) {
        auto *dialog = qobject_cast<QDialog *>(Dialog);
        const auto fields = dialog->findChildren<QLineEdit *>();
        for (QLineEdit *f : fields) {
            if (f->accessibleName() == QLatin1String("User name"))
                f->setText(QStringLiteral("student"));
            else if (f->accessibleName() == QLatin1String("Password"))
                f->setText(QStringLiteral("s3cret"));
        }
        dialog->accept();
        return int(QDialog::Accepted);
    });
    presenter.Expect(QStringLiteral("Credentials"), QDialog::Rejected);

    QString user = QStringLiteral("old"), password;
    ASSERT_TRUE(provider.GetCredentials(QUrl(QStringLiteral("http://course.example/list")), QStringLiteral("Course"), 1,
                                        user, password));
    EXPECT_EQ(user, QStringLiteral("student"));
    EXPECT_EQ(password, QStringLiteral("s3cret"));
    EXPECT_EQ(presenter.Last(QStringLiteral("Credentials")).Text,
              QStringLiteral("course.example asks for a user name and password (Course)."));

    // A second try says the first was refused; Cancel leaves the values.
    EXPECT_FALSE(provider.GetCredentials(QUrl(QStringLiteral("http://course.example/list")), QString(), 2, user,
                                         password));
    EXPECT_EQ(user, QStringLiteral("student"));
    EXPECT_TRUE(presenter.Last(QStringLiteral("Credentials"))
                    .Text.startsWith(QStringLiteral("The user name or password was not accepted.\n")));
}

// A message (where a printout went, with no printer) shown while the print
// preview, a modal window that keeps itself on top, is open: the box opens
// over the preview, on top of it, with the keys, not beneath it where the
// preview would look frozen.
TEST(ScreenPresenter, AMessageOpensOverTheWindowItComesFromWithTheKeys)
{
    QWidget page;
    page.resize(600, 400);
    page.show();
    QDialog preview(&page);
    preview.setWindowFlag(Qt::WindowStaysOnTopHint);
    preview.setModal(true);
    preview.resize(400, 300);
    preview.show();
    preview.activateWindow();
    QApplication::processEvents();
    bool seen = false;
    // Looked at from inside the box's own loop, once it is shown.
    QMetaObject::invokeMethod(
        &page,
        [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box) << "no message box";
            seen = true;
            EXPECT_EQ(box->parentWidget(), &preview) << "not over the preview";
            EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint) << "beneath a window kept on top";
            box->activateWindow();
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), box);
            box->done(QMessageBox::Ok);
        },
        Qt::QueuedConnection);
    TScreenPresenter presenter;
    presenter.ShowMessageBox(QStringLiteral("No printer is installed. The printout was saved as\n/tmp/p.pdf"),
                             TMessageKind::Information);
    EXPECT_TRUE(seen);
}
