// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run's log: a few lines about the run's set-up, then everything the program writes to
// stderr, go to ${XDG_STATE_HOME:-~/.local/state}/Ostrel/ostrel.log as well as to the
// terminal. The logs of the two runs before are kept as ostrel.log.1 and ostrel.log.2.
#include <string>

struct CommandLine;
struct Settings;

// Whether this run writes the log: OSTREL_LOG=0 never, OSTREL_LOG=1 always, otherwise every
// run with a display (headless runs, and so the tests, write none unless asked).
bool RunLogWanted(bool headless);

// ${XDG_STATE_HOME:-$HOME/.local/state}/Ostrel; empty when neither variable is set.
std::string RunLogFolder();

struct RunLog {
    std::string folder;  // where the log and the crash reports are; empty: no log
    int fd = -1;         // the open log; it stays open until the process ends
};

// Moves the older logs down (.1 to .2, the last one to .1), starts a new log in `folder` (made
// when missing) and makes stderr write to it too. A log that cannot be opened is told on
// stderr and the run goes on without one (an empty RunLog).
RunLog StartRunLog(const std::string& folder);

// The set-up lines of the log's head: version, start time, command line, display mode,
// and the settings that differ from the defaults.
std::string RunSetUpText(int argc, char** argv, const CommandLine& commandLine, const Settings& values);

// Writes `text` to the log only (not to the terminal); nothing without a log.
void WriteToRunLog(const RunLog& log, const std::string& text);
