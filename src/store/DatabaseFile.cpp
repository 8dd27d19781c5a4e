/*
 * Explains, in words an operator can act on, why the database file could not be opened, is not the
 * program's database, or cannot take a write. Each check returns a FileProblem with what is wrong,
 * what to do and, where there is one, a shell command that does it; an empty FileProblem means
 * nothing was found. WhyNotOpened and WhyNotWritable probe the path with stat and faccessat under
 * the effective ids of an Account built for each call. They pass the blocking file or folder to
 * advise, which turns its owner, group and mode into chmod, chgrp and adduser steps.
 * NotAKavloDatabase reads each table's columns from SQLite.
 */
#include "store/DatabaseFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavlo::store {

namespace {

// The group the package gives the shop's data, whose members also open the
// card reader's serial port.
constexpr const char* ShopGroup = "dialout";

// The account this process runs as, with the groups it has now (those it
// joined after logging in come with the next login).
struct Account {
    // Effective ids are the ones the kernel checks, and the ones faccessat tests with AT_EACCESS.
    // uid must stay declared before name, because name is looked up from it.
    uid_t uid = ::geteuid();
    std::string name = UserName(uid);
    std::vector<gid_t> groups;

    Account()
    {
        // getgroups may or may not list the effective group, so it is added first; a duplicate
        // does no harm to a find.
        groups.push_back(::getegid());
        // If the second call returns a different count, only the effective group is kept.
        const int count = ::getgroups(0, nullptr);
        if (count > 0) {
            std::vector<gid_t> more(std::size_t(count), 0);
            if (::getgroups(count, more.data()) == count)
                groups.insert(groups.end(), more.begin(), more.end());
        }
    }
    bool inGroupNow(gid_t gid) const { return std::find(groups.begin(), groups.end(), gid) != groups.end(); }
    // Whether the system's account files put it in the group.
    bool listedIn(gid_t gid) const
    {
        // The primary group in the passwd entry counts as membership; otherwise the name must be
        // among the group's members. An unknown uid or gid gives false.
        if (const passwd* user = ::getpwuid(uid); user && user->pw_gid == gid)
            return true;
        const group* g = ::getgrgid(gid);
        for (char** member = g ? g->gr_mem : nullptr; member && *member; ++member) {
            if (name == *member)
                return true;
        }
        return false;
    }
};

// What the account needs to do with a file or folder.
enum class Need { Read, ReadWrite, Open, WriteIn };

struct NeedText {
    const char* verb; // "let the group VERB"
    const char* bits; // chmod's letters
    mode_t groupBits;
};

NeedText textOf(Need need)
{
    switch (need) {
    case Need::Read: return {"read it", "r", S_IRGRP};
    case Need::ReadWrite: return {"read and write it", "rw", S_IRGRP | S_IWGRP};
    case Need::Open: return {"open it", "x", S_IXGRP};
    case Need::WriteIn: return {"write in it", "wx", S_IWGRP | S_IXGRP};
    }
    // Reached only by a value outside the four enumerators.
    return {"use it", "rw", S_IRGRP | S_IWGRP};
}

// A path as a shell reads it: quoted when it holds anything but plain
// characters.
std::string shellWord(const std::string& path)
{
    // Letters, digits and /._-+,:@ pass as they are; anything else is single-quoted, with each
    // inner quote written as '\''. So My Shop's.db becomes 'My Shop'\''s.db', and an empty path
    // becomes ''.
    const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+,:@", c);
    });
    if (plain && !path.empty())
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string modeText(mode_t mode)
{
    // Letters as ls shows them, each place taking r, w or x by i % 3: 0640 gives rw-r-----.
    std::string text = "---------";
    const std::array<mode_t, 9> bits{S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (mode & bits[i])
            text[i] = "rwx"[i % 3];
    }
    // 02770 gives rwxrws---; without group execute the s would be S.
    if (mode & S_ISGID)
        text[5] = (mode & S_IXGRP) ? 's' : 'S';
    return text;
}

// "owner root, group dialout, rw-rw----"
std::string ownership(const struct stat& st)
{
    return "owner " + UserName(st.st_uid) + ", group " + GroupName(st.st_gid) + ", " + modeText(st.st_mode);
}

