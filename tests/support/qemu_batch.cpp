// The batch of one qemu start, and HALT.COM and FLUSH.COM (see qemu_batch.h).
#include "support/qemu_batch.h"

#include "support/runner_tools.h"

namespace {

// HALT.COM: writes DOS's buffers to the disks, then ends qemu through its
// isa-debug-exit device; ends as a program would if the device is missing.
constexpr unsigned char halt_program[] = {
    0xB4, 0x0D,        // mov ah, 0Dh      ; disk reset: write every dirty buffer
    0xCD, 0x21,        // int 21h
    0xBA, 0xF4, 0x00,  // mov dx, 00F4h    ; isa-debug-exit,iobase=0xf4
    0xB0, 0x00,        // mov al, 0        ; qemu's exit status becomes 0 * 2 + 1
    0xEE,              // out dx, al
    0xB8, 0x00, 0x4C,  // mov ax, 4C00h    ; terminate with return code 0
    0xCD, 0x21,        // int 21h
};

// FLUSH.COM: writes DOS's buffers to the disks, so that a case's files are
// on the image even when a later case hangs and qemu is killed.
constexpr unsigned char flush_program[] = {
    0xB4, 0x0D,        // mov ah, 0Dh
    0xCD, 0x21,        // int 21h
    0xB8, 0x00, 0x4C,  // mov ax, 4C00h
    0xCD, 0x21,        // int 21h
};

// Batch lines that put the last return code into CMT (tens, 0 to 25) and
// CMU (units). FreeCOM takes IF ERRORLEVEL n modulo 256, so no tested level
// may pass 255: with tens 25 the units go to 5 only.
const char* const return_code_lines[] = {
    "SET CMT=0",
    "SET CMU=0",
    "SET CMUL=1 2 3 4 5 6 7 8 9",
    // One batch line, in two pieces.
    ("FOR %%N IN (1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25) DO IF "
     "ERRORLEVEL %%N0 SET CMT=%%N"),
    "IF ERRORLEVEL 250 SET CMUL=1 2 3 4 5",
    "FOR %%N IN (%CMUL%) DO IF ERRORLEVEL %CMT%%%N SET CMU=%%N",
};

void append(std::vector<std::string>* lines, const std::vector<std::string>& more) {
    lines->insert(lines->end(), more.begin(), more.end());
}

// The lines of case `number`: its start on the serial line (for its time
// limit), its folder and environment, its commands, then its results into
// C:\OUT\nn and the environment put back.
std::vector<std::string> case_lines(const QemuDos& dos, const DosCase& test_case, size_t number) {
    const std::string case_folder = dos_case_folder(number - 1);
    const std::string out = "C:\\OUT\\" + two_digits(number);
    std::vector<std::string> lines = {"ECHO CASE" + two_digits(number) + ">COM1", "CLS",
                                      "C:", "CD " + case_folder.substr(2)};
    std::vector<std::string> restore;
    append(&lines, environment_lines(test_case, number, dos.path, dos.comspec, &restore));
    append(&lines, command_lines(test_case, number));
    lines.insert(lines.end(), std::begin(return_code_lines), std::end(return_code_lines));
    lines.push_back("C:\\BIN\\SCRDUMP " + out + "\\SCREEN.DMP");
    lines.push_back("ECHO %CMT%%CMU%>" + out + "\\RC.TXT");
    append(&lines, {"SET CMT=", "SET CMU=", "SET CMUL="});
    lines.push_back("IF EXIST C:\\OUT\\RECORD.LOG COPY C:\\OUT\\RECORD.LOG " + out + " >NUL");
    lines.push_back("IF EXIST C:\\OUT\\RECORD.LOG DEL C:\\OUT\\RECORD.LOG");
    append(&lines, restore);
    lines.push_back("A:\\FLUSH");
    return lines;
}

}  // namespace

std::map<std::string, std::string> boot_floppy_files(const QemuDos& dos,
                                                     const std::vector<DosCase>& cases,
                                                     const std::vector<size_t>& numbers) {
    std::vector<std::string> lines = {"@ECHO OFF"};
    for (size_t i = 0; i < cases.size(); ++i) {
        append(&lines, case_lines(dos, cases[i], numbers[i]));
    }
    append(&lines, {"ECHO DONE>COM1", "A:\\HALT"});
    std::string batch;
    for (const std::string& line : lines) {
        batch += line + "\r\n";
    }
    return {{"AUTOEXEC.BAT", batch},
            {"HALT.COM", std::string(std::begin(halt_program), std::end(halt_program))},
            {"FLUSH.COM", std::string(std::begin(flush_program), std::end(flush_program))}};
}
