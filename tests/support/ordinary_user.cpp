// Children run as an ordinary user (ordinary_user.h).
#include "support/ordinary_user.h"

#include <grp.h>
#include <unistd.h>

bool can_switch_users() {
    return geteuid() == 0;
}

bool become_user(int user) {
    const gid_t group = static_cast<gid_t>(user);
    const uid_t id = static_cast<uid_t>(user);
    // Groups change before the user id, because afterwards the process lacks the right to; setting
    // the saved ids too leaves no way back.
    return setgroups(0, nullptr) == 0 && setresgid(group, group, group) == 0 &&
           setresuid(id, id, id) == 0 && geteuid() == id;
}

// lchown changes a symbolic link itself, not its target.
bool give_to(const std::string& path, int user) {
    return lchown(path.c_str(), static_cast<uid_t>(user), static_cast<gid_t>(user)) == 0;
}
