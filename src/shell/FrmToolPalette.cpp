/*
 * Draws two button palettes for math symbols and turns clicks into edits of an equation editor.
 * The tool palette holds the current editor, set through SetEditor(); its symbol clicks go to
 * ButtonClick(), which may first obtain an editor, and then to Apply(), which looks the keyword up
 * in a table. The more palette lays out a longer list and sends its clicks back to the same
 * ButtonClick(). Neither palette may take the keyboard focus, because ButtonClick() acts only
 * while the editor is the active control. The tool palette wraps the editor's undo handler to keep
 * its Undo button current and must put the old handler back when it lets go.
 */
#include "shell/FrmToolPalette.h"

#include "answers/controls/QVKEssayControls.h"
#include "equation/EqEditorWidget.h"
#include "shell/ActiveControlManager.h"
#include "shell/DmPalette.h"
#include "shell/ToolCaptionBar.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <set>

// The tool palette's background in normal and in test mode. The more palette's button panel uses
// the normal colour in both.
const QColor TfrmToolPalette::NormalColour(179, 196, 227);
const QColor TfrmToolPalette::TestColour(165, 195, 189);

namespace {

const QColor CaptionColour(107, 132, 173);
const QColor MoreCaptionColour(10, 36, 106);
const QColor PanelEdge(107, 132, 173);

// The windows of the palettes float over their owner and never take the
// focus from the editor the student types in.
void MakeFloating(QWidget *W)
{
    // Qt::Tool makes the widget a window of its own although it has a parent, which keeps it above
    // that parent's window.
    W->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    W->setAttribute(Qt::WA_ShowWithoutActivating);
    W->setFocusPolicy(Qt::NoFocus);
}

// A window system that activates the palette anyway (not every one honours
// the hint) gets the activation handed back to the owner's window, whose
// focused editor then has the keyboard again.
void GiveActivationBack(QWidget *W)
{
    // The more palette's parent is the tool palette. If that one floats, it carries the no-focus
    // flag itself and the loop goes on to its owner; if it is docked, window() already gives the
    // window around it.
    QWidget *owner = W->parentWidget() ? W->parentWidget()->window() : nullptr;
    // Past the tool palette to the window the student types in.
    while (owner && (owner->windowFlags() & Qt::WindowDoesNotAcceptFocus))
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible())
        owner->activateWindow();
}

// What a keyword does to the editor.
enum TOpKind { okChar, okOp, okSymbol, okStructure, okSuper };
// Arg depends on Kind: a character code for okChar, the editor's own number for okOp and okSymbol,
// the argument of CanInsertScript() for okSuper. Insert is used by okStructure alone and must be
// set there, as Apply() calls it unchecked.
struct TKeywordOp
{
    const char *Keyword;
    TOpKind Kind;
    int Arg;
    void (TKVEqEditor::*Insert)();
};

