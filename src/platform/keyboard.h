// The keyboard: standard input. A terminal is put in no-echo, non-canonical
// mode for the run and restored at every way out, every signal that ends
// the process included (it still ends at once), and while the process is
// stopped; raw mode comes back when it goes on. Otherwise every byte waiting on standard input is a
// key, and at its end no key is pending and readkey returns at once, so a
// pause can never hang.
#pragma once

/// Prepares standard input; called once at the start of the run.
void kbdinit();

/// Puts a terminal on standard input back as it was found.
void kbdrestore();

/// True when a key is waiting; never waits. A terminal is asked at most
/// every 10 ms, unless now is set: then it is asked at once.
bool keypending(bool now = false);

/// True once standard input is at its end, closed or failed, and no key is
/// held: no key can come any more. Inline, a flag's test: the break test
/// asks it after every warning.
inline bool keysover();

/// Throws away the keys typed so far: on a terminal everything typed ahead,
/// otherwise the bytes waiting at this moment, never more.
void flushkeys();

/// Waits for one key and returns it without echo; -1 at once when standard
/// input is at its end or closed.
int readkey();

/// True when a key is pending (asked as keypending asks); the keys typed so
/// far are then thrown away as flushkeys does. Never waits.
bool keybreak(bool now = false);

// The flag behind keysover: only keyboard.cc sets it, everyone else asks
// keysover.
namespace keyboardstate {
extern bool over;
}

inline bool keysover() { return keyboardstate::over; }
