#pragma once
// The symbol palettes: small floating windows of picture buttons that
// insert symbols and structures (fractions, roots, scripts, Greek letters,
// set and logic signs) into the equation editor that has the focus.
//
// TfrmToolPalette is the narrow palette of a problem's tool buttons, with
// Undo, "more" and Help; TfrmMorePalette is the wide palette the "more"
// button opens, with the buttons in groups. Both take their buttons from
// the palette module's table (DmPalette.h).
//
// Neither window ever takes the focus: a click must act on the editor the
// student is typing in, so the windows do not accept focus, show without
// activating and their buttons have no focus policy. A click acts only
// while the palette's editor is the focused control.
//
// The problem panel owns the tool palette (a child window of the panel's
// window); the tool palette owns its more palette. The editor is held by a
// guarded pointer: an editor that goes away (the page changed, the problem
// was reloaded) leaves the palette without one.

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class TKVEqEditor;
class TQVKEssayControl;
class TToolCaptionBar;
struct TPaletteButtonInfo;

// A picture button of a palette: no caption, its keyword as its text, a
// face per state from the palette module, never the focus.
class TSymbolPaletteButton : public QAbstractButton
{
public:
    enum TKind { pbSymbol, pbMore, pbUndo, pbHelp };
    // For a symbol button, Info is its table row.
    TSymbolPaletteButton(TKind Kind, const TPaletteButtonInfo *Info, QWidget *Parent);
    TKind Kind() const { return m_Kind; }
    QString Keyword() const { return text(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    TKind m_Kind;
    const TPaletteButtonInfo *m_Info;
};

class TfrmMorePalette;

class TfrmToolPalette : public QWidget
{
public:
    static const QColor NormalColour;
    static const QColor TestColour;
    static constexpr int CaptionHeight = 16;
    static constexpr int UndoBarHeight = 31;
    static constexpr int MoreBarHeight = 23;
    // The outer panel's bevel and inner border, on each side.
    static constexpr int OuterBorder = 6;
    static constexpr int ClientWidth = 74;

    // Floating: the palette has its own caption bar and floats over Owner.
    TfrmToolPalette(QWidget *Owner, bool Floating);
    ~TfrmToolPalette() override;

    // The palette's symbol buttons: those of the table that Keywords name
    // (any case, each once, unknown ones ignored), in table order, in two
    // columns.
    void SetToolButtons(const QStringList &Keywords);
    void SetDefaultButtons();
    static QStringList DefaultButtons();
    // The equation editor the buttons act on; null for none. Anything that
    // is not an equation editor counts as none.
    void SetEditor(QWidget *Control);
    TKVEqEditor *Editor() const;
    void SetTestMode(bool Flag);
    bool TestMode() const { return m_TestMode; }
    // The buttons stay enabled without an editor (one may be supplied by
    // OnNeedEditor on a click).
    void SetEditorEnabled(bool Flag);
    // Essay mode: while the student writes in an essay's text the panel
    // hands over the essay's control (null ends the mode). The buttons then
    // stay enabled with no equation focused, and a click first puts a new
    // equation at the essay's caret for the button to act on.
    void SetEssay(TQVKEssayControl *Essay);
    TQVKEssayControl *Essay() const;
    void SetHelpEnabled(bool Flag);
    // The keywords the more palette offers; an empty list: all of them.
    void SetMoreList(const QStringList &Keywords);
    QStringList MoreList() const { return m_MoreList; }
    void UpdateButtons();
    bool Floating() const { return m_Floating; }
    QColor Colour() const { return m_Colour; }

    // A symbol button's click: the keyword's operation on the editor, when
    // the editor is the focused control.
    void ButtonClick(const QString &Keyword);
    void UndoClick();
    void MoreClick();
    void HelpClick();

    std::function<void()> OnHelp;
    std::function<void(TKVEqEditor *&Editor)> OnNeedEditor;
    // The focus moved (told by the focus tracker).
    std::function<void()> OnActiveControlChanged;

    // ---- what tests look at ----
    std::vector<TSymbolPaletteButton *> SymbolButtons() const;
    TSymbolPaletteButton *UndoButton() const { return m_Undo; }
    TSymbolPaletteButton *MoreButton() const { return m_More; }
    TSymbolPaletteButton *HelpButton() const { return m_Help; }
    QWidget *SymbolPanel() const { return m_Symbols; }
    TfrmMorePalette *MorePalette() const { return m_MorePalette; }
    TToolCaptionBar *CaptionBar() const { return m_Caption; }

protected:
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    void Relayout();
    void UndoChanged();
    void DetachEditor();

    bool m_Floating;
    bool m_TestMode = false;
    bool m_EditorEnabled = false;
    QPointer<TQVKEssayControl> m_Essay;
    QColor m_Colour;
    QPointer<TKVEqEditor> m_Editor;
    // The editor's own undo-changed handler, called before ours and put
    // back when the palette lets go of the editor.
    std::function<void(TKVEqEditor *)> m_EditorUndoHandler;
    QStringList m_MoreList;
    TToolCaptionBar *m_Caption = nullptr;
    QWidget *m_UndoBar = nullptr;
    QWidget *m_Symbols = nullptr;
    QWidget *m_MoreBar = nullptr;
    TSymbolPaletteButton *m_Undo = nullptr;
    TSymbolPaletteButton *m_More = nullptr;
    TSymbolPaletteButton *m_Help = nullptr;
    std::vector<TSymbolPaletteButton *> m_SymbolButtons;
    QPointer<TfrmMorePalette> m_MorePalette;
};

class TfrmMorePalette : public QWidget
{
public:
    static constexpr int CaptionHeight = 16;
    static constexpr int OuterBorder = 1;
    static constexpr int PanelBorder = 2;
    static constexpr int ButtonSize = 27;
    static constexpr int LineHeight = 30;
    static constexpr int GroupGap = 12;

    explicit TfrmMorePalette(QWidget *Owner);

    // Every keyword of the table, group after group, an empty entry
    // between groups.
    void BuildAll();
    static QStringList AllButtons();
    // Keywords and empty entries (group breaks); unknown keywords ignored.
    void SetButtons(const QStringList &Keywords);
    void SetColumns(int Count);
    int Columns() const { return m_Columns; }
    // Hides the palette while there is no target and shows it again when
    // a target comes back (if it was the one that hid it).
    void SetTarget(QWidget *Control);
    QWidget *Target() const { return m_Target; }

    std::function<void(const QString &Keyword)> OnButtonClick;

    // ---- what tests look at ----
    std::vector<TSymbolPaletteButton *> Buttons() const { return m_ButtonList; }
    // The y of each separator line, in the button panel.
    std::vector<int> Separators() const { return m_Separators; }
    QWidget *ButtonPanel() const { return m_Panel; }

protected:
    bool event(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void Layout();

    QPointer<QWidget> m_Target;
    int m_Columns = 0;
    bool m_HiddenByPalette = false;
    QStringList m_Keywords;
    TToolCaptionBar *m_Caption = nullptr;
    QWidget *m_Panel = nullptr;
    std::vector<TSymbolPaletteButton *> m_ButtonList;
    std::vector<int> m_Separators;
};