// Keywords must be in lower case here, because Apply() lowers the clicked keyword and then
// compares exactly. A button whose keyword has no row does nothing when clicked.
const TKeywordOp kOps[] = {
    {"plus", okChar, '+', nullptr},
    {"equal", okChar, '=', nullptr},
    {"asterisk", okChar, '*', nullptr},
    {"exp", okChar, 'e', nullptr},
    {"imag", okChar, 'i', nullptr},
    {"not", okChar, '~', nullptr},
    {"pipe", okChar, '|', nullptr},
    {"minus", okOp, 3, nullptr},
    {"lt", okOp, 8, nullptr},
    {"gt", okOp, 9, nullptr},
    {"le", okOp, 10, nullptr},
    {"ge", okOp, 11, nullptr},
    {"ne", okOp, 12, nullptr},
    {"divide", okOp, 13, nullptr},
    {"cross", okOp, 14, nullptr},
    {"alpha", okSymbol, 1, nullptr},
    {"beta", okSymbol, 2, nullptr},
    {"gamma", okSymbol, 3, nullptr},
    {"theta", okSymbol, 8, nullptr},
    {"lambda", okSymbol, 11, nullptr},
    {"mu", okSymbol, 12, nullptr},
    {"pi", okSymbol, 16, nullptr},
    {"rho", okSymbol, 17, nullptr},
    {"sigma", okSymbol, 18, nullptr},
    {"chi", okSymbol, 22, nullptr},
    {"intersect", okSymbol, 29, nullptr},
    {"union", okSymbol, 30, nullptr},
    {"and", okSymbol, 31, nullptr},
    {"or", okSymbol, 32, nullptr},
    {"notelement", okSymbol, 33, nullptr},
    {"element", okSymbol, 34, nullptr},
    {"inf", okSymbol, 39, nullptr},
    {"emptyset", okSymbol, 40, nullptr},
    {"angle", okSymbol, 47, nullptr},
    {"cdelta", okSymbol, 49, nullptr},
    {"lognot", okSymbol, 50, nullptr},
    {"subset", okSymbol, 51, nullptr},
    {"notsubset", okSymbol, 52, nullptr},
    {"propsubset", okSymbol, 53, nullptr},
    {"notpropsubset", okSymbol, 54, nullptr},
    {"phiv", okSymbol, 59, nullptr},
    {"grad", okSymbol, 85, nullptr},
    {"sqrt", okStructure, 0, &TKVEqEditor::InsertSqrt},
    {"abs", okStructure, 0, &TKVEqEditor::InsertAbs},
    {"over", okStructure, 0, &TKVEqEditor::InsertFraction},
    {"mnum", okStructure, 0, &TKVEqEditor::InsertMixedNumber},
    {"nroot", okStructure, 0, &TKVEqEditor::InsertNthRoot},
    {"pair", okStructure, 0, &TKVEqEditor::InsertPair},
    {"sub", okStructure, 0, &TKVEqEditor::InsertSubscript},
    {"integral", okStructure, 0, &TKVEqEditor::InsertIntegral},
    {"hat", okStructure, 0, &TKVEqEditor::InsertHat},
    {"overbar", okStructure, 0, &TKVEqEditor::InsertOverbar},
    {"overdbar", okStructure, 0, &TKVEqEditor::InsertDoubleOverbar},
    {"sum", okStructure, 0, &TKVEqEditor::InsertSum},
    {"supsub", okStructure, 0, &TKVEqEditor::InsertSupSub},
    {"subsub", okStructure, 0, &TKVEqEditor::InsertSubSub},
    {"super", okSuper, 1, nullptr},
};

// Takes the first row that matches and stops. "SQRT" is lowered to "sqrt" and calls InsertSqrt()
// through the member pointer; "alpha" becomes InsertSymbol(1).
void Apply(TKVEqEditor &Editor, const QString &Keyword)
{
    const QString k = Keyword.toLower();
    for (const TKeywordOp &op : kOps) {
        if (k != QLatin1String(op.Keyword))
            continue;
        switch (op.Kind) {
        case okChar:
            Editor.TypeChar(QChar(op.Arg));
            break;
        case okOp:
            Editor.InsertOp(op.Arg);
            break;
        case okSymbol:
            Editor.InsertSymbol(op.Arg);
            break;
        case okStructure:
            (Editor.*op.Insert)();
            break;
        case okSuper:
            // No superscript directly inside an empty superscript.
            if (Editor.CanInsertScript(op.Arg))
                Editor.InsertSuperscript();
            break;
        }
        return;
    }
}

} // namespace

// ---- TSymbolPaletteButton ----------------------------------------------------------

