// kavlo-render-pictures: draws the window's SVG pictures at build time, so
// that the program itself needs no SVG renderer and shows its pictures at
// once when it starts.
//
//   kavlo-render-pictures source OUT.cpp NAME=SVG:WIDTHxHEIGHT ...
//       writes a C++ source holding each picture at 1x and 2x the given
//       size, as zlib-compressed premultiplied ARGB32 pixels, in the table
//       that ui/RenderedPictures.h declares.
//   kavlo-render-pictures icon SVG PNG SIZE
//       draws the SVG into a SIZE x SIZE PNG, centred and kept in
//       proportion (the menu icon of the package).
//
// Each picture is drawn on a transparent ground, antialiased.

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>
#include <optional>

namespace {

constexpr int Ratios[] = {1, 2};

// The SVG drawn into a transparent image of pixelSize; inside is where the
// drawing goes (the whole image when empty).
std::optional<QImage> draw(const QString& svgPath, QSize pixelSize, QRectF inside = {})
{
    QSvgRenderer svg(svgPath);
    if (!svg.isValid() || pixelSize.isEmpty())
        return std::nullopt;
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, inside.isEmpty() ? QRectF(QPointF(0, 0), QSizeF(pixelSize)) : inside);
    return image;
}

int usage()
{
    std::fputs("usage: kavlo-render-pictures source OUT.cpp NAME=SVG:WIDTHxHEIGHT ...\n"
               "       kavlo-render-pictures icon SVG PNG SIZE\n",
               stderr);
    return 2;
}

int fail(const QString& what)
{
    std::fprintf(stderr, "kavlo-render-pictures: %s\n", qPrintable(what));
    return 1;
}

QByteArray byteList(const QByteArray& bytes)
{
    QByteArray text;
    for (int i = 0; i < bytes.size(); ++i) {
        text += QByteArray::number(static_cast<unsigned char>(bytes[i]));
        text += (i % 24 == 23) ? ",\n" : ",";
    }
    return text;
}

int writeSource(const QString& outPath, const QStringList& entries)
{
    static const QRegularExpression entryForm(QStringLiteral("^(\\w+)=(.+):(\\d+)x(\\d+)$"));
    QByteArray arrays;
    QByteArray table;
    int count = 0;
    for (const QString& entry : entries) {
        const QRegularExpressionMatch m = entryForm.match(entry);
        if (!m.hasMatch())
            return fail(QStringLiteral("not NAME=SVG:WIDTHxHEIGHT: %1").arg(entry));
        const QByteArray name = m.captured(1).toLatin1();
        const QSize size(m.captured(3).toInt(), m.captured(4).toInt());
        for (int ratio : Ratios) {
            const std::optional<QImage> image = draw(m.captured(2), size * ratio);
            if (!image)
                return fail(QStringLiteral("cannot draw %1 at %2x%3").arg(m.captured(2)).arg(size.width()).arg(size.height()));
            const QByteArray pixels = qCompress(
                QByteArray(reinterpret_cast<const char*>(image->constBits()), image->sizeInBytes()), 9);
            const QByteArray array = "picture" + QByteArray::number(count++);
            arrays += "const unsigned char " + array + "[] = {\n" + byteList(pixels) + "};\n";
            table += "    {\"" + name + "\", " + QByteArray::number(size.width()) + ", "
                     + QByteArray::number(size.height()) + ", " + QByteArray::number(ratio) + ", " + array
                     + ", sizeof " + array + "},\n";
        }
    }
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    out.write("// Made by kavlo-render-pictures at build time; do not edit.\n"
              "#include \"ui/RenderedPictures.h\"\n\n"
              "namespace kavlo::ui {\n\nnamespace {\n\n");
    out.write(arrays);
    out.write("\n} // namespace\n\nconst RenderedPicture RenderedPictures[] = {\n");
    out.write(table);
    out.write("};\n\nconst int RenderedPictureCount = " + QByteArray::number(count) + ";\n\n} // namespace kavlo::ui\n");
    if (!out.commit())
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    return 0;
}

int writeIcon(const QString& svgPath, const QString& pngPath, int size)
{
    QSvgRenderer svg(svgPath);
    if (!svg.isValid() || size <= 0)
        return fail(QStringLiteral("cannot draw %1 at %2 pixels").arg(svgPath).arg(size));
    QSizeF drawn = svg.defaultSize();
    drawn.scale(size, size, Qt::KeepAspectRatio);
    const QRectF inside((size - drawn.width()) / 2, (size - drawn.height()) / 2, drawn.width(), drawn.height());
    const std::optional<QImage> image = draw(svgPath, QSize(size, size), inside);
    if (!image || !image->convertToFormat(QImage::Format_ARGB32).save(pngPath, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(pngPath));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // no display at build time
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("source"))
        return writeSource(args[1], args.mid(2));
    if (args.size() == 4 && args[0] == QLatin1String("icon"))
        return writeIcon(args[1], args[2], args[3].toInt());
    return usage();
}
