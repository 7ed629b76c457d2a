#pragma once

class TFormMain;

// For whole runs that check the program: when the environment variable
// KVR_WALK_ACTIONS is "1" and the start-up trace is on, the started main
// window triggers every enabled item of its menus and every enabled tool
// button in turn, first without a configuration, then with a new blank one,
// and ends with File > Exit. Each step and each modal window it brings up is
// written to the trace; the windows are closed with Cancel once they are up,
// and the prompts are answered by the trace's prompt seam. When it names
// items instead (comma-separated object names), only those are triggered,
// in that order, before File > Exit: one command run unattended. With
// KVR_WALK_STAY "1" as well, the named items are not followed by File > Exit:
// the program stays as they left it (a modeless window open), for
// measurements of the program at work.

bool ActionWalkEnabled();
// Starts the walk from the event loop; the walk belongs to the window.
void StartActionWalk(TFormMain& form);
