// zonedit: the zone editor.
#include "main_loop.h"

int main(int argc, char** argv) {
    return run_editor(argc, argv);
}
