// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in a terminal, a closed terminal) end a run as
// closing the window does. The handler only notes the signal; the main loop and any wait for
// messages look at the note.
void InstallStopSignalHandlers();
// The signal received, or 0.
int StopSignalReceived();
