// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

// If RunProgram returns, falling off main's end returns zero.
int main(int argc, char** argv) { RunProgram(argc, argv); }
