#pragma once
// The window that hosts a second problem panel next to the student's: the
// package's sample problem (modeless, with the sample's title in its top
// bar) and the modal "Help Me Solve This" window that walks through the
// guided solution with the exercise's own values (its own top bar, no right
// column).
//
// The window owns its inner panel. A dialog, so that the help window runs
// modally through the message presenter and ends with a result; the sample
// window is shown without waiting.

#include "problem/QVKDocumentFiles.h"

#include <QDialog>

#include <memory>

class QLabel;
class TQVKProblemPanel;

class TfrmQVKSample : public QDialog
{
public:
    explicit TfrmQVKSample(QWidget *Parent);
    ~TfrmQVKSample() override;

    TQVKProblemPanel &Panel() const { return *m_Panel; }
    void SetTitle(const QString &Text);
    QString Title() const;
    // On: the "Help Me Solve This" bar shows instead of the sample's bar,
    // its spacer and the right margin.
    void SetGuidedLook(bool Value);
    bool GuidedLook() const;
    // The document into the inner panel (no test, no initial values).
    // Files: where its pictures are read from (none: not read).
    void LoadStream(const QByteArray &Stream, std::shared_ptr<const TQVKDocumentFiles> Files = nullptr);

    QWidget *pnlTop = nullptr;
    QWidget *pnlTopGS = nullptr;
    QWidget *pnlTopSpacer = nullptr;
    QWidget *pnlRight = nullptr;
    QWidget *pnlMain = nullptr;

private:
    QLabel *lblTitle = nullptr;
    // Destroyed before the widgets it displays into.
    std::unique_ptr<TQVKProblemPanel> m_Panel;
};
