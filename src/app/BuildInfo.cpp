#include "app/BuildInfo.h"

#include "core/ProgramOptions.h"

#include <QStringList>

#include <array>

namespace kavlo::app {

bool ParseFileVersion(const QString& text, quint16& V1, quint16& V2, quint16& V3, quint16& V4)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    // Parsed into a scratch array, so a bad third part still leaves the outputs untouched.
    std::array<quint16, 4> v{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint n = parts[i].toUInt(&ok);
        // toUInt accepts values far above 65535, so a part such as 70000 is refused here.
        if (!ok || n > 0xFFFF)
            return false;
        v[std::size_t(i)] = quint16(n);
    }
    V1 = v[0];
    V2 = v[1];
    V3 = v[2];
    V4 = v[3];
    return true;
}

QString FileVersionText(const QString& text)
{
    quint16 v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    ParseFileVersion(text, v1, v2, v3, v4);
    return QStringLiteral("%1.%2.%3.%4").arg(v1).arg(v2).arg(v3).arg(v4);
}

void GetBuildInfo(quint16& V1, quint16& V2, quint16& V3, quint16& V4)
{
    ParseFileVersion(QString::fromLatin1(ProgramVersion()), V1, V2, V3, V4);
}

QString GetBuildInfoAsString() { return FileVersionText(QString::fromLatin1(ProgramVersion())); }

} // namespace kavlo::app
