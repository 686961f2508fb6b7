#pragma once
// A message presenter that answers every message box and modal dialog from
// a script instead of a person, records what was shown, and fails the test
// at once on a modal dialog or message box the script did not list (it then
// closes the dialog with 2, so nothing waits). Modeless windows do not wait
// for anyone: they are recorded and left open.
//
// The script holds two kinds of lines:
//  - Expect: the next dialog of a kind, once and in order;
//  - Answer: every dialog of a kind, as often as it comes (or never).
// A test that really means "close whatever comes" (it plays whole examples
// and is about something else than their feedback) may say so with
// AnswerAnyOther; it must say in a comment why.
//
// Installed for the life of the object; the previous presenter comes back
// afterwards, and expectations left unused fail the test.

#include "utils/HostHooks.h"

#include <QMetaObject>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <vector>

class TScriptedPresenter : public IMessagePresenter
{
public:
    // What was shown: Kind "Message" for a message box, else the dialog's
    // kind; Size is the dialog's size when it ran; Box a message box's kind.
    struct TShown
    {
        QString Kind;
        QString Text;
        bool Modal = true;
        QSize Size;
        TMessageKind Box = TMessageKind::Warning;
    };
    // Acts on the dialog as a person would and answers its result. A
    // message box has no dialog object: the action gets null.
    using TAction = std::function<int(QObject *Dialog)>;

    TScriptedPresenter() : m_Previous(SetMessagePresenter(this)) {}
    ~TScriptedPresenter() override
    {
        SetMessagePresenter(m_Previous);
        for (const TStep &step : m_Script)
            ADD_FAILURE() << "expected dialog never shown: " << step.Kind.toStdString();
    }
    TScriptedPresenter(const TScriptedPresenter &) = delete;
    TScriptedPresenter &operator=(const TScriptedPresenter &) = delete;

    // The next modal dialog of Kind ends with Result (as its own button
    // would end it).
    void Expect(const QString &Kind, int Result) { Expect(Kind, Closing(Result)); }
    void Expect(const QString &Kind, TAction Action) { m_Script.push_back({Kind, std::move(Action)}); }
    void ExpectMessage() { m_Script.push_back({QStringLiteral("Message"), {}}); }

    // Every modal dialog of Kind that no Expect line takes ends with
    // Result, or by Action; "Message" answers message boxes.
    void Answer(const QString &Kind, int Result) { Answer(Kind, Closing(Result)); }
    void Answer(const QString &Kind, TAction Action) { m_Standing[Kind] = std::move(Action); }

    // The feedback popups close as a student who read them closes them: a
    // popup message by its Done button (2), the correct answer's popup by OK.
    void AnswerPopupsAsRead()
    {
        Answer(QStringLiteral("Popup message"), 2);
        Answer(QStringLiteral("Correct popup"), 1);
    }

    // Permissive: whatever the script does not list ends with Result, or by
    // Action, instead of failing the test.
    void AnswerAnyOther(int Result) { AnswerAnyOther(Closing(Result)); }
    void AnswerAnyOther(TAction Action)
    {
        m_AnyOther = std::move(Action);
        m_Permissive = true;
    }

    std::vector<TShown> Shown;
    // The last shown of Kind, or an empty record.
    TShown Last(const QString &Kind) const
    {
        for (auto it = Shown.rbegin(); it != Shown.rend(); ++it)
            if (it->Kind == Kind)
                return *it;
        return {};
    }
    int Count(const QString &Kind) const
    {
        int n = 0;
        for (const TShown &s : Shown)
            n += s.Kind == Kind;
        return n;
    }
    // The texts shown of Kind, first first.
    QStringList Texts(const QString &Kind) const
    {
        QStringList texts;
        for (const TShown &s : Shown)
            if (s.Kind == Kind)
                texts.append(s.Text);
        return texts;
    }
    // Everything shown, a line "Kind: Text" each, for a failure's message
    // and for tests that look for a text whatever showed it.
    QString Transcript() const
    {
        QStringList lines;
        for (const TShown &s : Shown)
            lines.append(s.Kind + QStringLiteral(": ") + s.Text);
        return lines.join(QLatin1Char('\n'));
    }
    bool Pending() const { return !m_Script.empty(); }

    void ShowMessage(const QString &Text) override { ShowMessageBox(Text, TMessageKind::Warning); }
    void ShowMessageBox(const QString &Text, TMessageKind Box) override
    {
        Shown.push_back({QStringLiteral("Message"), Text, true, {}, Box});
        TAction action;
        if (Take(QStringLiteral("Message"), Text, action) && action)
            action(nullptr);
    }
    int RunModal(QObject *Dialog, const QString &Kind, const QString &Text) override
    {
        Shown.push_back({Kind, Text, true, Dialog ? Dialog->property("size").toSize() : QSize()});
        TAction action;
        if (!Take(Kind, Text, action)) {
            Close(Dialog, 2);
            return 2;
        }
        return action ? action(Dialog) : 0;
    }
    void ShowModeless(QObject *Dialog, const QString &Kind, const QString &Text) override
    {
        Shown.push_back({Kind, Text, false, Dialog ? Dialog->property("size").toSize() : QSize()});
    }

    // Ends a dialog with Result through its own slot.
    static void Close(QObject *Dialog, int Result)
    {
        if (Dialog)
            QMetaObject::invokeMethod(Dialog, "done", Qt::DirectConnection, Q_ARG(int, Result));
    }
    // The action that ends a dialog with Result.
    static TAction Closing(int Result)
    {
        return [Result](QObject *Dialog) {
            Close(Dialog, Result);
            return Result;
        };
    }

private:
    struct TStep
    {
        QString Kind;
        TAction Action;
    };
    // The script's line for a dialog of Kind: the next Expect when it is of
    // Kind, else the standing answer, else the permissive one. False (and
    // the test fails) when there is none.
    bool Take(const QString &Kind, const QString &Text, TAction &Action)
    {
        if (!m_Script.empty() && m_Script.front().Kind == Kind) {
            Action = std::move(m_Script.front().Action);
            m_Script.pop_front();
            return true;
        }
        if (auto standing = m_Standing.find(Kind); standing != m_Standing.end()) {
            Action = standing->second;
            return true;
        }
        if (m_Permissive) {
            Action = m_AnyOther;
            return true;
        }
        ADD_FAILURE() << "unexpected dialog " << Kind.toStdString() << ": " << Text.toStdString()
                      << (m_Script.empty() ? std::string() : " (expected " + m_Script.front().Kind.toStdString() + ")");
        return false;
    }

    IMessagePresenter *m_Previous;
    std::deque<TStep> m_Script;
    std::map<QString, TAction> m_Standing;
    TAction m_AnyOther;
    bool m_Permissive = false;
};
