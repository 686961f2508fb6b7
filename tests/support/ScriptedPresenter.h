#pragma once
// A message presenter that answers every message box and modal dialog from
// a script instead of a person, records what was shown, and fails the test
// at once on a modal dialog or message box the script did not expect (it
// then closes the dialog with 2, so nothing waits). Modeless windows do not
// wait for anyone: they are recorded and left open.
//
// Installed for the life of the object; the previous presenter comes back
// afterwards, and expectations left unused fail the test.

#include "utils/HostHooks.h"

#include <QMetaObject>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

class TScriptedPresenter : public IMessagePresenter
{
public:
    // What was shown: Kind "Message" for a message box, else the dialog's
    // kind; Size is the dialog's size when it ran.
    struct TShown
    {
        QString Kind;
        QString Text;
        bool Modal = true;
        QSize Size;
    };
    // Acts on the dialog as a person would and answers its result.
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
    void Expect(const QString &Kind, int Result)
    {
        m_Script.push_back({Kind, [Result](QObject *Dialog) {
                                Close(Dialog, Result);
                                return Result;
                            }});
    }
    void Expect(const QString &Kind, TAction Action) { m_Script.push_back({Kind, std::move(Action)}); }
    void ExpectMessage() { m_Script.push_back({QStringLiteral("Message"), {}}); }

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
    bool Pending() const { return !m_Script.empty(); }

    void ShowMessage(const QString &Text) override
    {
        Shown.push_back({QStringLiteral("Message"), Text, true, {}});
        if (!Take(QStringLiteral("Message"), Text))
            return;
    }
    int RunModal(QObject *Dialog, const QString &Kind, const QString &Text) override
    {
        Shown.push_back({Kind, Text, true, Dialog ? Dialog->property("size").toSize() : QSize()});
        TAction action;
        if (!Take(Kind, Text, &action)) {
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

private:
    struct TStep
    {
        QString Kind;
        TAction Action;
    };
    bool Take(const QString &Kind, const QString &Text, TAction *Action = nullptr)
    {
        if (m_Script.empty() || m_Script.front().Kind != Kind) {
            ADD_FAILURE() << "unexpected dialog " << Kind.toStdString() << ": " << Text.toStdString()
                          << (m_Script.empty() ? std::string() : " (expected " + m_Script.front().Kind.toStdString() + ")");
            return false;
        }
        if (Action)
            *Action = std::move(m_Script.front().Action);
        m_Script.pop_front();
        return true;
    }

    IMessagePresenter *m_Previous;
    std::deque<TStep> m_Script;
};
