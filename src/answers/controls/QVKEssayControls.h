#pragma once
// The essay's control: a bordered panel holding the rich-text editor in
// which the student writes, and the equation editors the essay's text may
// hold. The panel grows with the text (the host view lays it out at the full
// text width), so the student never scrolls inside it.

#include "figures/QVKEqControls.h"
#include "answers/QVKEssay.h"
#include "page/QVKFramePanel.h"
#include "platform/richtext/RVHost.h"

#include <QPointer>
#include <QWidget>

class TQVKRVControlItemInfo;
class IQVKProblemHost;
class TQVKRichViewEdit;
class TRVStyle;

// An equation written in an essay: white and flat until it has the focus,
// then a cream background in a lowered grey bevel.
class TQVKEssayEquation : public TQVKEqEditor
{
public:
    explicit TQVKEssayEquation(IQVKProblemHost *Problem, QWidget *Parent = nullptr);
    static const QColor FocusedBackground;
    // Sets the equation text; a text that is no equation shows the error
    // marker but is kept, so that saving gives it back unchanged.
    void SetEquationText(const QString &Text);
    // What saving stores: the text kept from a failed load while the
    // student has not replaced the marker, else the equation's text.
    QString EquationText() const;
    // The view whose item hosts the equation; told when its size changes.
    QPointer<QWidget> HostView;

private:
    QString FUnreadText;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
};

class TQVKEssayControl : public QWidget, public IRVHostedControl, public IQVKEssayEditor
{
    Q_OBJECT
public:
    // Rich-text items of equations in an essay carry this name.
    static const QString EquationName;
    static constexpr int MinHeight = 150;

    TQVKEssayControl(TQVKEssay *AEssay, const QString &APropSuffix, QWidget *Parent = nullptr);
    ~TQVKEssayControl() override;

    TQVKEssay *Essay;
    QString PropSuffix;

    // The student's editor, reached as through a pointer. An essay that no
    // one has focused, written in or loaded text into shows no more than an
    // empty editor would, so the editor (a scroll area of seven widgets) is
    // made the first time something uses it: a page of thousands of essays
    // made thousands of them for nothing.
    class TEditorRef
    {
    public:
        explicit TEditorRef(TQVKEssayControl &Owner) : FOwner(Owner) {}
        TQVKRichViewEdit *operator->() const { return FOwner.Editor(); }
        TQVKRichViewEdit &operator*() const { return *FOwner.Editor(); }
        operator TQVKRichViewEdit *() const { return FOwner.Editor(); }
        // The editor if it was made, else null (making none).
        TQVKRichViewEdit *IfMade() const { return FOwner.FEditor; }

    private:
        TQVKEssayControl &FOwner;
    };
    TEditorRef RichViewEdit{*this};
    // The editor, made now if it was not yet.
    TQVKRichViewEdit *Editor();
    // The style sheet of the editor's text (the page's); null for the
    // editor's own.
    void SetEditorStyle(TRVStyle *Style);
    // The equation of the text that has the focus; null when none has.
    QPointer<TQVKEssayEquation> FocusedEq;

    // Read-only with a grey border, or editable in the problem's active
    // border colour.
    void SetLocked(bool Value);
    bool Locked() const { return FLocked; }
    QColor BorderColor() const { return FBorderColor; }
    int BorderWidth() const { return FBorderWidth; }

    // The editor as rich-text XML: text styles by name, no style sheet, no
    // background; an equation as its equation text, any other control as
    // an empty text.
    QString GetXml() const override;
    // Clears the editor and loads Xml (equations made anew), then fits the
    // height. XML that does not read keeps what read before the fault.
    void LoadXml(const QString &Xml);
    // No item, or one empty text.
    bool IsEditorEmpty() const override;
    void ClearEditor() override;
    bool IsStudentEditor() const override { return PropSuffix.isEmpty(); }
    // Grows or shrinks the panel to the editor's text (not below MinHeight)
    // and has the page laid out again when its height changed.
    void FitHeight();

    bool GetBaselineDescent(int &) const override { return false; }
    void SetShareWidth(int Width) override;

    // Puts a new, empty equation at the caret of the student's text (in
    // place of a selection) and gives it the focus; undoable like typing.
    // Null, and nothing changed, while the essay is locked.
    TQVKEssayEquation *InsertEquation();

    // Makes an equation editor of the essay's look for Text; a text that is
    // no equation shows the editor's error.
    static TQVKEssayEquation *MakeEquation(IQVKProblemHost *Problem, const QString &Text);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;

private:
    void PlaceEditor();
    // The page view whose item hosts the essay (it sits in the view's
    // port); null while it stands in none.
    TRVView *PageView() const;

    TQVKRichViewEdit *FEditor = nullptr;
    TRVStyle *FEditorStyle = nullptr;
    bool FFitting = false;
    bool FLocked = false;
    QColor FBorderColor = QColor(128, 128, 128);
    int FBorderWidth = 1;
};

// The essay's row of the controls kinds table: the essay control, and the
// sample answer ("output") or the student's essay loaded into it.
QObject *CreateEssayControl(TQVKEssay &Essay, QObject *View, const QString &Params, const QString &PropertyName);
void UpdateEssayControlItem(TQVKEssay &Essay, QObject *View, TQVKRVControlItemInfo *Item);
// The message box "Sample answer is not provided for essay " + name when
// there is none, else the sample answer in the popup message window, run
// modally.
void ShowEssaySampleAnswer(TQVKEssay &Essay);
