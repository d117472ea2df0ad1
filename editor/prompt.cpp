// Messages and yes/no questions in the prompt box.
#include "prompt.h"

#include "gfx/gfx.h"
#include "input.h"
#include "layout.h"
#include "title_menu.h"
#include "widgets.h"

namespace {

// The last message in full, even where the box cuts it; clear_message leaves the box alone while
// this is empty.
std::string Shown;

// Characters that fit between the prompt text's start and the box's right edge.
constexpr int PROMPT_COLUMNS = (PROMPT_BOX.X2 - 2 - PROMPT_TEXT_X) / 8;

void put(const std::string& text) {
    clear_prompt();
    draw_text(PROMPT_TEXT_X, PROMPT_TEXT_Y, text.substr(0, PROMPT_COLUMNS).c_str());
}

} // namespace

void show_message(const std::string& text) {
    put(text);
    Shown = text;
}

void clear_message() {
    if (Shown.empty()) return;
    clear_prompt();
    Shown.clear();
}

const std::string& shown_message() {
    return Shown;
}

Answer ask_yes_no(const std::string& question) {
    put(question);
    // The question has overwritten any message, so nothing counts as showing from here on.
    Shown.clear();
    // A button still down or a key typed earlier would otherwise answer the question at once.
    wait_buttons_released();
    discard_keys();
    Answer answer = ANSWER_CANCEL;
    for (;;) {
        if (window_closed()) break;
        if (read_pointer() != 0) {
            wait_buttons_released();
            break;
        }
        if (!key_waiting()) {
            wait_for_input();
            continue;
        }
        const int key = read_key();
        // A zero is only the first half of a key; the second half is dropped so that it cannot
        // pass for a letter.
        if (key == 0) {
            read_key();
            continue;
        }
        if (key == 'y' || key == 'Y') {
            answer = ANSWER_YES;
            break;
        }
        if (key == 'n' || key == 'N') {
            answer = ANSWER_NO;
            break;
        }
        if (key == 27) break;
    }
    clear_prompt();
    return answer;
}
