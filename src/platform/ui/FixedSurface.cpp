#include "platform/ui/FixedSurface.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QStyle>
#include <QThread>
#include <QWidget>

#include <memory>

namespace {

// The last palette made: a page makes one for each of its many controls,
// mostly with the same fill, and controls sharing one palette object let
// the rich-text item's style cache see them as alike. Kept on the GUI
// thread only and let go of with the application object.
struct TLastMade
{
    const QStyle *Style = nullptr;
    QByteArray StyleClass;
    QColor Fill;
    QPalette Palette;
};

TLastMade *LastMade()
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    static std::unique_ptr<TLastMade> kept;
    if (!kept) {
        kept = std::make_unique<TLastMade>();
        qAddPostRoutine([] { kept.reset(); });
    }
    return kept.get();
}

} // namespace

QPalette FixedSurfacePalette(const QColor &Fill)
{
    const QStyle *style = QApplication::style();
    const QByteArray styleClass = style ? QByteArray(style->metaObject()->className()) : QByteArray();
    TLastMade *last = LastMade();
    if (last && last->Style == style && last->StyleClass == styleClass && last->Fill == Fill)
        return last->Palette;
    const QPalette standard = style ? style->standardPalette() : QPalette(Qt::white);
    // Every role set, so that every bit of the resolve mask is: a role left
    // out would be taken from the desktop's palette.
    QPalette pinned;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            if (role != QPalette::NoRole)
                pinned.setBrush(group, QPalette::ColorRole(role), standard.brush(group, QPalette::ColorRole(role)));
    pinned.setColor(QPalette::Window, Fill);
    if (last) {
        last->Style = style;
        last->StyleClass = styleClass;
        last->Fill = Fill;
        last->Palette = pinned;
    }
    return pinned;
}

void FillFixedSurface(QWidget *Surface, const QColor &Fill)
{
    Surface->setAutoFillBackground(true);
    Surface->setPalette(FixedSurfacePalette(Fill));
}

QFont FixedButtonFont()
{
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    return font;
}
