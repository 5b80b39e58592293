// What a program CERTMENU.COM starts finds, shared by the DOS runners: the
// recording program in place of RENAME (found in the current directory) or
// of the command interpreter (named by COMSPEC), started from the menu's
// entries. Each row gives the child's tail byte for byte, and every child
// must find
// - the cursor at row 23, column 1 (from 0: 22, 0), under the prompt line
//   that read_line ended with a line feed;
// - its parent's memory block, CERTMENU's, shrunk to (stack segment - PSP)
//   + 60h, the stack segment taken from the link map.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/dos_case.h"

struct ChildCase {
    std::string name;
    std::string keys;
    std::map<std::string, std::string> files;  // the case folder, the recorder aside
    std::string recorder;                      // its name in the case folder
    bool interpreter;                          // COMSPEC names the recorder
    // The tail as DOS copies it: the length byte, the bytes up to the first
    // CR and those after it up to the NUL (the tail's blanks turned CRs).
    int tail_length;
    std::string tail;
    std::string after_tail;
};

std::vector<ChildCase> child_cases();

// The paragraphs CERTMENU keeps while a child runs: (stack segment - PSP)
// + 60h (its 400h-byte stack and 20h paragraphs above it, written out here
// rather than taken from the program's own figures), the stack's offset
// (__stack_start) read from the link map of CERTMENU.COM (a .COM's stack
// segment is PSP + offset / 16); -1 when the map has no such line.
int kept_paragraphs_from_map();

// The row's case: its files and the recording program (`recorder`, its
// bytes) written to the host folder `folder`, its keys and environment.
DosCase child_dos_case(const ChildCase& row, const std::string& folder,
                       const std::string& recorder);

// Checks (with gtest expectations) what the recorder wrote in the row's
// case against the row, `kept` the paragraphs the parent must keep.
void expect_child_outcome(const ChildCase& row, const DosCaseResult& result, int kept);
