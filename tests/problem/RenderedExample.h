#pragma once
// Renders an example with the host program (--render) into Page, failing the
// test when the player fails or the picture is not Size.

#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void RenderExample(const QString &Example, QSize Size, QImage &Page)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("page.png"));
    QProcess player;
    player.start(QStringLiteral(LEDGERLY_BUILD_DIR "/apps/ledgerly-player/ledgerly-player"),
                 {QStringLiteral("--render"), png, QStringLiteral("--size"),
                  QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height()),
                  QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + Example});
    ASSERT_TRUE(player.waitForFinished(60000));
    ASSERT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
    Page = QImage(png);
    ASSERT_EQ(Page.size(), Size);
}
