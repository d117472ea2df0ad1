// The editor's main loop: wait for a click or a key and hand it to the right operation.
#pragma once

void main_loop_pass();                 // one pass: wait, then dispatch one click or one key
void run_main_loop();                  // passes until QuitRequested
void dispatch_key(int key, int scan);  // one key of the key table (scan after a 0)
void dispatch_click();                 // one click at the current pointer state
int run_editor(int argc, char** argv); // the whole program; returns the exit code
