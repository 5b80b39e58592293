// One run at a time in a directory (directory_lock.cpp).
#pragma once

// One run at a time in the current directory: waits, saying so on standard
// error, while another process holds it, then holds it until this process
// ends, however it ends. Where the file system has no locks the run goes on
// unlocked.
void host_lock_current_directory();
