// Tests of what permissions allow, run as an ordinary user even when the
// suite runs as root (as CI does), for whom every permission check passes.
// A child drops to the user nobody (65534) with setresgid and setresuid;
// the folders it works in are made its own or open to it.
#pragma once

#include <string>

// The ordinary user (and group) the tests run such children as.
constexpr int ordinary_user = 65534;
// A second user, for files of somebody else; no process runs as it.
constexpr int other_user = 65533;

// Whether the tests can run a child as another user (they run as root).
bool can_switch_users();

// In a child: gives up root for `user` (its group too, no other groups).
// False when it could not: the child then must not go on.
bool become_user(int user);

// `path` belongs to `user` (and its group of the same number); false when
// it could not be given.
bool give_to(const std::string& path, int user);
