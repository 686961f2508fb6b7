#pragma once
// The equation editor and label as content objects place them in a
// problem's rich text: each tells the view where its text baseline lies, so
// that the equation sits on the line like the words around it. Input
// fields, formulas and cursor entry boxes use the editor; input fields, the
// math image and other displays use the label.

#include "equation/EqEditorWidget.h"
#include "equation/EqLabelWidget.h"
#include "platform/richtext/RVHost.h"

class TQVKEqEditor : public TKVEqEditor, public IRVHostedControl
{
public:
    explicit TQVKEqEditor(QWidget *Parent = nullptr) : TKVEqEditor(Parent) {}
    // The editor's descent; false when measuring fails.
    bool GetBaselineDescent(int &Descent) const override;
};

class TQVKEqLabel : public TKVEqLabel, public IRVHostedControl
{
public:
    explicit TQVKEqLabel(QWidget *Parent = nullptr) : TKVEqLabel(Parent) {}
    // The label's descent; false when measuring fails.
    bool GetBaselineDescent(int &Descent) const override;
    // Its equation text: a value shown among words keeps to the digits and
    // separators written against it when the line breaks.
    QString LineText() const override { return GetText(); }
    // AutoSize on, and the size of what the label shows now. The page
    // measures a control to place it on its line before the control has a
    // parent, and AutoSize alone sizes a label only once it has one: the
    // line would keep a place of the label's first size while the label
    // grew over the text around it.
    void AutoSizeToText();

protected:
    // A font or text colour given to the widget itself (the rich-text item
    // that hosts the label applies its text style this way) becomes the
    // equation's font, so that the label shows its text like the words
    // around it. What a parent merely passes down is ignored.
    void changeEvent(QEvent *Event) override;
};
