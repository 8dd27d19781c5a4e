// kavlo-setup-db SCHEMA.sql DB_PATH
// kavlo-setup-db --restore BACKUP DB_PATH
//
// Creates a new database file at DB_PATH from the SQL text in SCHEMA.sql.
// The program itself never creates loader.db; this is how a new shop gets
// one. An existing file is refused and left exactly as it is. The new file
// is made for its folder's group (mode 0660), so a file made by root in
// /var/lib/kavlo is usable by the group that folder belongs to.
// With --restore, puts a daily backup back in place of DB_PATH (Restore.h).

#include "NewFile.h"
#include "Restore.h"

#include "core/ProgramOptions.h"
#include "store/Schema.h"
#include "store/SqliteError.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const char* const kProgram = "kavlo-setup-db";

int fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return 1;
}

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Runs the schema on the new, empty file in one transaction.
bool applySchema(const std::string& path, const std::string& schema, std::string& error)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    bool made = false;
    if (rc == SQLITE_OK) {
        try {
            kavlo::store::CreateSchema(db, schema);
            made = true;
        } catch (const kavlo::store::StoreError& e) {
            error = e.what();
        }
    } else {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    sqlite3_close_v2(db); // also rolls back an open transaction
    return made;
}

} // namespace

const char* const kUsage =
    "usage: kavlo-setup-db SCHEMA.sql DB_PATH\n"
    "       kavlo-setup-db --restore BACKUP DB_PATH\n"
    "       kavlo-setup-db --help | --version\n"
    "\n"
    "The first form creates a new, empty database at DB_PATH from the schema\n"
    "(installed as /usr/share/kavlo/schema.sql); an existing file is refused.\n"
    "The new file may be read and written by its owner and by the group of\n"
    "its folder (mode 0660), such as dialout for /var/lib/kavlo.\n"
    "\n"
    "--restore puts BACKUP (such as backups/loader-2026-03-01.db) back as\n"
    "DB_PATH. It refuses while Kavlo or another program has DB_PATH open, and\n"
    "keeps the replaced file as DB_PATH.replaced-YYYYMMDD-HHMMSS.\n";

int restore(const std::string& backupPath, const std::string& dbPath)
{
    std::string replaced;
    const std::string error = RestoreDatabase(backupPath, dbPath, replaced);
    if (!error.empty())
        return fail(error + "; nothing changed");
    std::printf("%s: restored %s from %s\n", kProgram, dbPath.c_str(), backupPath.c_str());
    if (!replaced.empty())
        std::printf("%s: the replaced file is kept as %s\n", kProgram, replaced.c_str());
    return 0;
}

int main(int argc, char** argv)
{
    if (const auto option = kavlo::FindStandardOption(argc, argv); option != kavlo::StandardOption::None)
        return kavlo::AnswerStandardOption(option, kProgram, kUsage);
    if (argc > 1 && std::strcmp(argv[1], "--restore") == 0) {
        if (argc != 4)
            return kavlo::UsageError(kProgram, "--restore needs BACKUP and DB_PATH", kUsage);
        return restore(argv[2], argv[3]);
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            return kavlo::UsageError(kProgram, std::string("unknown option '") + argv[i] + "'", kUsage);
    }
    if (argc != 3)
        return kavlo::UsageError(kProgram, "needs SCHEMA.sql and DB_PATH", kUsage);
    const std::string schemaPath = argv[1];
    const std::string dbPath = argv[2];

    std::string schema;
    if (!readFile(schemaPath, schema))
        return fail("cannot read " + schemaPath);

    // A journal left beside the path would be rolled into the new file.
    for (const char* suffix : {"-journal", "-wal"}) {
        if (exists(dbPath + suffix))
            return fail(dbPath + suffix + " exists; remove it first");
    }

    std::string error;
    const std::optional<NewFile> made = CreateForFolderGroup(dbPath, error);
    if (!made)
        return fail(error);
    if (!applySchema(dbPath, schema, error)) {
        // The file is ours and half made: take it away again.
        ::unlink(dbPath.c_str());
        ::unlink((dbPath + "-journal").c_str());
        return fail("schema failed: " + error + "; " + dbPath + " not created");
    }
    std::printf("%s: created %s %s\n", kProgram, dbPath.c_str(), DescribeNewFile(*made).c_str());
    return 0;
}
