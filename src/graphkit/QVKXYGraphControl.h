#pragma once
// The XY graph control of the content objects: a graph frame that owns a
// drawing manager and its factory, so that any XY graph can be drawn on,
// and can show the drawing palette docked below its plot.
//
// A model: the palette is a window, which the control reaches through the
// small interface below and gets from its host (the graph's window makes
// and owns it). Without a host that makes palettes, the owner may put one
// in with SetPalette.

#include "graphkit/GraphManager.h"
#include "graphkit/GraphObjectFactory.h"
#include "graphkit/KVCustomGraph.h"

#include <QPointer>

#include <functional>
#include <memory>

// What the control and the graph windows ask of a drawing palette.
class IKVGraphPalette
{
public:
    virtual ~IKVGraphPalette() = default;
    // The palette follows this manager (null: none; the old one keeps its
    // handlers).
    virtual void SetManager(TGraphManager *Manager) = 0;
    virtual void UpdateButtons() = 0;
    // A comma list of tool keywords; empty shows every button.
    virtual void SetToolButtons(const QString &Text) = 0;
    virtual void SetPaletteColor(TColor Color) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual void SetTopLeft(int Left, int Top) = 0;
    virtual void ShowPalette() = 0;
    virtual void HidePalette() = 0;
    virtual bool PaletteVisible() const = 0;
    // The help button's handler.
    virtual void SetOnHelpClick(std::function<void()> Handler) = 0;
    // Watched by the control, so that a palette freed elsewhere is
    // forgotten.
    virtual QObject *PaletteObject() = 0;
};

using TKVNotifyControlEvent = std::function<void(class TQVKXYGraphControl *Sender)>;

class TQVKXYGraphControl : public TKVXYGraph
{
    Q_OBJECT
public:
    explicit TQVKXYGraphControl(QObject *Parent = nullptr);
    // The manager goes before the factory it uses.
    ~TQVKXYGraphControl() override;

    TGraphManager *Manager() const { return m_manager.get(); }
    TGraphObjectFactory *Factory() const { return m_factory.get(); }
    IKVGraphPalette *Palette() const { return m_paletteObject ? m_palette : nullptr; }
    // A palette put in by the owner (not owned).
    void SetPalette(IKVGraphPalette *Palette);

    bool Editing() const { return m_editing; }
    // Docks the palette below the plot (making it on first use) and grows
    // the control by its height, or hides it and shrinks the control back.
    void SetEditing(bool Value);
    void SetPaletteColor(TColor Color);
    // Editing must be on, so that the palette exists.
    void SetToolButtons(const QString &Text);

    // The plot click reaches the manager first; then OnPlotClick, or, with
    // the palette shown and no tool picked, a message telling the student
    // to pick one (none on a drawing that may not change: it has no tool
    // to pick).
    void DoPlotClick(double X, double Y) override;
    // Enter goes to OnEnterKey (consumed) when it is set.
    void KeyPress(QChar &Key) override;

    // Set by the creator: the property the control was made for ("output",
    // "response" or empty).
    QString PropertyName;
    TKVNotifyControlEvent OnEnterKey;
    TGraphManagerEvent OnObjectsChanged;
    TKVNotifyControlEvent OnHelpClick;
    // The control's own plot click (hides the frame's, which the manager
    // holds): a plot click that hit no blob.
    std::function<void(TQVKXYGraphControl *Sender, double X, double Y)> OnPlotClick;
    // Used by the graph object that shows this control. The button is a
    // child of the control's window, which frees it when the control's
    // parts are cleared.
    QPointer<QObject> ZoomButton;
    bool Enlarged = false;
    // A left double click on the control.
    TKVNotifyControlEvent OnDblClick;
    void DblClick() override;

private:
    void ManagerObjectsChanged(TGraphManager *Sender);

    std::unique_ptr<TGraphObjectFactory> m_factory;
    std::unique_ptr<TGraphManager> m_manager;
    bool m_editing = false;
    IKVGraphPalette *m_palette = nullptr;
    QPointer<QObject> m_paletteObject;
};
