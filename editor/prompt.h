// The prompt box as the editor's voice: messages that say why something did not happen,
// and questions answered with Y or N.
#pragma once

#include <string>

// Shows text in the prompt box (cut to what fits); it stays until the next input.
void show_message(const std::string& text);
// Clears a message that is showing; nothing else.
void clear_message();
// The text of the message showing, empty when none (for tests).
const std::string& shown_message();

enum Answer : int { ANSWER_CANCEL = -1, ANSWER_NO = 0, ANSWER_YES = 1 };
// Asks in the prompt box and waits: y or Y answers yes, n or N no; Escape, a mouse click
// or closing the window cancel. Other keys are ignored. The box is cleared afterwards.
Answer ask_yes_no(const std::string& question);
