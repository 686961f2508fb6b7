#pragma once
// Whether a message window heads a wrong message with the verdict ("Sorry,
// that's not correct."). A message said of an answer that is kept ungraded
// (an answered essay's "saved for your instructor") is no verdict: the check
// shows it inside a TQVKNoVerdictScope, and the message window made meanwhile
// leaves its header out. Both sides run on the user-interface thread.

// False while a TQVKNoVerdictScope lives.
bool QVKVerdictHeaderShown();

class TQVKNoVerdictScope
{
public:
    TQVKNoVerdictScope();
    ~TQVKNoVerdictScope();
    TQVKNoVerdictScope(const TQVKNoVerdictScope &) = delete;
    TQVKNoVerdictScope &operator=(const TQVKNoVerdictScope &) = delete;

private:
    bool m_Previous;
};
