// Pieces of the zone source reader that know nothing of records: tokens of a line,
// numbers, names and spelling suggestions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum TokenType { TOK_WORD, TOK_STRING, TOK_EQUALS, TOK_COMMA, TOK_BAR };

struct Token {
    TokenType Type;
    std::string Text; // word text, or the bytes of a string
    int Column;
};

// Reports a mistake at a column of the line being read (defined by the reader).
void source_error(int column, const std::string& text);

char lower_char(char c);
bool same_word(const std::string& a, const char* b); // case-insensitive

// " (did you mean X?)" for the closest candidate within two edits, else "".
std::string suggestion(const std::string& word, const std::vector<std::string>& candidates);

// Splits a line into words, strings and the marks = , |, up to a # comment.
bool tokenize(const std::string& line, std::vector<Token>* tokens);

// Integer in decimal or 0x hexadecimal within [low, high]; range names the range in
// the message when it is not.
bool parse_integer(const Token& tok, int64_t low, int64_t high, const char* range, int64_t* value);
bool parse_word16(const Token& tok, int16_t* out);
// Decimal number with an optional fraction, as a 16.16 value rounded to the nearest.
bool parse_fixed(const Token& tok, int32_t* out);
// A record name: a letter or _, then letters, digits, _, . and -.
bool valid_name(const std::string& s);
