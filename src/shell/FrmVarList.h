#pragma once
// "Current Variable Values": a diagnostic window of the problem panel for
// authors. It lists the current problem's variables (value, constraints,
// group), its input fields and accounting tables (solutions, points), the
// answers the page asks for with their solutions and conditional messages,
// the problem's meta data and its arrays; and it lets the author override a
// variable's value, after which OnOverride lets the panel show the problem
// again with it.
//
// Problem is not owned: the panel hands over every new problem (null when
// there is none) before the old one goes. The window's geometry, the
// "Expand Input Variable Values" box and the first four column widths are
// kept in the user's settings between runs.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class TKVStringGrid;
class TQVKProblem;
class TQVKNamedObject;
class QTextCursor;

class TFrmVarList : public QDialog
{
public:
    explicit TFrmVarList(QWidget *Parent);
    ~TFrmVarList() override;

    TQVKProblem *Problem = nullptr;
    // After a value was overridden.
    std::function<void()> OnOverride;

    // The settings key of the window's state (user scope).
    static const QString SettingsKey;
    static const QString NoInputsText;

    // Remembers the problem and refreshes everything while visible.
    void SetProblem(TQVKProblem *AProblem);
    void RefreshAll();
    void RefreshVariables();
    void RefreshArrays();
    void RefreshInputs();
    // The selected row into the bar: its value into the edit box, its
    // object's name into the label, Override enabled for a variable only.
    void ShowSelectedRow();
    // Sets the selected variable from the edit box. A text the variable
    // cannot take leaves the value alone and shows why in the row.
    void Override();
    // Opens the array of the selected row of the arrays list in a window.
    void ShowSelectedArray();

    void SaveState() const;
    void RestoreState();

    TKVStringGrid *Grid() const { return m_Grid; }
    QLineEdit *ValueEdit() const { return m_Edit; }
    QPushButton *OverrideButton() const { return m_Override; }
    QLabel *NameLabel() const { return m_Name; }
    QCheckBox *ExpandBox() const { return m_Expand; }
    QTextEdit *InputsBox() const { return m_Inputs; }
    QTextEdit *MetaBox() const { return m_Meta; }
    QTreeWidget *ArrayList() const { return m_Arrays; }
    QTabWidget *Pages() const { return m_Pages; }

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TKVStringGrid *m_Grid = nullptr;
    QLineEdit *m_Edit = nullptr;
    QPushButton *m_Override = nullptr;
    QLabel *m_Name = nullptr;
    QCheckBox *m_Expand = nullptr;
    QTextEdit *m_Inputs = nullptr;
    QTextEdit *m_Meta = nullptr;
    QTreeWidget *m_Arrays = nullptr;
    QTabWidget *m_Pages = nullptr;
};