TSymbolPaletteButton::TSymbolPaletteButton(TKind Kind, const TPaletteButtonInfo *Info, QWidget *Parent)
    : QAbstractButton(Parent), m_Kind(Kind), m_Info(Info)
{
    // A click must leave the focus in the editor, or ButtonClick() would find another active
    // control and drop the keyword.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    switch (Kind) {
    case pbSymbol:
        // Info is required for this kind, while the other kinds pass null. The row is kept by
        // pointer, so it must live as long as the button.
        setText(QString::fromLatin1(Info->Keyword));
        setObjectName(QStringLiteral("btn_") + text());
        break;
    case pbMore:
        setText(QStringLiteral("more"));
        setObjectName(QStringLiteral("btnMore"));
        break;
    case pbUndo:
        setText(QStringLiteral("Undo"));
        setObjectName(QStringLiteral("btnUndo"));
        break;
    case pbHelp:
        setText(QStringLiteral("Help"));
        setObjectName(QStringLiteral("btnHelp"));
        setToolTip(QStringLiteral("Help"));
        break;
    }
    // The text is never drawn, since paintEvent() paints just a picture, but it gives a screen
    // reader something to say.
    setAccessibleName(text());
    setFixedSize(sizeHint());
}

QSize TSymbolPaletteButton::sizeHint() const
{
    // Indexed by m_Kind, so the order must follow TKind.
    static const TdmPalette::TStrip strips[] = {TdmPalette::stSymbol, TdmPalette::stMore, TdmPalette::stUndo,
                                                TdmPalette::stHelp};
    return TdmPalette::StripSize(strips[m_Kind]);
}

void TSymbolPaletteButton::paintEvent(QPaintEvent *)
{
    // The first state that applies wins: a disabled button under the mouse looks disabled, and a
    // pressed one looks pressed rather than hovered.
    const TdmPalette::TFace face = !isEnabled() ? TdmPalette::bfDisabled
                                   : isDown()   ? TdmPalette::bfDown
                                   : underMouse() ? TdmPalette::bfOver
                                                  : TdmPalette::bfUp;
    QImage image;
    if (m_Kind == pbSymbol) {
        // All symbols share one strip, and the button's row tells which picture serves which face.
        // The order here must match TFace. The other strips hold one button each and are indexed
        // by the face itself.
        const int indices[] = {m_Info->Up, m_Info->Disabled, m_Info->Over, m_Info->Down};
        image = dmPalette().Image(TdmPalette::stSymbol, indices[face]);
    } else {
        const TdmPalette::TStrip strip = m_Kind == pbMore   ? TdmPalette::stMore
                                         : m_Kind == pbUndo ? TdmPalette::stUndo
                                                            : TdmPalette::stHelp;
        image = dmPalette().Image(strip, face);
    }
    QPainter p(this);
    p.drawImage(0, 0, image);
}

