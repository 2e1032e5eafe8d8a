// A scanner over a whole text file held in memory: whitespace-separated words, numbers in
// the forms the C library reads, and the rest of a line. Reading never overruns anything:
// words and line texts come back as std::string whatever their length.
#pragma once

#include <string>

class TextScanner {
public:
    // Reads the whole file; false when it cannot be opened or read.
    bool load_file(const std::string& path);
    void load_text(std::string text);

    // Skips whitespace (line ends included) and reads the next run of non-blank characters.
    // False at the end of the text.
    bool read_word(std::string& word);

    // Skip whitespace, then read a number at the current place. On failure nothing but the
    // whitespace is consumed, so the text can be read again as a word.
    bool read_int(int& value);        // decimal, 0x hexadecimal or 0 octal, optional sign
    bool read_float(float& value);    // strtof forms
    bool read_double(double& value);  // strtod forms

    // The rest of the current line after leading blanks (may be empty); consumes its line end.
    std::string rest_of_line();

    bool at_end() const { return pos_ >= text_.size(); }

private:
    void skip_whitespace();
    std::string text_;
    std::size_t pos_ = 0;
};
