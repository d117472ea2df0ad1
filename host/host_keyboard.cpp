// The keyboard: scan code bytes go to the program's handler when one is installed,
// else to the host's BIOS keyboard handler, which keeps the shift states and turns
// make codes into entries of the BIOS key queue (scan code << 8 | character).
#include "host_internal.h"

// Turns scan code bytes into BIOS key entries or passes them on raw. keyboard_device_scan takes
// the user's bytes, remaps them when both a map and a sink are set, and hands them to
// host_feed_scan, which picks the sink or bios_handler. bios_handler tracks the modifiers and has
// bios_entry choose the entry, which host_feed_key puts in the ring that host_key_read empties.
// While a sink is installed, scan codes change neither the queue nor the shift states.
static void (*Sink)(uint8_t) = nullptr;

constexpr int QUEUE_SIZE = 256;
// A ring: QueueHead is the oldest entry and new ones go to (QueueHead + QueueCount) % QUEUE_SIZE,
// so head 250 with 10 entries writes slot 4.
static uint16_t Queue[QUEUE_SIZE];
static int QueueHead = 0, QueueCount = 0;

// BIOS handler state.
static bool Prefix = false;
static bool LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt;
static bool CapsLock, NumLock;

// US layout, scan codes 00h..39h: plain and shifted characters.
static const char Plain[0x3A + 1] = "\0\x1b"
                                    "1234567890-=\b\t"
                                    "qwertyuiop[]\r\0"
                                    "asdfghjkl;'`\0\\"
                                    "zxcvbnm,./\0*\0 ";
// Indexed by scan code like Plain, with 0 where a key gives no character. The literals are split
// after \x1b because in Plain the digits that follow would otherwise be read as part of the hex
// escape.
static const char Shifted[0x3A + 1] = "\0\x1b"
                                      "!@#$%^&*()_+\b\0"
                                      "QWERTYUIOP{}\r\0"
                                      "ASDFGHJKL:\"~\0|"
                                      "ZXCVBNM<>?\0*\0 ";

void keyboard_reset(bool num_lock) {
    QueueHead = QueueCount = 0;
    Prefix = false;
    LeftShift = RightShift = LeftCtrl = RightCtrl = LeftAlt = RightAlt = false;
    CapsLock = false;
    NumLock = num_lock;
}

void host_set_scancode_sink(void (*sink)(uint8_t scan)) {
    Sink = sink;
}

void host_feed_key(uint16_t bios_key) {
    if (QueueCount == QUEUE_SIZE) return; // full: the key is lost, as on the real machine
    Queue[(QueueHead + QueueCount) % QUEUE_SIZE] = bios_key;
    QueueCount++;
}

// The bits are those of the BIOS shift status: left Shift with Caps Lock gives 0x42. Scroll Lock's
// 0x10 is never set, since bios_handler keeps no state for that key.
int host_shift_flags() {
    int flags = 0;
    if (RightShift) flags |= 0x01;
    if (LeftShift) flags |= 0x02;
    if (LeftCtrl || RightCtrl) flags |= 0x04;
    if (LeftAlt || RightAlt) flags |= 0x08;
    if (NumLock) flags |= 0x20;
    if (CapsLock) flags |= 0x40;
    return flags;
}

bool host_key_available() {
    host_pump();
    return QueueCount > 0;
}

uint16_t host_key_read() {
    for (;;) {
        host_pump();
        if (QueueCount > 0) {
            uint16_t key = Queue[QueueHead];
            QueueHead = (QueueHead + 1) % QUEUE_SIZE;
            QueueCount--;
            return key;
        }
        // Checked after the queue, so waiting keys are still delivered once quitting is requested.
        if (Machine.Quit) return 0;
        // Without a window or an idle hook nothing in this loop could add a key, and the wait
        // would not end.
        if (Machine.Config.Backend == HOST_HEADLESS && !Machine.IdleHook) return 0;
        host_idle();
    }
}