bool TSymbolPaletteButton::event(QEvent *Event)
{
    // The hover face depends on underMouse(), so entering and leaving must repaint. The event
    // still goes to the base class.
    if (Event->type() == QEvent::HoverEnter || Event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(Event);
}

// ---- TfrmToolPalette ---------------------------------------------------------

TfrmToolPalette::TfrmToolPalette(QWidget *Owner, bool Floating) : QWidget(Owner), m_Floating(Floating)
{
    setObjectName(QStringLiteral("frmToolPalette"));
    setWindowTitle(QStringLiteral("Tool Palette"));
    setAccessibleName(QStringLiteral("Tool Palette"));
    if (Floating)
        MakeFloating(this);
    setFocusPolicy(Qt::NoFocus);
    m_Colour = NormalColour;

    m_Caption = new TToolCaptionBar(QString(), this);
    m_Caption->SetColour(CaptionColour);
    m_Caption->SetCloseGeometry(QSize(14, 14), 2, 2);
    // A docked palette has no caption, and Relayout() and paintEvent() leave no room for one.
    m_Caption->setVisible(Floating);

    m_UndoBar = new QWidget(this);
    m_UndoBar->setObjectName(QStringLiteral("pnlUndo"));
    m_Undo = new TSymbolPaletteButton(TSymbolPaletteButton::pbUndo, nullptr, m_UndoBar);
    m_Undo->move(6, 6);
    connect(m_Undo, &QAbstractButton::clicked, this, [this] { UndoClick(); });

    m_Symbols = new QWidget(this);
    m_Symbols->setObjectName(QStringLiteral("pnlSymbols"));

    m_MoreBar = new QWidget(this);
    m_MoreBar->setObjectName(QStringLiteral("pnlMore"));
    m_More = new TSymbolPaletteButton(TSymbolPaletteButton::pbMore, nullptr, m_MoreBar);
    m_More->move(5, 2);
    connect(m_More, &QAbstractButton::clicked, this, [this] { MoreClick(); });
    m_Help = new TSymbolPaletteButton(TSymbolPaletteButton::pbHelp, nullptr, m_MoreBar);
    m_Help->move(39, 2);
    connect(m_Help, &QAbstractButton::clicked, this, [this] { HelpClick(); });

    // Gives the bars their places before any symbol is set: with no buttons the symbol area is
    // simply 0 high.
    Relayout();
    UpdateButtons();
}

TfrmToolPalette::~TfrmToolPalette()
{
    // DetachEditor() matters here because the editor may live on: it gets its own undo handler
    // back in place of the wrapper.
    ActiveControlManager().Unregister(this);
    DetachEditor();
}

QStringList TfrmToolPalette::DefaultButtons()
{
    // The order of this list has no effect, as SetToolButtons() arranges buttons by the palette's
    // table.
    return {QStringLiteral("over"), QStringLiteral("mnum"), QStringLiteral("super"), QStringLiteral("abs"),
            QStringLiteral("sqrt"), QStringLiteral("nroot"), QStringLiteral("sub"),  QStringLiteral("pair")};
}

void TfrmToolPalette::SetDefaultButtons() { SetToolButtons(DefaultButtons()); }

// Replaces all symbol buttons. The old ones are deleted at once, so don't call this from a click
// of one of them.
void TfrmToolPalette::SetToolButtons(const QStringList &Keywords)
{
    for (TSymbolPaletteButton *b : m_SymbolButtons)
        delete b;
    m_SymbolButtons.clear();
    // A set of lower-case keywords, so repeats and differences in case vanish. The loops below
    // take a keyword out when its row is found, which gives at most one button for each; keywords
    // without a row stay in the set and are ignored.
    std::set<QString> wanted;
    for (const QString &k : Keywords)
        wanted.insert(k.toLower());
    for (int group = 0; group < PaletteGroupCount; ++group)
        for (const TPaletteButtonInfo &row : TdmPalette::Buttons()) {
            if (row.Group != group || !wanted.erase(QString::fromLatin1(row.Keyword)))
                continue;
            auto *b = new TSymbolPaletteButton(TSymbolPaletteButton::pbSymbol, &row, m_Symbols);
            const int n = int(m_SymbolButtons.size());
            // Two columns, 27 pixels apart both ways. The fourth button (n = 3) goes to x = 32, y
            // = 27, the fifth (n = 4) to x = 5, y = 54.
            b->move(n % 2 == 0 ? 5 : 32, n / 2 * 27);
            b->show();
            const QString keyword = b->Keyword();
            connect(b, &QAbstractButton::clicked, this, [this, keyword] { ButtonClick(keyword); });
            m_SymbolButtons.push_back(b);
        }
    Relayout();
    UpdateButtons();
}

// Stacks the bars from the top: caption if floating, Undo, symbols, then More and Help. The
// window's fixed height is the sum of the same parts, so a change to one bar must be made in both
// places.
void TfrmToolPalette::Relayout()
{
    const int top = m_Floating ? CaptionHeight : 0;
    const int inner = ClientWidth - 2 * OuterBorder;
    m_Caption->setGeometry(0, 0, ClientWidth, CaptionHeight);
    int symbolHeight = 0;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get a height.
    for (TSymbolPaletteButton *b : m_SymbolButtons)
        symbolHeight = std::max(symbolHeight, b->geometry().bottom() + 1);
    int y = top + OuterBorder;
    m_UndoBar->setGeometry(OuterBorder, y, inner, UndoBarHeight);
    y += UndoBarHeight;
    m_Symbols->setGeometry(OuterBorder, y, inner, symbolHeight);
    y += symbolHeight;
    m_MoreBar->setGeometry(OuterBorder, y, inner, MoreBarHeight);
    setFixedSize(ClientWidth, top + symbolHeight + UndoBarHeight + MoreBarHeight + 2 * OuterBorder);
}

std::vector<TSymbolPaletteButton *> TfrmToolPalette::SymbolButtons() const { return m_SymbolButtons; }

TKVEqEditor *TfrmToolPalette::Editor() const { return m_Editor; }

// Puts back the handler that SetEditor() found. Both members are cleared, so a second call does
// nothing.
void TfrmToolPalette::DetachEditor()
{
    if (m_Editor)
        m_Editor->OnUndoChanged = m_EditorUndoHandler;
    m_EditorUndoHandler = nullptr;
    m_Editor = nullptr;
}

// Any widget may be passed: one that is not an equation editor counts as none and detaches the
// current one. Naming the same editor again changes nothing.
void TfrmToolPalette::SetEditor(QWidget *Control)
{
    auto *editor = dynamic_cast<TKVEqEditor *>(Control);
    if (editor == m_Editor)
        return;
    // The old editor must be released before m_EditorUndoHandler is overwritten, or it would never
    // get its own handler back.
    DetachEditor();
    m_Editor = editor;
    UpdateButtons();
    if (editor) {
        // The editor's own handler (its answer field's) keeps running.
        m_EditorUndoHandler = editor->OnUndoChanged;
        // The wrapper is stored in the editor and may run when the palette is gone. It therefore
        // carries its own copy of the previous handler and a QPointer that turns null with the
        // palette.
        QPointer<TfrmToolPalette> self(this);
        auto previous = m_EditorUndoHandler;
        editor->OnUndoChanged = [self, previous](TKVEqEditor *Sender) {
            if (previous)
                previous(Sender);
            if (self)
                self->UndoChanged();
        };
        // The handler reports changes to come; this call picks up what the editor can already
        // undo.
        UndoChanged();
    }
    // The more palette hides while there is no editor and comes back with the next one.
    if (m_MorePalette)
        m_MorePalette->SetTarget(editor);
}

void TfrmToolPalette::UndoChanged()
{
    // m_EditorEnabled means an editor can be had on demand. That is enough for the symbols, but
    // Undo needs an editor that exists and has something to undo.
    const bool enabled = m_Editor || m_EditorEnabled;
    m_Undo->setEnabled(enabled && m_Editor && m_Editor->CanUndo());
}

void TfrmToolPalette::UpdateButtons()
{
    const bool enabled = m_Editor || m_EditorEnabled;
    m_Undo->setEnabled(enabled && m_Editor && m_Editor->CanUndo());
    // These stay usable without an editor if m_EditorEnabled is set, because ButtonClick() can
    // then obtain one.
    m_More->setEnabled(enabled);
    for (TSymbolPaletteButton *b : m_SymbolButtons)
        b->setEnabled(enabled);
}

void TfrmToolPalette::SetTestMode(bool Flag)
{
    m_TestMode = Flag;
    m_Colour = Flag ? TestColour : NormalColour;
    update();
}

void TfrmToolPalette::SetEditorEnabled(bool Flag)
{
    m_EditorEnabled = Flag;
    UpdateButtons();
}

TQVKEssayControl *TfrmToolPalette::Essay() const { return m_Essay; }

void TfrmToolPalette::SetEssay(TQVKEssayControl *Essay)
{
    if (Essay == m_Essay)
        return;
    m_Essay = Essay;
    // An essay without an equation still enables the symbols, and the first click creates the
    // equation. Null turns that off again.
    SetEditorEnabled(Essay != nullptr);
}

void TfrmToolPalette::SetHelpEnabled(bool Flag) { m_Help->setEnabled(Flag); }

void TfrmToolPalette::SetMoreList(const QStringList &Keywords)
{
    // An empty list stands for all symbols, here and in MoreClick().
    m_MoreList = Keywords;
    // An open more palette shows the new list at once.
    if (m_MorePalette) {
        if (m_MoreList.isEmpty())
            m_MorePalette->BuildAll();
        else
            m_MorePalette->SetButtons(m_MoreList);
    }
}

// Serves the buttons of both palettes. Without an editor it first tries to get one: from the essay
// if there is one, otherwise from OnNeedEditor. The keyword is applied in the same click, provided
// the new editor has the focus by then.
void TfrmToolPalette::ButtonClick(const QString &Keyword)
{
    if (!m_Editor && !m_EditorEnabled)
        return;
    if (!m_Editor && m_Essay) {
        // The equation is made only for a click that can act: the student
        // is still in the essay's text.
        QWidget *focus = TActiveControlManager::GetActiveControl();
        // With the focus outside the essay no equation is made, and the click ends at the check
        // below.
        if (focus && m_Essay->isAncestorOf(focus))
            SetEditor(m_Essay->InsertEquation());
    } else if (!m_Editor && OnNeedEditor) {
        // The handler returns its editor through this reference. If it leaves it null, SetEditor()
        // gets null and nothing is inserted.
        TKVEqEditor *editor = nullptr;
        OnNeedEditor(editor);
        SetEditor(editor);
    }
    // Only the editor the student is typing in: a click never lands in an
    // editor that lost the focus meanwhile.
    if (!m_Editor || TActiveControlManager::GetActiveControl() != m_Editor)
        return;
    Apply(*m_Editor, Keyword);
}

void TfrmToolPalette::UndoClick()
{
    if (m_Editor)
        m_Editor->Undo();
}

// The more palette is made on the first click and kept. Its place is worked out just that once, so
// later clicks show it where it was left.
void TfrmToolPalette::MoreClick()
{
    if (!m_MorePalette) {
        m_MorePalette = new TfrmMorePalette(this);
        if (m_MoreList.isEmpty())
            m_MorePalette->BuildAll();
        else
            m_MorePalette->SetButtons(m_MoreList);
        m_MorePalette->OnButtonClick = [this](const QString &Keyword) { ButtonClick(Keyword); };
        // Beside the tool palette, on the screen.
        const QRect me = isWindow() ? frameGeometry() : QRect(mapToGlobal(QPoint(0, 0)), size());
        // Tries the left side first, with a gap of 4. For a tool palette at x = 100 and a more
        // palette 300 wide that gives -204, off a screen starting at 0, so it goes to the right
        // side instead, again with a gap of 4.
        QPoint at(me.left() - m_MorePalette->width() - 4, me.top());
        if (QScreen *s = screen()) {
            const QRect area = s->availableGeometry();
            if (at.x() < area.left())
                at.setX(std::min(me.right() + 5, area.right() + 1 - m_MorePalette->width()));
            // std::clamp needs its lower bound not to exceed the upper one. The inner max ensures
            // that for a palette taller than the screen, which then starts at the top edge.
            at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - m_MorePalette->height())));
        }
        m_MorePalette->move(at);
    }
    // With no editor this may hide an open more palette. The check that follows shows it again,
    // since the user has just asked for it.
    m_MorePalette->SetTarget(m_Editor);
    if (m_MorePalette->isHidden())
        m_MorePalette->show();
}

