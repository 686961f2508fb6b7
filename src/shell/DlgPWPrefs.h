#pragma once
// "Pagewise Preferences": a small dialog for development that sets how the
// current problem draws the borders of its inactive answers and the font of
// the panel's text style 0. Nothing of it is stored.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class TQVKProblemPanel;

class TdlgPWPrefs : public QDialog
{
public:
    TdlgPWPrefs(TQVKProblemPanel &Panel, QWidget *Parent);

    // Makes the dialog, shows it modally (through the presenter, kind
    // "Preferences"), applies it on OK and answers its result. The caller
    // reloads the problem after OK.
    static int Execute(TQVKProblemPanel &Panel);

    // The panel's values into the controls; without a problem the border
    // switch and colour are disabled.
    void Load();
    // The controls into the problem and text style 0.
    void Apply();
    void RestoreDefaults();

    QCheckBox *BordersBox() const { return m_Borders; }
    QComboBox *ColourBox() const { return m_Colour; }
    QComboBox *FontBox() const { return m_Font; }
    QComboBox *SizeBox() const { return m_Size; }
    QPushButton *OkButton() const { return m_Ok; }
    QPushButton *DefaultsButton() const { return m_Defaults; }
    // The colour chosen, as red, green, blue.
    QColor Colour() const;
    void SetColour(const QColor &Colour);

private:
    TQVKProblemPanel &m_Panel;
    QCheckBox *m_Borders;
    QComboBox *m_Colour;
    QComboBox *m_Font;
    QComboBox *m_Size;
    QPushButton *m_Ok;
    QPushButton *m_Defaults;
};
