/*
 * Creates a new database file only where nothing exists yet, with mode 0660, and moves it to its
 * folder's group when it did not get that group by itself. The result records owner, group, mode
 * and the folder's group. DescribeNewFile turns that record into a line, adding a chgrp hint when
 * the two groups differ.
 */
#include "NewFile.h"

#include "store/DatabaseFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kavlo::store::GroupName;
using kavlo::store::UserName;

namespace {

constexpr mode_t GroupMode = 0660;

// A bare name lies in the current folder, and "/x" lies in "/". For example, "db/shop.db" gives
// "db".
std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::optional<NewFile> CreateForFolderGroup(const std::string& path, std::string& error)
{
    struct stat folder;
    // The folder is read first only for its group ID. A missing folder is reported as a failure to
    // create the file.
    if (::stat(folderOf(path).c_str(), &folder) != 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // O_EXCL makes the open fail with EEXIST when anything is at the path, including a symbolic
    // link, so no existing file is opened or truncated. The umask may narrow the create mode,
    // which is why fchmod follows.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, GroupMode);
    if (fd < 0) {
        error = errno == EEXIST ? path + " already exists; it is left untouched"
                                : "cannot create " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat made;
    ::fstat(fd, &made);
    // Not the umask's choice: the group must write it too. SQLite gives its
    // journal the same owner and mode.
    ::fchmod(fd, GroupMode);
    // An owner of uid_t(-1) leaves the owner as it is. If the account may not give the group,
    // made.st_gid keeps the inherited group, and DescribeNewFile then reports the mismatch.
    if (made.st_gid != folder.st_gid && ::fchown(fd, uid_t(-1), folder.st_gid) == 0)
        made.st_gid = folder.st_gid;
    ::close(fd);
    return NewFile{path, unsigned(made.st_uid), unsigned(made.st_gid), unsigned(GroupMode), unsigned(folder.st_gid)};
}

std::string DescribeNewFile(const NewFile& file)
{
    char mode[8];
    // For example, mode 0660 prints as "0660".
    std::snprintf(mode, sizeof mode, "%04o", file.mode);
    const std::string group = GroupName(file.group);
    std::string text = "(owner " + UserName(file.owner) + ", group " + group + ", mode " + mode + ": the group "
        + group + " may read and write it)";
    if (file.group != file.folderGroup) {
        const std::string folderGroup = GroupName(file.folderGroup);
        text += "; the folder's group " + folderGroup + " could not be given, as the account is not in it: sudo chgrp "
            + folderGroup + " " + file.path;
    }
    return text;
}
