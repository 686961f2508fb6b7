#include "platform/richtext/RVAccessible.h"

#include "platform/richtext/RVView.h"
#include "platform/ui/ReaderText.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace {

class TRVViewAccessible : public QAccessibleWidget, public TReaderPlainText
{
public:
    explicit TRVViewAccessible(TRVView *View) : QAccessibleWidget(View, QAccessible::StaticText) {}

    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(Type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }

    // Read-only text without a caret or selection of its own.
    void selection(int, int *Start, int *End) const override { *Start = *End = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}

    // The widget's name and description stay the base's.
    using QAccessibleWidget::text;
    QString text(int Start, int End) const override
    {
        const QString all = View()->PlainText();
        Start = std::clamp(Start, 0, int(all.size()));
        End = End < 0 ? int(all.size()) : std::clamp(End, Start, int(all.size()));
        return all.mid(Start, End - Start);
    }
    int characterCount() const override { return int(View()->PlainText().size()); }
    // Positions of single characters are not tracked by the layout; the
    // view's box stands for each.
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}

private:
    TRVView *View() const { return static_cast<TRVView *>(widget()); }
};

} // namespace

QAccessibleInterface *RVAccessibleFactory(const QString &, QObject *Object)
{
    if (auto *view = qobject_cast<TRVView *>(Object))
        return new TRVViewAccessible(view);
    return nullptr;
}

void InstallRVAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(RVAccessibleFactory);
        return true;
    }();
    (void)installed;
}
