#include "sync/CentralLogin.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kavlo::sync;

namespace {

class CentralLoginTest : public ::testing::Test {
protected:
    QString passwordFile(const QByteArray& content, mode_t mode)
    {
        const QString path = m_dir.filePath(QStringLiteral("password"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        file.close();
        ::chmod(path.toLocal8Bit().constData(), mode);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(CentralLoginTest, PasswordComesFromAFileOnlyItsOwnerMayRead)
{
    const struct {
        QByteArray content;
        mode_t mode;
        QByteArray password;
    } cases[] = {
        {"s3cret\n", 0600, "s3cret"},
        {"s3cret", 0400, "s3cret"},
        {"s3cret\r\nsecond line\n", 0600, "s3cret"},
        {" with blanks \n", 0600, " with blanks "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.constData());
        const PgLogin login = MakeLogin(QStringLiteral("host=central user=shop_1"), passwordFile(c.content, c.mode));
        EXPECT_EQ(login.password, c.password);
        EXPECT_EQ(login.conninfo, "host=central user=shop_1");
    }
    EXPECT_FALSE(MakeLogin(QStringLiteral("host=central"), {}).password.has_value());
}

TEST_F(CentralLoginTest, RefusesAPasswordFileOthersMayRead)
{
    const struct {
        QByteArray content;
        mode_t mode;
        const char* message;
    } cases[] = {
        {"s3cret\n", 0644, "the password file may be read by others (mode 0644); make it readable by its owner "
                           "only: chmod 600 "},
        {"s3cret\n", 0640, "(mode 0640)"},
        {"s3cret\n", 0602, "(mode 0602)"},
        {"\n", 0600, "the password file is empty"},
        {"", 0600, "the password file is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        try {
            MakeLogin(QStringLiteral("host=central"), passwordFile(c.content, c.mode));
            ADD_FAILURE() << "accepted";
        } catch (const LoginError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos);
        }
    }
    EXPECT_THROW(MakeLogin(QStringLiteral("host=central"), m_dir.filePath(QStringLiteral("missing"))), LoginError);
    EXPECT_THROW(MakeLogin(QStringLiteral("host=central"), m_dir.path()), LoginError);
}

TEST_F(CentralLoginTest, RefusesAConnectionStringThatHoldsThePassword)
{
    for (const char* conninfo : {"host=central user=shop_1 password=s3cret", "postgresql://shop_1:s3cret@central/kavlo",
                                 "postgresql://central/kavlo?user=shop_1&password=s3cret"}) {
        SCOPED_TRACE(conninfo);
        try {
            MakeLogin(QString::fromUtf8(conninfo), {});
            ADD_FAILURE() << "accepted";
        } catch (const LoginError& e) {
            EXPECT_NE(std::string(e.what()).find("holds a password"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(MakeLogin(QStringLiteral("host='unclosed"), {}), LoginError);
}

TEST(CentralUri, TellsAConnectionUriFromAFile)
{
    EXPECT_TRUE(IsCentralUri(QStringLiteral("postgresql://central/kavlo")));
    EXPECT_TRUE(IsCentralUri(QStringLiteral("postgres://central/kavlo")));
    EXPECT_FALSE(IsCentralUri(QStringLiteral("loader.db")));
    EXPECT_FALSE(IsCentralUri(QStringLiteral("/var/lib/kavlo/postgresql://x")));
}

} // namespace
