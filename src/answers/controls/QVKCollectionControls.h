#pragma once
// The collection's panel: a white panel in the text that hosts the control
// of the object the collection shows (or an error label), at its top-left
// corner. It follows the hosted control's size; when the text item gives it
// a share of the text width, the hosted control is stretched across the
// panel from the top and only the height follows.

#include "platform/richtext/RVHost.h"

#include <QPointer>
#include <QWidget>

class TQVKCollection;
class TQVKNamedObject;
class TQVKRVControlItemInfo;

class TQVKCollectionControl : public QWidget, public IRVHostedControl
{
public:
    explicit TQVKCollectionControl(QWidget *Parent = nullptr);

    TQVKCollection *Collection = nullptr; // not owned
    QString PropertyName;                 // of the placed reference

    // The object whose control is hosted; null for the error label.
    TQVKNamedObject *HostedObject() const { return m_hostedObject; }
    QWidget *HostedControl() const { return m_hosted.data(); }
    // Hosts Control (owned from now on) for Object: the one hosted before
    // is freed, the new one sits at (0, 0), and the panel is enabled only
    // when Enabled.
    void Host(TQVKNamedObject *Object, QObject *Control, bool Enabled);

    bool AlignTop() const { return m_alignTop; }
    void SetAlignTop(bool Value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool Value);
    // The panel's height becomes the hosted control's, and its width too
    // unless the control is aligned to the top.
    void AdjustSize();

    bool GetBaselineDescent(int &Descent) const override;
    bool CanPrint() const override;
    void PrintTo(QPainter &Painter, const QRect &Rect) override;
    void SetShareWidth(int Width) override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    TQVKNamedObject *m_hostedObject = nullptr;
    QPointer<QWidget> m_hosted;
    bool m_alignTop = false;
    bool m_autoSize = false;
    bool m_adjusting = false;
};

// The collection's row of the controls kinds table: the panel, and the
// chosen object's control hosted in it (or an error label).
QObject *CreateCollectionControl(TQVKCollection &Collection, QObject *View, const QString &Params,
                                 const QString &PropertyName);
void UpdateCollectionControlItem(TQVKCollection &Collection, QObject *View, TQVKRVControlItemInfo *Item);
