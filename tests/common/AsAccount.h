#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace kavlo::test {

// While it lives, the test process opens files as another account: its
// effective user and group and the supplementary groups are those given, as
// for an operator who logged in with them. Only root can switch and switch
// back; possible() tells whether this process can.
class AsAccount {
public:
    static bool possible();

    // user by name ("nobody"), and the groups it has in this session, by
    // name (its own primary group is always among them).
    explicit AsAccount(const std::string& user, const std::vector<std::string>& groups = {});
    ~AsAccount();
    AsAccount(const AsAccount&) = delete;
    AsAccount& operator=(const AsAccount&) = delete;

private:
    std::vector<gid_t> m_savedGroups;
};

// Changes a file's or folder's owner, group (by name) and mode; throws
// std::runtime_error when it cannot (it needs root).
void SetOwnership(const std::string& path, const std::string& user, const std::string& group, unsigned mode);

} // namespace kavlo::test
