/*
 * Joins a graph frame to a drawing manager and docks a palette under the plot while editing is on.
 * Switching editing on gets a palette from the host if none is set, places it, makes room for it
 * and hands it the manager; switching it off takes the room back and hides the palette. Object
 * changes the manager reports go to the visible palette's buttons first, then to the owner's
 * handler.
 */
#include "graphkit/QVKXYGraphControl.h"

#include "utils/HostHooks.h"

TQVKXYGraphControl::TQVKXYGraphControl(QObject *Parent)
    : TKVXYGraph(Parent)
    , m_factory(std::make_unique<TGraphObjectFactory>())
{
    // The manager gets a plain pointer, so the factory has to exist first and outlive it.
    m_manager = std::make_unique<TGraphManager>(this, m_factory.get());
    m_manager->OnObjectsChanged = [this](TGraphManager *Sender) { ManagerObjectsChanged(Sender); };
}

TQVKXYGraphControl::~TQVKXYGraphControl()
{
    m_manager.reset();
    m_factory.reset();
}

void TQVKXYGraphControl::SetPalette(IKVGraphPalette *Palette)
{
    m_palette = Palette;
    m_paletteObject = Palette ? Palette->PaletteObject() : nullptr;
}

void TQVKXYGraphControl::SetEditing(bool Value)
{
    if (Value == m_editing)
        return;
    // Set before the palette is looked for, so editing counts as on even when no palette can be
    // had and the docking is skipped.
    m_editing = Value;
    if (Value) {
        if (!Palette() && Host())
            SetPalette(Host()->CreateGraphPalette());
        IKVGraphPalette *p = Palette();
        if (!p)
            return;
        // Uses the height from before the resize: with a control 300 high and a palette of 40, the
        // palette's top is 300 and the control then asks for 340.
        p->SetTopLeft((Width() - p->ClientWidth()) / 2, Height());
        p->SetOnHelpClick([this] {
            if (OnHelpClick)
                OnHelpClick(this);
        });
        const int h = p->ClientHeight();
        RequestResize(Width(), Height() + h);
        // The plot keeps clear of the palette.
        SetExtraMarginBottom(h);
        p->SetManager(m_manager.get());
        m_manager->ApplySnap();
        p->ShowPalette();
    } else {
        // A palette freed elsewhere took its height with it: the control
        // keeps the height it has.
        IKVGraphPalette *p = Palette();
        if (!p)
            return;
        RequestResize(Width(), Height() - p->ClientHeight());
        SetExtraMarginBottom(0);
        p->HidePalette();
    }
}

void TQVKXYGraphControl::SetPaletteColor(TColor Color)
{
    if (IKVGraphPalette *p = Palette())
        p->SetPaletteColor(Color);
}

void TQVKXYGraphControl::SetToolButtons(const QString &Text)
{
    if (IKVGraphPalette *p = Palette())
        p->SetToolButtons(Text);
}

void TQVKXYGraphControl::DoPlotClick(double X, double Y)
{
    TKVXYGraph::DoPlotClick(X, Y);
    if (OnPlotClick)
        OnPlotClick(this, X, Y);
    else if (m_editing && m_manager->ToolIndex() == 0 && !m_manager->ReadOnly())
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessageBox(QStringLiteral("Select a tool from the palette."), TMessageKind::Information);
}

void TQVKXYGraphControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TQVKXYGraphControl::KeyPress(QChar &Key)
{
    TKVXYGraph::KeyPress(Key);
    if (Key == QChar(13) && OnEnterKey) {
        OnEnterKey(this);
        Key = QChar();
        KeyConsumed = true;
    }
}

void TQVKXYGraphControl::ManagerObjectsChanged(TGraphManager *Sender)
{
    if (IKVGraphPalette *p = Palette(); p && p->PaletteVisible())
        p->UpdateButtons();
    if (OnObjectsChanged)
        OnObjectsChanged(Sender);
}