std::string folderOf(const std::string& path)
{
    // a/b.db gives a, /b.db gives /, and b.db gives the current folder.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string capitalised(std::string text)
{
    if (!text.empty())
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// With last as " and ", a single part stands alone and [a, b, c] gives a, b and c.
std::string joined(const std::vector<std::string>& parts, const char* last)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? last : ", ") + parts[i];
    return text;
}

// What the account must be given to do what it needs with the file or
// folder at path, and the commands that give it.
void advise(FileProblem& problem, const Account& account, const std::string& path, const struct stat& st, Need need)
{
    // The owner may chmod its own file, so this needs no sudo and nothing more.
    const NeedText text = textOf(need);
    if (st.st_uid == account.uid) {
        problem.remedy = std::string("Let its owner ") + text.verb;
        problem.command = std::string("chmod u+") + text.bits + " " + shellWord(path);
        return;
    }
    // A file of the group root is given to the shop's group: nobody should
    // join root's group to use it.
    const group* shop = ::getgrnam(ShopGroup);
    // Without that group on the system, the file's own group is used.
    const bool regroup = st.st_gid == 0 && shop;
    const gid_t gid = regroup ? shop->gr_gid : st.st_gid;
    const std::string groupName = GroupName(gid);
    std::vector<std::string> steps;
    std::vector<std::string> commands;
    if (regroup) {
        steps.push_back("give it to the group " + groupName);
        commands.push_back("sudo chgrp " + groupName + " " + shellWord(path));
    }
    // chgrp keeps the mode bits, so after regrouping chmod g+ is always added; otherwise it is
    // added only when a needed group bit is missing.
    if (regroup || (st.st_mode & text.groupBits) != text.groupBits) {
        steps.push_back("let the group " + groupName + " " + text.verb);
        commands.push_back(std::string("sudo chmod g+") + text.bits + " " + shellWord(path));
    }
    // An account listed in the group but not holding it needs only a new login, not adduser.
    if (!account.inGroupNow(gid) && !account.listedIn(gid)) {
        steps.push_back("add the account " + account.name + " to the group " + groupName);
        commands.push_back("sudo adduser " + account.name + " " + groupName);
    }
    // Example: a root:root file with rw-r--r--, needing ReadWrite for an account pos not listed in
    // dialout, gives sudo chgrp dialout F && sudo chmod g+rw F && sudo adduser pos dialout,
    // followed by a new login.
    const bool logInAgain = !account.inGroupNow(gid);
    if (steps.empty()) {
        problem.remedy = "The account " + account.name + " joined the group " + groupName
            + " after it logged in: log out and in again";
        return;
    }
    problem.remedy = capitalised(joined(steps, " and ")) + (logInAgain ? ", then log out and in again" : "");
    // && runs each command only when the one before it succeeded.
    for (const std::string& command : commands)
        problem.command += (problem.command.empty() ? "" : " && ") + command;
}

// The first folder on the way to path that the account may not open, with
// its status; false when there is none.
bool closedFolder(const std::string& path, std::string& folder, struct stat& st)
{
    // a/b/c.db gives a/b, a and .; an absolute path ends at /.
    std::vector<std::string> folders;
    for (std::string f = folderOf(path); ; f = folderOf(f)) {
        folders.push_back(f);
        if (f == "/" || f == ".")
            break;
    }
    // Checked from the top down, so the outermost closed folder is the one reported; stat on it
    // works because its parents were already passed.
    for (auto f = folders.rbegin(); f != folders.rend(); ++f) {
        if (::faccessat(AT_FDCWD, f->c_str(), X_OK, AT_EACCESS) != 0 && errno == EACCES
            && ::stat(f->c_str(), &st) == 0) {
            folder = *f;
            return true;
        }
    }
    return false;
}

// The nearest folder on the way to path that does not exist.
std::string missingFolder(const std::string& path)
{
    std::string missing;
    struct stat st;
    // Each absent folder replaces the last, so the highest missing one is kept: for
    // /srv/shop/data/x.db with /srv/shop absent, it returns /srv/shop.
    for (std::string f = folderOf(path); f != "/" && f != "."; f = folderOf(f)) {
        if (::stat(f.c_str(), &st) != 0 && errno == ENOENT)
            missing = f;
    }
    return missing;
}

