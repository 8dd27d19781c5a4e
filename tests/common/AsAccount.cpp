/*
 * Lets a test running as root act as another account and return afterwards, and sets a path's
 * owner, group and mode by name. The constructor saves the current supplementary groups, then sets
 * the wanted groups, the effective group and the effective user, in that order. The destructor
 * turns the effective user back to root first, because the group calls that follow are refused to
 * a non-root user.
 */
#include "common/AsAccount.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavlo::test {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    // errno is read here, so this must be called straight after the failing call, before anything
    // else can change it.
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

uid_t uidOf(const std::string& user)
{
    const passwd* p = ::getpwnam(user.c_str());
    if (!p)
        throw std::runtime_error("no user " + user);
    return p->pw_uid;
}

gid_t gidOf(const std::string& group)
{
    const struct group* g = ::getgrnam(group.c_str());
    if (!g)
        throw std::runtime_error("no group " + group);
    return g->gr_gid;
}

} // namespace

bool AsAccount::possible()
{
    return ::geteuid() == 0;
}

AsAccount::AsAccount(const std::string& user, const std::vector<std::string>& groups)
{
    const passwd* p = ::getpwnam(user.c_str());
    if (!p)
        throw std::runtime_error("no user " + user);
    const uid_t uid = p->pw_uid;
    const gid_t primary = p->pw_gid;
    // The user's primary group leads the list, so it is among the supplementary groups whatever
    // the caller passes.
    std::vector<gid_t> wanted{primary};
    for (const std::string& g : groups)
        wanted.push_back(gidOf(g));

    const int count = ::getgroups(0, nullptr);
    m_savedGroups.resize(std::size_t(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, m_savedGroups.data()) != count)
        fail("getgroups");
    // The groups first: once the user is no longer root, they cannot change.
    if (::setgroups(wanted.size(), wanted.data()) != 0)
        fail("setgroups");
    if (::setegid(primary) != 0)
        fail("setegid");
    if (::seteuid(uid) != 0)
        fail("seteuid");
}

AsAccount::~AsAccount()
{
    // Back to root, whose saved user ID makes this possible.
    if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(m_savedGroups.size(), m_savedGroups.data()) != 0)
        std::abort();
}

void SetOwnership(const std::string& path, const std::string& user, const std::string& group, unsigned mode)
{
    if (::chown(path.c_str(), uidOf(user), gidOf(group)) != 0)
        fail("chown " + path);
    if (::chmod(path.c_str(), mode_t(mode)) != 0)
        fail("chmod " + path);
}

} // namespace kavlo::test
