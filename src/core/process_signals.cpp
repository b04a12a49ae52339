// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/process_signals.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t receivedSignal = 0;

// The handler only stores the number in a sig_atomic_t, and a later signal overwrites an earlier
// one.
void NoteSignal(int signalNumber) { receivedSignal = signalNumber; }
}  // namespace

void InstallStopSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

// This is zero until one of the three signals arrives.
int StopSignalReceived() { return receivedSignal; }
