#pragma once
// A step: one piece of a window's rich text with its flow settings (pause,
// clear, how it joins the text before it) and its feedback (wrong, final and
// correct messages, and in guided solutions a detour). Steps are named
// elements of the problem: the document finds them by name, and two
// elements cannot share one.
//
// The rich text is carried as the complete "rvxml" element's XML text, as
// read; the layout loads it into a view and takes it back from there.

#include "problem/QVKDetour.h"
#include "problem/QVKElement.h"
#include "problem/QVKMessage.h"
#include "problem/QVKSocratic.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TQVKProblem;
class TQVKWindow;

enum TQVKNewlineMode { qvkAddBlank, qvkNextLine, qvkSameLine };

class TQVKStep : public TQVKElement
{
public:
    explicit TQVKStep(TQVKWindow *AOwner);
    ~TQVKStep() override;

    QString RichText; // the "rvxml" element as XML text; empty when none
    bool Pause = false;
    bool ClearFrame = false;
    bool HasAnswerControls = false;
    QPointer<QObject> View; // the view showing the step in the current play
    std::vector<std::unique_ptr<TQVKMessage>> WrongMessages;
    TQVKNewlineMode NewlineMode = qvkAddBlank;
    bool Import = false;
    int DetourDepth = 0;
    bool DetourTaken = false;
    // The step's hints and navigation target in a socratic exercise; null
    // when the step has none (see HasSocraticData).
    std::unique_ptr<TQVKSocraticStep> Socratic;

    // Socratic data is made for the finance subject's steps only; under any
    // other subject a step's "socratic" element is not read, and a socratic
    // exercise plays its controller's script without hints.
    static bool HasSocraticData();
    // The navigation target of the socratic data; empty without it.
    QString SocraticNavTo() const { return Socratic ? Socratic->NavTo : QString(); }
    // No hints, no answer control placed and no target other than itself
    // (the socratic data must exist).
    bool IsSocraticDeadEnd() const;
    void ResetSocraticHints();

    TQVKWindow *GetWindow() const;
    void SetRichView(QObject *AView) { View = AView; }

    int GetWrongMessageCount() const { return int(WrongMessages.size()); }
    TQVKMessage *GetWrongMessage(int Index) const;
    // Made on first use; the correct message carries the right-answer flag.
    TQVKMessage *GetFinalMessage();
    TQVKMessage *GetCorrectMessage();
    bool HasFinalMessage() const { return m_FinalMessage != nullptr; }
    bool HasCorrectMessage() const { return m_CorrectMessage != nullptr; }
    // Made on first use.
    TQVKDetour *GetDetour();
    // A guided solution's step whose detour has at least one step.
    bool HasDetour();

    // A step without a name raises nothing; a name another element has
    // raises "Element with name %s already exists.".
    void ReadFromXML(TXmlNode Element) override;
    // The rich text is written last; an empty one as an empty "rvxml".
    // Text that is not one XML element raises.
    void WriteToXML(TXmlNode Element) override;
    void ElementRenamed(const QString &OldName, const QString &NewName) override;
    void ElementDeleted(const QString &AName) override;

private:
    std::unique_ptr<TQVKMessage> m_FinalMessage;
    std::unique_ptr<TQVKMessage> m_CorrectMessage;
    std::unique_ptr<TQVKDetour> m_Detour;
};

// Removes Element from its document's dictionary when registered there:
// elements call it as they go, so the dictionary never holds a freed one.
void ForgetElement(TQVKElement *Element);
