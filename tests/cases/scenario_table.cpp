#include "cases/scenario_table.h"

#include <stdexcept>
#include <string>

#include "dos/dos.h"
#include "support/screen_texts.h"

namespace {

// File contents: every byte value appears in the templates, so a copy that
// stops at a NUL, a Ctrl-Z or a CR shows.
std::string all_bytes(bool descending) {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes += static_cast<char>(descending ? 255 - value : value);
    }
    return bytes;
}

const std::string condition =
    "ADDITIONAL LIMITING CONDITIONS\r\nThe appraiser's own lines, as typed.\r\n\x1A";
const std::string older_condition = std::string("OLDER CONDITIONS\r\n\0\xFF\r\n", 22);
const std::string template_1 =
    "EXHIBIT 1: FIRREA statements and the environmental disclaimer\r\n" + all_bytes(false);
const std::string template_2 = "EXHIBIT 2: the environmental disclaimer only\r\n" + all_bytes(true);
const std::string older_template = "AN ACTIVE TEMPLATE FROM AN EARLIER RUN\r\n";
const std::string note = "A note the user keeps in a folder.\r\n";

ScenarioFile active(const std::string& bytes = condition) {
    return {"kepCERT.DAT", bytes};
}
ScenarioFile parked(const std::string& bytes = condition) {
    return {"kepCERT.BAK", bytes};
}
const ScenarioFile exhibit_1{"exhibit.1", template_1};
const ScenarioFile exhibit_2{"exhibit.2", template_2};
ScenarioFile active_template(const std::string& bytes = older_template, uint8_t attributes = 0) {
    return {"exhibit.tpl", bytes, attributes};
}

const std::string closing = expected_closing_line;

// The ready lines of `entry` at rows 10 on, then the closing line.
std::vector<ScreenText> ready(int entry) {
    std::vector<ScreenText> lines;
    for (int row = 0; row < 3 && expected_ready_lines[entry - 1][row] != nullptr; ++row) {
        lines.push_back({10 + row, 5, expected_ready_lines[entry - 1][row]});
    }
    lines.push_back({20, 5, closing});
    return lines;
}
std::vector<ScreenText> expanded_ready() {
    return ready(1);
}
std::vector<ScreenText> firrea_ready() {
    return ready(2);
}
std::vector<ScreenText> disclaimer_ready() {
    return ready(3);
}
std::vector<ScreenText> message(const char* text) {
    return {{10, 10, text}};
}

const char* const reload_condition = expected_reload_condition;
const char* const reload_exhibits = expected_reload_exhibits;
const char* const not_removed = expected_not_removed;
const char* const not_activated = expected_not_activated;
const char* const not_copied = expected_not_copied;

// run_command turns the trailing blank into a second CR.
const std::string parking_tail = " kepcert.dat kepcert.bak\r";
const std::string activation_tail = " kepCERT.BAK kepCERT.DAT\r";

// The menu, the prompt with what was typed last, and the row-24 message
// when an entry was refused.
std::vector<ScreenText> menu_prompting(const std::string& typed, bool refused) {
    std::vector<ScreenText> screen;
    for (const ExpectedLine& line : expected_menu_lines) {
        screen.push_back({line.row + 1, 5, line.text});
    }
    if (refused) {
        screen.push_back({24, 10, expected_invalid_entry});
    }
    screen.push_back({22, 5, "Please enter your selection:" + typed});
    return screen;
}

ScenarioRun entry(const char* digit, bool recorder = false) {
    return {std::string(digit) + "\r", recorder};
}

// The files of a master directory that the edge cases must leave alone.
const std::vector<ScenarioFile> master = {parked(), exhibit_1, active_template()};

