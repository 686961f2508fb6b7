#include "equation/EqAccessible.h"

#include "equation/EqEditorWidget.h"

#include <QAccessibleWidget>
#include <QApplication>

namespace {

class TKVEqEditorAccessible : public QAccessibleWidget
{
public:
    explicit TKVEqEditorAccessible(TKVEqEditor *Editor) : QAccessibleWidget(Editor, QAccessible::EditableText) {}

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Value)
            return Editor()->GetText();
        return QAccessibleWidget::text(Kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A widget that hands its keys on counts as having the focus in
        // Qt; only the one that takes them is focused for the reader.
        s.focused = QApplication::focusWidget() == widget();
        s.readOnly = Editor()->ReadOnly();
        s.editable = !s.readOnly;
        return s;
    }

private:
    TKVEqEditor *Editor() const { return static_cast<TKVEqEditor *>(widget()); }
};

} // namespace

QAccessibleInterface *EqEditorAccessibleFactory(const QString &, QObject *Object)
{
    if (auto *editor = dynamic_cast<TKVEqEditor *>(Object))
        return new TKVEqEditorAccessible(editor);
    return nullptr;
}

void InstallEqEditorAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(EqEditorAccessibleFactory);
        return true;
    }();
    (void)installed;
}
