#pragma once
// The player ended from outside its window: SIGTERM, SIGHUP or SIGINT (a
// kill, a closed terminal, Ctrl+C), or the desktop session's end. Each ends
// the program as a close with nothing to ask ends it: from then on no
// dialog opens (each is answered as its Cancel would answer it, a running
// request's retry box included), a request that runs is let finish (the
// close's post among them), the application's loop ends, and the control
// goes with its window, posting the item shown once (one try, within the
// download time-out; the control does not ask to retry while the program
// ends) unless the close's post has just delivered it. A post whose retry
// dialog is open at the end has that one try instead, at once, for the item
// the dialog is about, and nothing else is posted. A second signal while a
// post waits ends the program at once, by the signal's default action.
//
// A signal is caught by a handler that only writes its number into a pipe
// (all a signal handler may safely do); the end itself runs in the event
// loop, which reads the pipe, so that it may run in any nested loop (a
// download, a dialog) as well as the program's own.

// Installs the handlers and the session's end; once, after the application
// object is made.
void CatchProgramEnd();

// QApplication::exec, except that an end already asked for (by a signal
// handled in a wait before the loop ran) ends it at once.
int RunUntilEnd();

// The exit status for a program whose own status was Status: 128 plus the
// signal's number when a signal ended it, as a shell reports a signal.
int EndStatus(int Status);
