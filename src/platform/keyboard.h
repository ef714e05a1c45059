// The keyboard: standard input. A terminal is put in no-echo, non-canonical
// mode for the run and restored at every exit, Ctrl-C included (the process
// still ends at once). Otherwise every byte waiting on standard input is a
// key, and at its end no key is pending and readkey returns at once, so a
// pause can never hang.
#pragma once

/// Prepares standard input; called once at the start of the run.
void kbdinit();

/// Puts a terminal on standard input back as it was found.
void kbdrestore();

/// True when a key is waiting; never waits.
bool keypending();

/// Waits for one key and returns it without echo; -1 at once when standard
/// input is at its end or closed.
int readkey();

/// True when a key is pending; the keys then waiting are read and thrown
/// away. Never waits.
bool keybreak();
