// Tokens, numbers and names of the zone source format.
#include "source_lexer.h"

#include <algorithm>

namespace {

void error(int column, const std::string& text) {
    source_error(column, text);
}

// Case-insensitive edit distance kept in a single row of the table. The caller accepts only
// distances below 3, so 3 also stands for "too far": lengths that differ by 3 or more need at
// least 3 edits. The limit of 64 on a, with the length test, bounds the work on long words.
int edit_distance(const std::string& a, const std::string& b) {
    if (a.size() > b.size() + 2 || b.size() > a.size() + 2 || a.size() > 64) return 3;
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++) row[j] = int(j);
    for (size_t i = 1; i <= a.size(); i++) {
        // diag keeps the value up and to the left, which row[j - 1] no longer holds once it is
        // overwritten. For "wal" against "wall" the last cell becomes 1, one insertion.
        int diag = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= b.size(); j++) {
            int up = row[j];
            int cost = lower_char(a[i - 1]) == lower_char(b[j - 1]) ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + cost});
            diag = up;
        }
    }
    return row[b.size()];
}

bool word_char(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '#' && c != '"' && c != '=' && c != ',' &&
           c != '|';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Changes ASCII letters alone and ignores the locale; other bytes pass through as they are.
char lower_char(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool same_word(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; i++)
        if (lower_char(a[i]) != lower_char(b[i])) return false;
    // Both must end together, so neither "wall" against "walls" nor the reverse matches.
    return i == a.size() && b[i] == 0;
}

// " (did you mean X?)" for the closest candidate within two edits, else "".
std::string suggestion(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    // Starting at 3 lets through distances 0 to 2, and the strict comparison below keeps the
    // earliest candidate on a tie.
    int best_distance = 3;
    for (const std::string& c : candidates) {
        int d = edit_distance(word, c);
        if (d < best_distance) best = c, best_distance = d;
    }
    return best.empty() ? "" : " (did you mean " + best + "?)";
}

// Appends to tokens without clearing it. After an error the tokens found before it remain in the
// list. Columns count bytes from 1.
bool tokenize(const std::string& line, std::vector<Token>* tokens) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        int column = int(i) + 1;
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            break;
        } else if (c == '=' || c == ',' || c == '|') {
            tokens->push_back({c == '='   ? TOK_EQUALS
                               : c == ',' ? TOK_COMMA
                                          : TOK_BAR,
                               std::string(1, c), column});
            i++;
        } else if (c == '"') {
            std::string bytes;
            // The string is consumed whole here, so a # or a mark inside quotes is plain text.
            i++;
            for (;;) {
                if (i >= line.size()) {
                    error(column, "the string has no closing \"");
                    return false;
                }
                char d = line[i];
                if (d == '"') {
                    i++;
                    break;
                }
                if (d != '\\') {
                    bytes += d;
                    i++;
                    continue;
                }
                // A backslash at the end of the line gives a NUL here, which matches no escape and
                // so ends in the error below.
                char e = i + 1 < line.size() ? line[i + 1] : '\0';
                if (e == '\\' || e == '"') {
                    bytes += e;
                    i += 2;
                } else if (e == '0') {
                    // Takes a single digit: \012 is a zero byte followed by the text 12.
                    bytes += '\0';
                    i += 2;
                } else if (e == 'x' && i + 3 < line.size() && hex_digit(line[i + 2]) >= 0 &&
                           hex_digit(line[i + 3]) >= 0) {
                    // \x4A gives 4 * 16 + 10 = 74. Both digits must be present, so \x4 before the
                    // closing quote is an error.
                    bytes += char(hex_digit(line[i + 2]) * 16 + hex_digit(line[i + 3]));
                    i += 4;
                } else {
                    error(int(i) + 1, "unknown escape in a string; use \\\\, \\\", \\0 or \\xHH");
                    return false;
                }
            }
            tokens->push_back({TOK_STRING, bytes, column});
        } else {
            // The branches above take exactly the characters that word_char refuses, so a word has
            // at least one character and i moves on. A character refused there without a branch
            // here would loop forever.
            size_t start = i;
            while (i < line.size() && word_char(line[i])) i++;
            tokens->push_back({TOK_WORD, line.substr(start, i - start), column});
        }
    }
    return true;
}

