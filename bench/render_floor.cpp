// The least a Qt program does to write a picture of a window: start the
// application on the offscreen platform, lay out a label of text and a
// button at the player's page size, draw them, write the PNG as the player
// does and exit as the player does. Not a Google Benchmark: a program that
// scripts/measure-render --floor runs as a whole process, so that the
// player's whole --render can be read against what any Qt program costs on
// the same machine at the same moment (most of both is the kernel mapping
// the shared libraries and the dynamic loader relocating them).
//
//   render_floor OUT.png

#include "PngFile.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: render_floor OUT.png\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *text = new QLabel(QStringLiteral("A machine costing $50,000 is depreciated over five years to a salvage value "
                                           "of $5,000. What is the depreciation expense of the first year?"));
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(new QPushButton(QStringLiteral("Check Answer")));
    page.resize(882, 522);
    QString error;
    const bool written = WritePngFile(page.grab().toImage(), QString::fromLocal8Bit(argv[1]), error);
    if (!written)
        std::fprintf(stderr, "render_floor: %s\n", qPrintable(error));
    std::fflush(nullptr);
    std::_Exit(written ? 0 : 1);
}
