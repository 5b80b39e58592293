// The setup flows behind the menu entries; each ends the run.
#pragma once

// Entry 1: the expanded certification form.
[[noreturn]] void setup_expanded_form();

// Entries 2 and 3: an alternate certification from `template_name`, with
// the two lines that say it is ready.
[[noreturn]] void setup_alternate_form(const char* template_name, const char* line1,
                                       const char* line2);