uint16_t host_char_key(uint8_t ch) {
    // The tables hold 0 for modifier keys, so a search for 0 would match one of them.
    if (ch == 0) return 0;
    // Control characters map to their letter's key: 3 is 'c' at scan 0x2E, giving 0x2E03.
    // Backspace, Tab and Enter have keys of their own and use the search below, where the lowest
    // scan code wins: '*' gives 0x092A, not the keypad's 0x372A.
    if (ch >= 1 && ch <= 26 && ch != '\b' && ch != '\t' && ch != '\r') {
        static const char Letters[] = "abcdefghijklmnopqrstuvwxyz";
        for (uint8_t scan = 0; scan < sizeof Plain; scan++)
            if (Plain[scan] == Letters[ch - 1]) return uint16_t(scan << 8 | ch);
    }
    for (uint8_t scan = 1; scan < sizeof Plain; scan++)
        if (uint8_t(Plain[scan]) == ch || uint8_t(Shifted[scan]) == ch)
            return uint16_t(scan << 8 | ch);
    return 0;
}

static uint16_t key(uint8_t scan, uint8_t character) {
    return uint16_t(scan << 8 | character);
}

// The BIOS entry of a make code, or 0 when the key gives none (modifiers, locks).
static uint16_t bios_entry(uint8_t scan, bool extended) {
    bool shift = LeftShift || RightShift, ctrl = LeftCtrl || RightCtrl, alt = LeftAlt || RightAlt;
    if (extended) {
        switch (scan) {
        case 0x1C:
            return key(0x1C, alt ? 0 : ctrl ? 0x0A : 0x0D); // keypad Enter
        case 0x35:
            return key(0x35, alt || ctrl ? 0 : '/'); // keypad slash
        case 0x47:
            return key(ctrl ? 0x77 : 0x47, 0); // grey Home
        case 0x48:
            return key(ctrl ? 0x8D : 0x48, 0);
        case 0x49:
            return key(ctrl ? 0x84 : 0x49, 0);
        case 0x4B:
            return key(ctrl ? 0x73 : 0x4B, 0);
        case 0x4D:
            return key(ctrl ? 0x74 : 0x4D, 0);
        case 0x4F:
            return key(ctrl ? 0x75 : 0x4F, 0);
        case 0x50:
            return key(ctrl ? 0x91 : 0x50, 0);
        case 0x51:
            return key(ctrl ? 0x76 : 0x51, 0);
        case 0x52:
            return key(ctrl ? 0x92 : 0x52, 0);
        case 0x53:
            return key(ctrl ? 0x93 : 0x53, 0);
        default:
            return 0;
        }
    }
    if (scan >= 0x3B && scan <= 0x44) { // F1..F10
        int n = scan - 0x3B;
        // Alt beats Ctrl, which beats Shift: Shift+F3 has n = 2 and gives 0x5600.
        return key(uint8_t(alt ? 0x68 + n : ctrl ? 0x5E + n : shift ? 0x54 + n : scan), 0);
    }
    if (scan == 0x57 || scan == 0x58) { // F11, F12
        int n = scan - 0x57;
        return key(uint8_t(alt ? 0x8B + n : ctrl ? 0x89 + n : shift ? 0x87 + n : 0x85 + n), 0);
    }
    if (scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E) { // keypad
        static const char Digits[] = "789-456+1230.";
        // Shift reverses Num Lock, so either alone gives digits and both together give the cursor
        // keys. The '-' and '+' in Digits only keep the index aligned, as those two keys are
        // excluded above.
        if (NumLock != shift && !alt && !ctrl) return key(scan, uint8_t(Digits[scan - 0x47]));
        if (ctrl) {
            static const uint8_t CtrlCodes[13] = {0x77, 0x8D, 0x84, 0,    0x73, 0x8F, 0x74,
                                                  0,    0x75, 0x91, 0x76, 0x92, 0x93};
            return CtrlCodes[scan - 0x47] ? key(CtrlCodes[scan - 0x47], 0) : 0;
        }
        return scan == 0x4C ? 0 : key(scan, 0);
    }
    if (scan == 0x56) return key(0x56, alt || ctrl ? 0 : shift ? '|' : '\\'); // 102nd key
    if (scan == 0x4A) return key(0x4A, alt || ctrl ? 0 : '-');
    if (scan == 0x4E) return key(0x4E, alt || ctrl ? 0 : '+');
    // The tables end at 0x39, so this must precede the lookup, and the keys with higher codes must
    // be handled before it.
    if (scan > 0x39) return 0;
    char plain = Plain[scan];
    if (scan == 0x37) return key(0x37, alt || ctrl ? 0 : '*'); // keypad star
    if (plain == 0 && scan != 0x0F) return 0;                  // modifiers
    bool letter = plain >= 'a' && plain <= 'z';
    if (alt) {
        // The codes run on from Alt+1, 0x76 + 0x02 = 0x78, to Alt+=, 0x83.
        if (scan >= 0x02 && scan <= 0x0D) return key(uint8_t(0x76 + scan), 0); // Alt+1..=
        if (scan == 0x01) return key(0x01, 0);
        return key(scan, 0);
    }
    if (ctrl) {
        if (letter) return key(scan, uint8_t(plain - 'a' + 1));
        switch (scan) {
        case 0x01:
            return key(0x01, 0x1B);
        case 0x0E:
            return key(0x0E, 0x7F);
        case 0x0F:
            return key(0x94, 0);
        case 0x1C:
            return key(0x1C, 0x0A);
        case 0x1A:
            return key(0x1A, 0x1B);
        case 0x1B:
            return key(0x1B, 0x1D);
        case 0x2B:
            return key(0x2B, 0x1C);
        case 0x0C:
            return key(0x0C, 0x1F);
        case 0x03:
            return key(0x03, 0);
        case 0x07:
            return key(0x07, 0x1E);
        case 0x39:
            return key(0x39, ' ');
        default:
            return 0;
        }
    }
    if (scan == 0x0F) return key(0x0F, shift ? 0 : '\t');
    // Caps Lock affects letters only, and Shift cancels it: with both on, the A key gives 'a'
    // while the 1 key still gives '!'.
    bool upper = letter ? shift != CapsLock : shift;
    return key(scan, uint8_t(upper ? Shifted[scan] : plain));
}