// A memory block that holds the image but not its data and stack: the
// program says so before it writes past the image, touches no file, and
// leaves DOS's memory as it found it.
std::vector<Scenario> make_memory_table() {
    const std::vector<ScreenText> short_of_memory = {{1, 1, "*** ERROR ***  Insufficient memory"}};
    return {{.name = "block_one_paragraph_short",
             .start = master,
             .runs = {entry("1")},
             .block_spare = -1,
             .after = master,
             .screen = short_of_memory},
            {.name = "block_without_room_for_the_stack",
             .start = master,
             .runs = {entry("1")},
             .block_spare = -0x40,
             .after = master,
             .screen = short_of_memory},
            {.name = "block_just_large_enough",
             .start = master,
             .runs = {entry("0")},
             .block_spare = 0,
             .after = master,
             .screen = {{1, 1, closing}}}};
}

std::vector<Scenario> make_table() {
    std::vector<Scenario> table;
    auto add = [&table](Scenario scenario) { table.push_back(std::move(scenario)); };

    // --- Entry 1: the expanded form ---
    add({.name = "entry_1_only_parked",
         .start = {parked(), exhibit_1, exhibit_2},
         .runs = {entry("1")},
         .after = {active(), exhibit_1, exhibit_2},
         .screen = expanded_ready()});
    add({.name = "entry_1_only_parked_with_template",
         .start = {parked(), exhibit_1, exhibit_2, active_template()},
         .runs = {entry("1")},
         .after = {active(), exhibit_1, exhibit_2},
         .screen = expanded_ready()});
    add({.name = "entry_1_only_active_runs_no_rename",
         .start = {active(), exhibit_1, active_template()},
         .runs = {entry("1", true)},
         .after = {active(), exhibit_1},
         .screen = expanded_ready()});
    add({.name = "entry_1_both_names_stay",
         .start = {active(), parked(older_condition), active_template()},
         .runs = {entry("1", true)},
         .after = {active(), parked(older_condition)},
         .screen = expanded_ready()});
    add({.name = "entry_1_neither_name_keeps_template",
         .start = {exhibit_1, active_template()},
         .runs = {entry("1")},
         .after = {exhibit_1, active_template()},
         .screen = message(reload_condition)});
    add({.name = "entry_1_template_folder_survives",
         .start = {parked(), {"EXHIBIT.TPL/NOTE.TXT", note}},
         .runs = {entry("1")},
         .after = {active(), {"EXHIBIT.TPL/NOTE.TXT", note}},
         .screen = expanded_ready()});
    add({.name = "entry_1_condition_folder_is_no_condition",
         .start = {{"kepCERT.DAT/NOTE.TXT", note}, active_template()},
         .runs = {entry("1")},
         .after = {{"kepCERT.DAT/NOTE.TXT", note}, active_template()},
         .screen = message(reload_condition)});
    // A template that stays ends the run before the rename: the directory
    // is left as it was. Hidden and system ones are not removed, but seen.
    add({.name = "entry_1_read_only_template",
         .start = {parked(), active_template(older_template, attribute_read_only)},
         .runs = {entry("1")},
         .after = {parked(), active_template()},
         .screen = message(not_removed),
         .read_only_ignored = {{.after = {active()}, .screen = expanded_ready()}}});
    add({.name = "entry_1_hidden_template",
         .start = {parked(), active_template(older_template, attribute_hidden)},
         .runs = {entry("1")},
         .after = {parked(), active_template()},
         .screen = message(not_removed)});
    add({.name = "entry_1_system_template_active_condition",
         .start = {active(), exhibit_1, active_template(older_template, attribute_system)},
         .runs = {entry("1")},
         .after = {active(), exhibit_1, active_template()},
         .screen = message(not_removed)});
    add({.name = "entry_1_no_interpreter",
         .start = {parked(), active_template()},
         .runs = {entry("1")},
         .no_comspec = true,
         .after = {parked()},
         .screen = message(not_activated)});
    // A RENAME that reports nothing and renames nothing: the request it got,
    // the template removed all the same, and no ready message.
    add({.name = "entry_1_rename_without_effect",
         .start = {parked(), active_template()},
         .runs = {entry("1", true)},
         .after = {parked()},
         .screen = message(not_activated),
         .renames = {activation_tail}});
    add({.name = "entry_1_after_invalid_entries",
         .start = {parked(), active_template()},
         .runs = {{"00\r 1\r1 \rx\r\r1\r"}},
         .after = {active()},
         .screen = expanded_ready()});

    // --- Entries 2 and 3: the alternate forms ---
    add({.name = "entry_2_condition_active",
         .start = {active(), exhibit_1, exhibit_2},
         .runs = {entry("2")},
         .after = {parked(), exhibit_1, exhibit_2, active_template(template_1)},
         .screen = firrea_ready(),
         .stamp_source = "exhibit.1"});
    add({.name = "entry_2_both_names_survive",
         .start = {active(), parked(older_condition), exhibit_1, exhibit_2, active_template()},
         .runs = {entry("2")},
         .after = {active(), parked(older_condition), exhibit_1, exhibit_2,
                   active_template(template_1)},
         .screen = firrea_ready()});
    add({.name = "entry_3_both_names_sends_rename",
         .start = {active(), parked(older_condition), exhibit_1, exhibit_2},
         .runs = {entry("3", true)},
         .after = {active(), parked(older_condition), exhibit_1, exhibit_2,
                   active_template(template_2)},
         .screen = disclaimer_ready(),
         .renames = {parking_tail}});
    add({.name = "entry_3_after_entry_2",
         .start = {active(), exhibit_1, exhibit_2},
         .runs = {entry("2"), entry("3", true)},
         .after = {parked(), exhibit_1, exhibit_2, active_template(template_2)},
         .screen = disclaimer_ready()});
    add({.name = "entry_2_template_missing",
         .start = {active(), exhibit_2, active_template()},
         .runs = {entry("2")},
         .after = {parked(), exhibit_2, active_template()},
         .screen = message(reload_exhibits)});
    add({.name = "entry_1_undoes_entry_2",
         .start = {active(), exhibit_1, exhibit_2},
         .runs = {entry("2"), entry("1")},
         .after = {active(), exhibit_1, exhibit_2},
         .screen = expanded_ready()});
    add({.name = "entry_2_undoes_entry_1",
         .start = {parked(), exhibit_1, exhibit_2, active_template(template_1)},
         .runs = {entry("1"), entry("2")},
         .after = {parked(), exhibit_1, exhibit_2, active_template(template_1)},
         .screen = firrea_ready()});
    add({.name = "entry_2_template_folder_is_missing_template",
         .start = {active(), {"exhibit.1/NOTE.TXT", note}, exhibit_2, active_template()},
         .runs = {entry("2")},
         .after = {parked(), {"exhibit.1/NOTE.TXT", note}, exhibit_2, active_template()},
         .screen = message(reload_exhibits)});
    add({.name = "entry_2_folder_in_place_of_active_template",
         .start = {active(), exhibit_1, {"exhibit.tpl/NOTE.TXT", note}},
         .runs = {entry("2")},
         .after = {parked(), exhibit_1, {"exhibit.tpl/NOTE.TXT", note}},
         .screen = message(not_copied)});
    add({.name = "entry_2_read_only_template",
         .start = {active(), exhibit_1, active_template(older_template, attribute_read_only)},
         .runs = {entry("2")},
         .after = {parked(), exhibit_1, active_template()},
         .screen = message(not_copied),
         .read_only_ignored = {{.after = {parked(), exhibit_1, active_template(template_1)},
                                .screen = firrea_ready()}}});
    // A parking that fails is passed over: the template is copied and the
    // form reported ready beside the still active condition file.
    add({.name = "entry_2_no_interpreter_still_copies",
         .start = {active(), exhibit_1},
         .runs = {entry("2")},
         .no_comspec = true,
         .after = {active(), exhibit_1, active_template(template_1)},
         .screen = firrea_ready()});
    // A disk that fills up: the first write stores half of its bytes.
    add({.name = "entry_2_short_write",
         .start = {active(), exhibit_1, active_template()},
         .runs = {entry("2")},
         .host_fault = PlannedFault{HostCall::Write, 1, 0},
         .after = {parked(), exhibit_1},
         .screen = message(not_copied)});

    // --- At the end of the input ---
    // Redirected input that ends before a prompt is answered: the run ends
    // as Ctrl-C ends it, DOS's ^C after the prompt, and no file is touched.
    add({.name = "input_ends_after_a_refused_entry",
         .start = master,
         .runs = {{"5\r"}},
         .input_runs_out = true,
         .after = master,
         .screen = menu_prompting("^C", true)});
    // Lines of a DOS text file end in CR LF: DOS's line input ends a line at
    // its CR and leaves the LF, which holds no line (MS-DOS's line input
    // waited for ever after it). A line without its LF comes through too.
    add({.name = "input_with_line_feeds_ends_after_a_refused_entry",
         .start = master,
         .runs = {{"5\r\n"}},
         .input_runs_out = true,
         .after = master,
         .screen = menu_prompting("^C", true)});
    add({.name = "input_with_and_without_line_feeds_reaches_entry_0",
         .start = master,
         .runs = {{"5\r\n6\r0\r\n"}},
         .after = master,
         .screen = {{1, 1, closing}}});
    add({.name = "input_empty",
         .start = master,
         .runs = {{""}},
         .input_runs_out = true,
         .after = master,
         .screen = menu_prompting("^C", false)});
    // NUL never holds a line: FreeDOS and DOSBox read NULs from it for ever,
    // MS-DOS nothing.
    add({.name = "input_from_nul",
         .start = master,
         .runs = {{""}},
         .input_runs_out = true,
         .keys_from_null = true,
         .after = master,
         .screen = menu_prompting("^C", false)});
    return table;
}