void TfrmToolPalette::HelpClick()
{
    if (OnHelp)
        OnHelp();
}

bool TfrmToolPalette::event(QEvent *Event)
{
    // A docked palette is part of its owner's window, so it has no activation to hand back.
    if (Event->type() == QEvent::WindowActivate && m_Floating)
        GiveActivationBack(this);
    // Handled here in full and not passed to the base class, whether or not a handler is set.
    if (Event->type() == WM_QVK_ACTIVECONTROL) {
        if (OnActiveControlChanged)
            OnActiveControlChanged();
        return true;
    }
    return QWidget::event(Event);
}

void TfrmToolPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_Colour);
    // The edge is drawn around the part below the caption. The - 1 is needed because drawRect()
    // with a thin pen covers one pixel more than the given width and height.
    const int top = m_Floating ? CaptionHeight : 0;
    p.setPen(PanelEdge);
    p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
}

// ---- TfrmMorePalette ---------------------------------------------------------

namespace {

// The more palette's button panel: its border and the lines between rows.
class TMoreButtonPanel : public QWidget
{
public:
    TMoreButtonPanel(const std::vector<int> &Separators, QWidget *Parent) : QWidget(Parent), m_Separators(Separators) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), TfrmToolPalette::NormalColour);
        p.setPen(PanelEdge);
        // Draws the border as nested one-pixel frames, each one pixel further in than the last.
        for (int b = 0; b < TfrmMorePalette::PanelBorder; ++b)
            p.drawRect(rect().adjusted(b, b, -1 - b, -1 - b));
        for (int y : m_Separators)
            p.drawLine(TfrmMorePalette::PanelBorder, y, width() - 1 - TfrmMorePalette::PanelBorder, y);
    }