static void bios_handler(uint8_t scan) {
    if (scan == 0xE0) {
        Prefix = true;
        return;
    }
    bool extended = Prefix;
    // The prefix covers one byte only, so it is cleared before any of the returns below.
    Prefix = false;
    bool down = !(scan & 0x80);
    uint8_t code = scan & 0x7F;
    switch (code) {
    case 0x2A:
        LeftShift = down;
        return;
    case 0x36:
        RightShift = down;
        return;
    case 0x1D:
        (extended ? RightCtrl : LeftCtrl) = down;
        return;
    case 0x38:
        (extended ? RightAlt : LeftAlt) = down;
        return;
    case 0x3A:
        CapsLock ^= down;
        return;
    case 0x45:
        NumLock ^= down;
        return;
    case 0x46:
        return; // Scroll Lock
    default:
        break;
    }
    if (!down) return;
    uint16_t entry = bios_entry(code, extended);
    if (entry) host_feed_key(entry);
}

void host_feed_scan(uint8_t scan) {
    if (Sink)
        Sink(scan);
    else
        bios_handler(scan);
}

static int (*KeyMap)(uint8_t code, bool down) = nullptr;
// Separate from Prefix because the bytes entering the map and those leaving it carry their own
// prefixes.
static bool DevicePrefix = false;

void host_set_key_map(int (*map)(uint8_t code, bool down)) {
    KeyMap = map;
    DevicePrefix = false;
}

void keyboard_device_scan(uint8_t scan) {
    if (!KeyMap || !Sink) {
        host_feed_scan(scan);
        return;
    }
    if (scan == 0xE0) {
        DevicePrefix = true;
        return;
    }
    // An extended key becomes one code with bit 7 set: E0 48 gives 0xC8. If the map answers 0x11,
    // the sink gets 0x11 with no prefix; a release E0 C8 mapped to 0xCB is sent as E0 CB.
    uint8_t code = uint8_t((scan & 0x7F) | (DevicePrefix ? 0x80 : 0));
    DevicePrefix = false;
    bool down = (scan & 0x80) == 0;
    int mapped = KeyMap(code, down);
    // A result outside 1 to 255 swallows the byte. Press and release are mapped by separate calls,
    // so the map decides on each.
    if (mapped <= 0 || mapped > 0xFF) return;
    if (mapped & 0x80) host_feed_scan(0xE0);
    host_feed_scan(uint8_t((mapped & 0x7F) | (down ? 0 : 0x80)));
}
