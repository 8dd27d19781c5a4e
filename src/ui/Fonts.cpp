#include "ui/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

namespace kavlo::ui {

namespace {

const QString TahomaFamily = QStringLiteral("Tahoma");

// Wine's replacements for Tahoma: same metrics, free to use. Fontconfig does
// not scan this directory, so the program registers them itself.
const char* const WineTahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

} // namespace

void RegisterFonts()
{
    // families() lists real faces only; fontconfig's substitution of Tahoma
    // by another family does not make it appear here.
    if (QFontDatabase::families().contains(TahomaFamily, Qt::CaseInsensitive))
        return;
    for (const char* path : WineTahomaFiles) {
        const QString file = QString::fromLatin1(path);
        if (QFile::exists(file))
            QFontDatabase::addApplicationFont(file);
    }
}

QFont TahomaFont(int pixelSize)
{
    QFont font(TahomaFamily);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace kavlo::ui
