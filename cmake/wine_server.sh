#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Starts the wineserver that a whole test run shares, with Wine's helper processes running,
# and creates the Wine prefix on first use. Every stream is detached, so no helper holds a
# test's output pipe open until the server ends; the server ends by itself a few seconds
# after the last Windows program exits. WINEPREFIX and WINEDEBUG come from the caller.

# Fails harmlessly when a server is already running: the tests then share that one.
wineserver -p5 </dev/null >/dev/null 2>&1
exec wine cmd.exe /c exit </dev/null >/dev/null 2>&1