// Integer in decimal (optionally signed) or 0x hexadecimal, within [low, high].
bool parse_integer(const Token& tok, int64_t low, int64_t high, const char* range, int64_t* value) {
    const std::string& s = tok.Text;
    // A quoted string is not a number, even when it holds digits.
    bool ok = tok.Type == TOK_WORD && !s.empty();
    // v stops growing once it reaches 2^40, so a long row of digits cannot overflow it, yet it
    // stays far beyond any 32-bit range. Later digits are still checked for form.
    int64_t v = 0;
    size_t i = 0;
    bool negative = false;
    if (ok && (s[0] == '-' || s[0] == '+')) negative = s[0] == '-', i = 1;
    // At least one digit must follow the prefix; a bare 0x goes to the decimal branch and fails at
    // the x. A sign is allowed before it: -0x10 is -16.
    if (ok && s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        for (i += 2; i < s.size() && ok; i++) {
            int d = hex_digit(s[i]);
            if (d < 0)
                ok = false;
            else if (v < (int64_t(1) << 40))
                v = v * 16 + d;
        }
    } else {
        // Rejects a sign with nothing after it.
        ok = ok && i < s.size();
        for (; i < s.size() && ok; i++) {
            if (s[i] < '0' || s[i] > '9')
                ok = false;
            else if (v < (int64_t(1) << 40))
                v = v * 10 + (s[i] - '0');
        }
    }
    if (!ok) {
        error(tok.Column, "\"" + tok.Text + "\" is not a number");
        return false;
    }
    if (negative) v = -v;
    if (v < low || v > high) {
        error(tok.Column, "value " + tok.Text + " is out of the " + range);
        return false;
    }
    *value = v;
    return true;
}

bool parse_word16(const Token& tok, int16_t* out) {
    int64_t v;
    // The limits make the narrowing below exact. 0xFFFF is 65535 and therefore refused, not read
    // as -1.
    if (!parse_integer(tok, -32768, 32767, "16-bit range (-32768 to 32767)", &v)) return false;
    *out = int16_t(v);
    return true;
}

// Decimal number with an optional fraction, as a 16.16 value rounded to the nearest.
bool parse_fixed(const Token& tok, int32_t* out) {
    const std::string& s = tok.Text;
    size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) negative = s[0] == '-', i = 1;
    int64_t whole = 0;
    size_t digits = 0;
    // whole stops growing at 100000 or more, which the range test below still refuses.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++, digits++)
        if (whole < 100000) whole = whole * 10 + (s[i] - '0');
    uint64_t frac = 0, scale = 1;
    if (i < s.size() && s[i] == '.') {
        // Twelve fraction digits count; further ones must be digits but do not change the value.
        // digits covers both sides of the point, so ".5" and "5." pass and "." fails.
        for (i++; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++, digits++)
            if (scale < 1000000000000ULL) frac = frac * 10 + uint64_t(s[i] - '0'), scale *= 10;
    }
    if (tok.Type != TOK_WORD || digits == 0 || i != s.size()) {
        error(tok.Column, "\"" + tok.Text + "\" is not a number");
        return false;
    }
    // Adding half a unit before dividing rounds to the nearest: "0.5" has frac 5 and scale 10, so
    // (655360 + 10) / 20 = 32768. The fraction may round up to 65536 and carry into the whole
    // part. The sign comes afterwards, so halves round away from zero.
    int64_t raw = whole * 65536 + int64_t((frac * 131072 + scale) / (2 * scale));
    if (negative) raw = -raw;
    // Tested after rounding: 32767.999999 rounds up to 32768 and is refused, while -32768 just
    // fits.
    if (raw < INT32_MIN || raw > INT32_MAX) {
        error(tok.Column, "value " + tok.Text +
                              " is out of the range of a Length (-32768 to "
                              "32767.99998)");
        return false;
    }
    *out = int32_t(raw);
    return true;
}

bool valid_name(const std::string& s) {
    if (s.empty()) return false;
    char c = s[0];
    // No digit or sign may lead, so a valid name can never also parse as a number.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
    for (char d : s)
        if (!((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || (d >= '0' && d <= '9') ||
              d == '_' || d == '.' || d == '-'))
            return false;
    return true;
}
