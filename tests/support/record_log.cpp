/*
 * Turns the text log of launch records into LaunchRecord values, and rejects the log at the first
 * line that breaks the format. parse_record_log walks the lines with one flag that says whether a
 * record is open: RECORD appends an empty entry to the caller's vector, the lines after it fill
 * that entry, and END checks and closes it. Values go through unescape or parse_hex, which report
 * bad input by returning false. After a failure the vector still holds what was read up to then.
 */
#include "support/record_log.h"

#include <sstream>

namespace {

// Lower-case digits give -1, so "%0d" is refused where "%0D" reads as CR.
int hex_value(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// Wants exactly `digits` digits: "5" fails where two are asked for. A bad digit can leave a
// partial number in *value.
bool parse_hex(const std::string& text, size_t digits, int* value) {
    if (text.size() != digits) {
        return false;
    }
    *value = 0;
    for (char digit : text) {
        const int nibble = hex_value(digit);
        if (nibble < 0) {
            return false;
        }
        *value = *value * 16 + nibble;
    }
    return true;
}

bool unescape(const std::string& text, std::string* bytes) {
    bytes->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            int value = 0;
            // Both digits must lie within the text: in "%4" i + 2 reaches the size 2 and fails,
            // while "%41" gives "A".
            if (i + 2 >= text.size() || !parse_hex(text.substr(i + 1, 2), 2, &value)) {
                return false;
            }
            bytes->push_back(static_cast<char>(value));
            i += 2;
        } else if (c > ' ' && c <= '~') {
            bytes->push_back(static_cast<char>(c));
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

bool parse_record_log(const std::string& text, std::vector<LaunchRecord>* records,
                      std::string* error) {
    records->clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool open = false;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(number) + " (" + line + "): " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        // Only the first blank splits the line, so the blanks between the fields of TAIL, PARENT
        // and CURSOR stay in the value.
        const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "RECORD" && blank == std::string::npos) {
            if (open) {
                return fail("RECORD before END");
            }
            records->emplace_back();
            open = true;
            continue;
        }
        if (!open) {
            return fail("outside a record");
        }
        LaunchRecord& record = records->back();
        std::string bytes;
        // Each condition below also does the parsing, so a malformed value falls through to the
        // last else. MEMORY, PARENT and CURSOR have empty bodies because parse_hex has already
        // stored their numbers.
        if (key == "END" && blank == std::string::npos) {
            // The defaults, -1 and empty strings, show here that a required line never came.
            if (record.tail_length < 0 || record.first_fcb.size() != 12 ||
                record.second_fcb.size() != 12) {
                return fail("record without TAIL, FCB1 or FCB2");
            }
            open = false;
        } else if (key == "PROGRAM" && unescape(value, &bytes)) {
            record.program = bytes;
        } else if (key == "TAIL" && value.size() >= 3 && value[2] == ' ' &&
                   parse_hex(value.substr(0, 2), 2, &record.tail_length) &&
                   unescape(value.substr(3), &bytes)) {
            record.tail = bytes;
        } else if ((key == "FCB1" || key == "FCB2") && unescape(value, &bytes) &&
                   bytes.size() == 12) {
            (key == "FCB1" ? record.first_fcb : record.second_fcb) = bytes;
        } else if (key == "ENV" && unescape(value, &bytes)) {
            record.environment.push_back(bytes);
        } else if (key == "AFTER" && !record.after_tail.has_value() && record.tail_length >= 0 &&
                   !record.tail.empty() && record.tail.back() == '\r' && unescape(value, &bytes)) {
            // Taken once per record, and only after a TAIL that ends in CR. An empty value still
            // sets the optional, which keeps "no bytes" apart from "not recorded".
            record.after_tail = bytes;
        } else if (key == "MEMORY" && parse_hex(value, 4, &record.largest_free_block)) {
        } else if (key == "PARENT" && value.size() == 14 && value[4] == ' ' && value[9] == ' ' &&
                   parse_hex(value.substr(0, 4), 4, &record.parent_segment) &&
                   parse_hex(value.substr(5, 4), 4, &record.parent_block_owner) &&
                   parse_hex(value.substr(10), 4, &record.parent_block_paragraphs)) {
        } else if (key == "CURSOR" && value.size() == 5 && value[2] == ' ' &&
                   parse_hex(value.substr(0, 2), 2, &record.cursor_row) &&
                   parse_hex(value.substr(3), 2, &record.cursor_column)) {
        } else {
            return fail("not a valid line");
        }
    }
    if (open) {
        return fail("record without END");
    }
    return true;
}