bool startsLikeSqlite(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened here gives no evidence against it; the caller has already
    // checked that it is readable.
    if (fd < 0)
        return true; // nothing to say against it
    char header[16] = {};
    const ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    // Every SQLite 3 file starts with SQLite format 3 and a NUL. The 16-byte compare takes that
    // NUL from the literal's terminator, and files shorter than 16 bytes fail.
    return got == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

FileProblem nameTheShopsDatabase(std::string what)
{
    return {std::move(what), "Name the shop's database with --db", {}};
}

// The columns of a table; none when it does not exist.
std::vector<std::string> columnsOf(sqlite3* db, const char* pragma)
{
    std::vector<std::string> columns;
    sqlite3_stmt* stmt = nullptr;
    // table_info gives one row per column, with the name in column 1, and no rows for an absent
    // table; a failed prepare also leaves the list empty.
    if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (const unsigned char* name = sqlite3_column_text(stmt, 1))
                columns.emplace_back(reinterpret_cast<const char*>(name));
        }
    }
    sqlite3_finalize(stmt);
    return columns;
}

struct ShopTable {
    const char* name;
    const char* pragma;
    std::vector<const char*> columns; // those the program reads and writes
};

const std::array<ShopTable, 2>& shopTables()
{
    static const std::array<ShopTable, 2> tables{
        ShopTable{"customers", "PRAGMA table_info(customers)", {"id", "sRFID", "sName", "sAddress", "sPhone"}},
        ShopTable{"sales", "PRAGMA table_info(sales)", {"id", "rfid_no", "fAmount", "dDate"}}};
    return tables;
}

} // namespace

std::string FileProblem::text() const
{
    // Without a command the remedy takes the full stop; with no remedy either, the text is the
    // sentence, a full stop and a line break.
    std::string text = what + ".\n" + remedy;
    if (!command.empty())
        text += ":\n    " + command;
    else if (!remedy.empty())
        text += ".";
    return text;
}

std::string FileProblem::line() const
{
    // Mid-line, a sentence's first word loses its capital (never a path's).
    std::string line = what;
    // rfind at 0 tests for a prefix. The remedy's first letter is always lowered, so it reads on
    // after the semicolon.
    if (line.rfind("The ", 0) == 0 || line.rfind("A ", 0) == 0)
        line[0] = char(std::tolower(static_cast<unsigned char>(line[0])));
    if (!remedy.empty())
        line += "; " + std::string(1, char(std::tolower(static_cast<unsigned char>(remedy[0])))) + remedy.substr(1);
    if (!command.empty())
        line += ": " + command;
    return line;
}

std::string UserName(unsigned uid)
{
    const passwd* user = ::getpwuid(uid_t(uid));
    // A uid with no passwd entry shows as its number.
    return user ? user->pw_name : std::to_string(uid);
}

std::string GroupName(unsigned gid)
{
    const group* g = ::getgrgid(gid_t(gid));
    return g ? g->gr_name : std::to_string(gid);
}

FileProblem WhyNotOpened(const std::string& path)
{
    const Account account;
    struct stat st;
    // Checks run in order, each assuming the earlier ones passed; a readable regular file that
    // looks like SQLite leaves nothing to explain.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return {path + " is a folder, not a database file", "Name the database file itself with --db", {}};
        if (!S_ISREG(st.st_mode))
            return nameTheShopsDatabase(path + " is not a database file");
        if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
            FileProblem problem{"The account " + account.name + " may not read " + path + " (" + ownership(st) + ")",
                                {}, {}};
            advise(problem, account, path, st, Need::Read);
            return problem;
        }
        // An empty file passes here, since SQLite opens it as an empty database; NotAKavloDatabase
        // reports it as empty.
        if (st.st_size > 0 && !startsLikeSqlite(path))
            return nameTheShopsDatabase(path + " is not a Kavlo database: it is not an SQLite database file");
        return {};
    }
    // Taken at once, because missingFolder and closedFolder make calls that overwrite errno.
    const int error = errno;
    if (error == ENOENT) {
        if (const std::string folder = missingFolder(path); !folder.empty())
            return nameTheShopsDatabase("The folder " + folder + " does not exist, nor does " + path);
        return {"The file " + path + " does not exist", "Name the shop's database with --db, or make a new one with",
                std::string("kavlo-setup-db ") + InstalledSchemaPath + " " + shellWord(path)};
    }
    std::string folder;
    // EACCES with no closed folder found falls through to the strerror message.
    if (error == EACCES && closedFolder(path, folder, st)) {
        FileProblem problem{"The account " + account.name + " may not open the folder " + folder + " ("
                                + ownership(st) + ")",
                            {}, {}};
        advise(problem, account, folder, st, Need::Open);
        return problem;
    }
    if (error == ENOTDIR)
        return nameTheShopsDatabase("A part of " + path + " that should be a folder is a file");
    return nameTheShopsDatabase(path + ": " + std::strerror(error));
}

