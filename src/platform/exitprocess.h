// The one way the process ends.
#pragma once

/// Flushes standard output, restores the keyboard and ends the process
/// with code as its exit status.
[[noreturn]] void exitprocess(int code);
