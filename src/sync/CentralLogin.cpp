/*
 * Validates the login for the central PostgreSQL database. libpq parses the connection string,
 * which is refused if it carries a password, and a password file is read only when it is a plain
 * file closed to group and others. Every refusal throws LoginError through Refuse, with a message
 * written for the user. MakeLogin runs the string check before it reads any file.
 */
#include "sync/CentralLogin.h"

#include <libpq-fe.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavlo::sync {

namespace {

constexpr qsizetype kMaxPasswordFile = 4096;

[[noreturn]] void Refuse(const QString& message)
{
    throw LoginError(message.toStdString());
}

struct OptionsFree {
    void operator()(PQconninfoOption* options) const noexcept { PQconninfoFree(options); }
};

// The descriptor lives on the heap so that unique_ptr can own it and close it on every exit,
// including each Refuse below.
struct FileCloser {
    void operator()(const int* fd) const noexcept
    {
        ::close(*fd);
        delete fd;
    }
};

} // namespace

bool IsCentralUri(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

void CheckConnectionString(const QString& conninfo)
{
    const QByteArray text = conninfo.toUtf8();
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, OptionsFree> options(PQconninfoParse(text.constData(), &error));
    if (!options) {
        // libpq allocates the error text, and it is freed with PQfreemem; a null one means libpq
        // ran out of memory.
        const QString reason = error ? PgMessage(error) : QStringLiteral("out of memory");
        PQfreemem(error);
        Refuse(QStringLiteral("the connection string cannot be read: %1").arg(reason));
    }
    // The option array ends at the entry whose keyword is null; a password key with any value,
    // even an empty one, is refused.
    for (PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (std::strcmp(o->keyword, "password") == 0 && o->val)
            Refuse(QStringLiteral("the connection string holds a password; put the password in a file only "
                                  "its owner may read (mode 0600) and name that file instead, or use ~/.pgpass"));
    }
}

PgLogin MakeLogin(const QString& conninfo, const QString& passwordFile)
{
    CheckConnectionString(conninfo);
    PgLogin login;
    login.conninfo = conninfo.toUtf8();
    if (!passwordFile.isEmpty())
        login.password = ReadPasswordFile(passwordFile);
    return login;
}

QByteArray ReadPasswordFile(const QString& path)
{
    // O_CLOEXEC keeps the descriptor from being inherited by child processes.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Refuse(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const std::unique_ptr<const int, FileCloser> closing(new int(fd));
    struct stat info {};
    // fstat on the open descriptor checks the very file about to be read, whatever the path names
    // later.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        Refuse(QStringLiteral("%1: the password file is not a plain file").arg(path));
    // Any group or other permission bit refuses the file; e.g. mode 0640 is reported as "0640",
    // four octal digits.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        Refuse(QStringLiteral("%1: the password file may be read by others (mode %2); make it readable by its "
                              "owner only: chmod 600 %1")
                   .arg(path)
                   .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
    QByteArray content(kMaxPasswordFile, Qt::Uninitialized);
    // A single read of at most 4096 bytes; anything beyond that is not looked at.
    const ssize_t got = ::read(fd, content.data(), content.size());
    if (got < 0)
        Refuse(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    content.truncate(got);
    const qsizetype lineEnd = content.indexOf('\n');
    // Only the first line counts, and a trailing \r is dropped, so "secret\r\nmore" gives
    // "secret".
    QByteArray password = lineEnd < 0 ? content : content.left(lineEnd);
    if (password.endsWith('\r'))
        password.chop(1);
    if (password.isEmpty())
        Refuse(QStringLiteral("%1: the password file is empty").arg(path));
    return password;
}

QString CentralName(const PgLogin& login)
{
    return QString::fromUtf8(login.conninfo);
}

} // namespace kavlo::sync