FileProblem NotAKavloDatabase(sqlite3* db, const std::string& path)
{
    const std::string notOurs = path + " is not a Kavlo database: ";
    struct stat st;
    // Checked first, since an empty file would otherwise read as missing both tables.
    if (::stat(path.c_str(), &st) == 0 && st.st_size == 0)
        return nameTheShopsDatabase(notOurs + "it is empty");
    std::vector<std::string> missingTables;
    std::string missingColumns;
    for (const ShopTable& table : shopTables()) {
        const std::vector<std::string> columns = columnsOf(db, table.pragma);
        if (columns.empty()) {
            missingTables.push_back(table.name);
            continue;
        }
        std::vector<std::string> missing;
        for (const char* column : table.columns) {
            if (std::find(columns.begin(), columns.end(), column) == columns.end())
                missing.push_back(column);
        }
        // Only the first table lacking columns is named: sales without fAmount and dDate gives its
        // table sales has no column fAmount and no column dDate.
        if (!missing.empty() && missingColumns.empty())
            missingColumns = std::string("its table ") + table.name + " has no column "
                + joined(missing, " and no column ");
    }
    // Missing tables outrank missing columns.
    if (missingTables.size() == shopTables().size())
        return nameTheShopsDatabase(notOurs + "it has neither of the tables customers and sales");
    if (!missingTables.empty())
        return nameTheShopsDatabase(notOurs + "it has no table " + missingTables.front());
    if (!missingColumns.empty())
        return nameTheShopsDatabase(notOurs + missingColumns);
    return {};
}

FileProblem WhyNotWritable(sqlite3* db, const std::string& path)
{
    const Account account;
    auto readOnlyDisk = [&](const std::string& where) {
        return FileProblem{where + " is on a disk mounted for reading only",
                           "Mount it for writing, or name a database on a writable disk with --db", {}};
    };
    struct stat st;
    int error = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
    // A failed stat skips to the folder check.
    if (error != 0 && ::stat(path.c_str(), &st) == 0) {
        // faccessat reports EROFS for writes on a read-only file system, whatever the mode bits
        // say.
        if (error == EROFS)
            return readOnlyDisk(path);
        FileProblem problem{"The account " + account.name + " may read " + path + " but not write it ("
                                + ownership(st) + ")",
                            {}, {}};
        advise(problem, account, path, st, Need::ReadWrite);
        return problem;
    }
    const std::string folder = folderOf(path);
    error = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
    if (error != 0 && ::stat(folder.c_str(), &st) == 0) {
        if (error == EROFS)
            return readOnlyDisk(folder);
        FileProblem problem{"The account " + account.name + " may not write in the folder " + folder + " ("
                                + ownership(st) + "), where every write keeps its journal",
                            {}, {}};
        advise(problem, account, folder, st, Need::WriteIn);
        return problem;
    }
    // sqlite3_db_readonly gives 1 only for a read-only main database; the check is skipped when db
    // is null.
    if (db && sqlite3_db_readonly(db, "main") == 1)
        return {"SQLite opened " + path + " for reading only",
                "Check that the file and its folder may be written, then start Kavlo again", {}};
    return {};
}

} // namespace kavlo::store