bool same_start(const Scenario& a, const Scenario& b) {
    if (a.no_comspec != b.no_comspec || a.start.size() != b.start.size()) {
        return false;
    }
    for (size_t i = 0; i < a.start.size(); ++i) {
        if (a.start[i].path != b.start[i].path || a.start[i].bytes != b.start[i].bytes ||
            a.start[i].attributes != b.start[i].attributes) {
            return false;
        }
    }
    return true;
}

}  // namespace

Scenario with_read_only_ignored(const Scenario& scenario) {
    Scenario writable = scenario;
    bool read_only = false;
    for (ScenarioFile& file : writable.start) {
        read_only = read_only || (file.attributes & attribute_read_only) != 0;
        file.attributes &= static_cast<uint8_t>(~attribute_read_only);
    }
    if (!read_only) {
        return writable;
    }
    if (!scenario.read_only_ignored.has_value()) {
        throw std::logic_error(scenario.name + " has a read-only file but no read_only_ignored");
    }
    writable.after = scenario.read_only_ignored->after;
    writable.screen = scenario.read_only_ignored->screen;
    return writable;
}

const std::vector<Scenario>& memory_scenarios() {
    static const std::vector<Scenario> table = make_memory_table();
    return table;
}

const std::vector<Scenario>& scenario_table() {
    static const std::vector<Scenario> table = make_table();
    return table;
}

std::vector<Scenario> all_scenarios() {
    std::vector<Scenario> all = scenario_table();
    const size_t flows = all.size();
    for (size_t i = 0; i < flows; ++i) {
        bool seen = false;
        for (size_t j = 0; j < i; ++j) {
            seen = seen || same_start(all[i], all[j]);
        }
        if (!seen) {
            all.push_back(entry_zero_variant(all[i]));
        }
    }
    return all;
}

const Scenario& scenario_named(const char* name) {
    for (const Scenario& scenario : scenario_table()) {
        if (scenario.name == name) {
            return scenario;
        }
    }
    throw std::invalid_argument(std::string("no scenario ") + name);
}
