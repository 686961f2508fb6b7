// A problem loaded again into the panel (Similar Exercise, again and again,
// over an afternoon) leaves nothing of its last page behind: the page holds
// the frames of the current display only, and the memory the last page
// took (its text, its pictures, its controls) comes back.
#include "page/QVKFramePanel.h"
#include "problem/QVKLayoutManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/EmbeddedPicture.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of what is allocated (GCC ships no header of it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// The bytes the program holds allocated now (what it freed, held back by a
// sanitizer or kept by the allocator for later, not counted).
std::size_t LiveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Two frames, the first with a picture of Size in its text; nothing to
// answer, so the problem is complete once shown and offers Similar Exercise.
QByteArray TwoFramesWithPicture(QSize Size)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><qvk version=\"1.0\"><objects/><windows>"
                          "<window name=\"a\"><step name=\"s\"><rvxml><document><text>A picture:</text>%1"
                          "</document></rvxml></step></window>"
                          "<window name=\"b\"><step name=\"t\"><rvxml><document><text>And text.</text>"
                          "</document></rvxml></step></window></windows>"
                          "<layout type=\"topbottom\"><frame window=\"a\"/><frame window=\"b\"/></layout>"
                          "<controller><display step=\"s\"/><display step=\"t\"/></controller></qvk>")
        .arg(EmbeddedJpeg(GreyJpeg(Size, 90)))
        .toUtf8();
}

} // namespace

TEST(ReloadedPage, SimilarExerciseLeavesOnlyTheCurrentFramesAndGivesTheMemoryBack)
{
    StartLedgerly();
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.qvk"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // 9 MB decoded: each page kept would show far above the noise.
        out.write(TwoFramesWithPicture(QSize(1500, 1500)));
    }
    TQVKProblemPanel panel;
    panel.Form()->resize(882, 522);
    panel.Form()->show();
    panel.LoadFile(file, false, false);
    ASSERT_TRUE(panel.Problem());
    QAbstractButton *similar = panel.Button(TQVKProblemPanel::TButton::btnSimilarExercise);
    ASSERT_FALSE(similar->isHidden());
    ASSERT_TRUE(similar->isEnabled());
    QWidget *page = panel.Form()->findChild<QWidget *>(QStringLiteral("pnlMain"));
    ASSERT_TRUE(page);
    const auto framesOnPage = [page] {
        return page->findChildren<TQVKFramePanel *>(Qt::FindDirectChildrenOnly).size();
    };
    const qsizetype frames = qsizetype(panel.Problem()->LayoutManager->Frames.size());
    ASSERT_EQ(frames, 2);
    ASSERT_EQ(framesOnPage(), frames);

    // Once for what a first reload makes and keeps (caches, the palette).
    similar->click();
    QApplication::processEvents();
    const std::size_t first = LiveHeapBytes();
    for (int i = 0; i < 20; ++i) {
        similar->click();
        QApplication::processEvents();
    }
    EXPECT_EQ(framesOnPage(), frames);
    for (TQVKFramePanel *frame : page->findChildren<TQVKFramePanel *>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(frame->Problem(), panel.Problem());
    const double grownMB = (double(LiveHeapBytes()) - double(first)) / (1024.0 * 1024.0);
    EXPECT_LT(grownMB, 4.0) << "the pages reloaded kept " << grownMB << " MB";
}