private:
    // A reference to the palette's own list, so the lines that Layout() computes are the ones the
    // next paint draws.
    const std::vector<int> &m_Separators;
};

} // namespace

TfrmMorePalette::TfrmMorePalette(QWidget *Owner) : QWidget(Owner)
{
    setObjectName(QStringLiteral("frmMorePalette"));
    setWindowTitle(QStringLiteral("More Symbols"));
    setAccessibleName(QStringLiteral("More Symbols"));
    MakeFloating(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The window's background is what shows around the caption and the panel, so this colour forms
    // the outer border.
    pal.setColor(QPalette::Window, PanelEdge);
    setPalette(pal);

    m_Caption = new TToolCaptionBar(QStringLiteral("Symbols"), this);
    m_Caption->SetColour(MoreCaptionColour);
    m_Caption->SetCloseGeometry(QSize(14, 14), 1, 2);
    m_Panel = new TMoreButtonPanel(m_Separators, this);
    m_Panel->setObjectName(QStringLiteral("pnlButtons"));
    // Comes last because the resize it makes leads to resizeEvent(), which uses the caption and
    // the panel.
    SetColumns(10);
}

// Lists the symbols group by group with an empty string between two groups, the mark that Layout()
// turns into a gap.
QStringList TfrmMorePalette::AllButtons()
{
    QStringList all;
    for (int group = 0; group < PaletteGroupCount; ++group) {
        if (group > 0)
            all.append(QString());
        for (const TPaletteButtonInfo &row : TdmPalette::Buttons())
            if (row.Group == group)
                all.append(QString::fromLatin1(row.Keyword));
    }
    return all;
}

void TfrmMorePalette::BuildAll() { SetButtons(AllButtons()); }

// Blank entries are kept as gaps and unknown keywords are dropped, so Layout() can count on
// finding a row for every name left. Unlike in the tool palette, order and repeats are kept.
void TfrmMorePalette::SetButtons(const QStringList &Keywords)
{
    m_Keywords.clear();
    for (const QString &k : Keywords)
        if (k.trimmed().isEmpty())
            m_Keywords.append(QString());
        else if (dmPalette().FindButton(k.trimmed()))
            m_Keywords.append(k.trimmed());
    Layout();
}

void TfrmMorePalette::SetColumns(int Count)
{
    if (Count == m_Columns)
        return;
    m_Columns = Count;
    // Undoes the margins that Layout() takes off: what is left between its left and right limits
    // is exactly Count buttons. Gaps between groups use up part of that room.
    resize(2 * (PanelBorder + OuterBorder + 5) + Count * ButtonSize, height());
    Layout();
}

// Places the buttons from left to right and keeps a group on one line where it can. The width is
// given; the height follows from the number of lines.
void TfrmMorePalette::Layout()
{
    for (TSymbolPaletteButton *b : m_ButtonList)
        delete b;
    m_ButtonList.clear();
    m_Separators.clear();
    const int panelWidth = width() - 2 * OuterBorder;
    const int left = PanelBorder + 5;
    const int right = panelWidth - PanelBorder - 5;
    int x = left, y = PanelBorder + 5;
    bool lineHasButtons = false;
    auto newLine = [&] {
        y += LineHeight;
        x = left;
        // The separating line runs 3 pixels above the buttons of the new line.
        m_Separators.push_back(y - 3);
        lineHasButtons = false;
    };
    auto place = [&](const QString &Keyword) {
        auto *b = new TSymbolPaletteButton(TSymbolPaletteButton::pbSymbol, dmPalette().FindButton(Keyword), m_Panel);
        b->move(x, y);
        b->show();
        const QString keyword = b->Keyword();
        connect(b, &QAbstractButton::clicked, this, [this, keyword] {
            if (OnButtonClick)
                OnButtonClick(keyword);
        });
        m_ButtonList.push_back(b);
        x += ButtonSize;
        lineHasButtons = true;
    };
    const qsizetype n = m_Keywords.size();
    qsizetype i = 0;
    while (i < n) {
        // Each blank adds a gap, so two in a row make a double one. A line break resets x, and the
        // gap before it is lost.
        if (m_Keywords[i].isEmpty()) {
            x += GroupGap;
            ++i;
            continue;
        }
        // Finds the end of the group: the next blank or the end of the list.
        qsizetype end = i;
        while (end < n && !m_Keywords[end].isEmpty())
            ++end;
        const int groupWidth = int(end - i) * ButtonSize;
        // With room for 10 buttons, a group of 6 fits, and a second group of 6 does not fit beside
        // it and moves to the next line. newLine() clears lineHasButtons, so on the next pass the
        // group either fits or is split below; the loop can't repeat forever.
        if (x + groupWidth <= right) {
            for (; i < end; ++i)
                place(m_Keywords[i]);
        } else if (lineHasButtons) {
            newLine(); // and try the group again
        } else {
            // Wider than a line: button by button, on as many lines as it
            // takes (at least one button a line).
            for (; i < end; ++i) {
                if (lineHasButtons && x + ButtonSize > right)
                    newLine();
                place(m_Keywords[i]);
            }
        }
    }
    // y is the top of the last line within the panel, so the caption and both outer borders are
    // added to reach the window's height.
    const int height = y + 35 + CaptionHeight + 2 * OuterBorder;
    resize(width(), height);
    // The separators may change while the size stays the same, and then the resize alone would not
    // repaint them.
    update();
}

bool TfrmMorePalette::event(QEvent *Event)
{
    if (Event->type() == QEvent::WindowActivate)
        GiveActivationBack(this);
    return QWidget::event(Event);
}

void TfrmMorePalette::resizeEvent(QResizeEvent *)
{
    // Caption and panel stand inside the outer border, one below the other. The panel takes all
    // the height that Layout() reserved for the buttons.
    m_Caption->setGeometry(OuterBorder, OuterBorder, width() - 2 * OuterBorder, CaptionHeight);
    m_Panel->setGeometry(OuterBorder, OuterBorder + CaptionHeight, width() - 2 * OuterBorder,
                         height() - 2 * OuterBorder - CaptionHeight);
}

// Hides the palette when the editor goes away and brings it back with the next one, but only if it
// was this method that hid it. A palette the user closed stays closed when another editor arrives.
void TfrmMorePalette::SetTarget(QWidget *Control)
{
    if (Control && Control == m_Target)
        return;
    if (!Control && !m_Target && !isVisible())
        return;
    m_Target = Control;
    if (Control) {
        if (m_HiddenByPalette) {
            m_HiddenByPalette = false;
            show();
        }
    } else {
        // The old flag is kept as well, so a second call without an editor, when the palette is
        // already hidden, doesn't forget that it should come back.
        m_HiddenByPalette = isVisible() || m_HiddenByPalette;
        hide();
    }
}
