// Draws the program's propeller mark and writes the icon files into a directory:
//   BelmorthLOGODarksquare.ico   window icon, light mark on a dark square, 16/32/48/256 px
//   BelmorthLOGODarksquare.png   the same picture at 256 px, for the desktop entry
//   BelmorthLOGOsquareNobackgroundwhite.png   white mark on a transparent 512 px square
// Usage: QT_QPA_PLATFORM=offscreen make_icons <dir>
//
// make_icons --hicolor <dir> N... instead writes the desktop icon, the dark-square
// picture, as <dir>/<N>x<N>/apps/quorrin.png at each size N (the freedesktop hicolor
// theme's icons of the package, made at build time).
//
// Every size is painted from the vector shapes, not scaled down from a large bitmap, so
// the small icons stay sharp. The .ico container is written here because Qt's ICO
// plugin stores one image per file: an ICONDIR header, one 16-byte entry per image and
// the images themselves as PNG streams (allowed in .ico files since Windows Vista).

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QString>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

const QColor kDarkGrey(0x2b, 0x2b, 0x2b);
const QColor kMarkLight(0xee, 0xee, 0xee);
const QColor kAccentBlue(0x1f, 0x6a, 0xa5);

// One blade from the hub towards +x, in a unit where the blade tip is at 1: a strongly
// curved leading edge, a nearly straight trailing edge, widest near 45 % span and
// rounded at the tip.
QPainterPath blade() {
    QPainterPath p;
    p.moveTo(0.12, -0.08);
    p.cubicTo(0.34, -0.32, 0.76, -0.32, 0.97, -0.12);
    p.cubicTo(1.04, -0.05, 1.02, 0.04, 0.93, 0.05);
    p.cubicTo(0.66, 0.07, 0.40, 0.15, 0.12, 0.08);
    p.closeSubpath();
    return p;
}

enum class Background { DarkSquare, Transparent };

// Paints the mark centred on a size x size image.
QImage draw(int size, Background background) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background == Background::DarkSquare ? kDarkGrey : QColor(Qt::transparent));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(size / 2.0, size / 2.0);
    // The blade tips reach 44 % of the side from the centre: a small margin all round.
    const double span = 0.44 * size;
    painter.scale(span, span);
    painter.rotate(-35.0);

    const QColor mark = background == Background::DarkSquare ? kMarkLight : QColor(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    const QPainterPath one = blade();
    painter.drawPath(one);
    painter.rotate(180.0);
    painter.drawPath(one);

    // Hub: a disc with a spinner ring cut into it.
    painter.drawEllipse(QPointF(0, 0), 0.22, 0.22);
    if (background == Background::DarkSquare) {
        painter.setBrush(kDarkGrey);
        painter.drawEllipse(QPointF(0, 0), 0.13, 0.13);
        painter.setBrush(kAccentBlue);
        painter.drawEllipse(QPointF(0, 0), 0.085, 0.085);
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.drawEllipse(QPointF(0, 0), 0.13, 0.13);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawEllipse(QPointF(0, 0), 0.085, 0.085);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray png_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return {};
    }
    return bytes;
}

void append_le16(QByteArray& out, quint16 v) {
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void append_le32(QByteArray& out, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// An .ico file holding the images, each stored as PNG.
QByteArray ico_bytes(const std::vector<QImage>& images) {
    std::vector<QByteArray> pngs;
    for (const QImage& image : images) {
        pngs.push_back(png_bytes(image));
        if (pngs.back().isEmpty()) {
            return {};
        }
    }
    QByteArray out;
    append_le16(out, 0);  // reserved
    append_le16(out, 1);  // type: icon
    append_le16(out, static_cast<quint16>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int w = images[i].width();
        const int h = images[i].height();
        out.append(static_cast<char>(w >= 256 ? 0 : w));  // 0 stands for 256
        out.append(static_cast<char>(h >= 256 ? 0 : h));
        out.append('\0');      // no palette
        out.append('\0');      // reserved
        append_le16(out, 1);   // colour planes
        append_le16(out, 32);  // bits per pixel
        append_le32(out, static_cast<quint32>(pngs[i].size()));
        append_le32(out, offset);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs) {
        out.append(png);
    }
    return out;
}

// Written to a temporary file and renamed into place, so a failed run leaves the previous
// file whole.
bool write_file(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool write_hicolor(const QDir& dir, const std::vector<int>& sizes) {
    for (int size : sizes) {
        const QString folder = QString("%1x%1/apps").arg(size);
        if (!dir.mkpath(folder)) {
            std::fprintf(stderr, "make_icons: cannot create %s\n",
                         qPrintable(dir.filePath(folder)));
            return false;
        }
        if (!write_file(dir.filePath(folder + "/quorrin.png"),
                        png_bytes(draw(size, Background::DarkSquare)))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool hicolor = argc >= 4 && QByteArray(argv[1]) == "--hicolor";
    std::vector<int> hicolor_sizes;
    for (int i = 3; hicolor && i < argc; ++i) {
        bool whole = false;
        const int size = QByteArray(argv[i]).toInt(&whole);
        if (!whole || size < 1 || size > 4096) {
            std::fprintf(stderr, "make_icons: %s is not an icon size from 1 to 4096\n", argv[i]);
            return 2;
        }
        hicolor_sizes.push_back(size);
    }
    if (argc != 2 && !hicolor) {
        std::fprintf(stderr, "usage: %s <icon directory>\n       %s --hicolor <directory> N...\n",
                     argv[0], argv[0]);
        return 2;
    }
    const char* const target = hicolor ? argv[2] : argv[1];
    const QDir dir(QString::fromLocal8Bit(target));
    if (!dir.mkpath(".")) {
        std::fprintf(stderr, "make_icons: cannot create %s\n", target);
        return 1;
    }
    if (hicolor) {
        return write_hicolor(dir, hicolor_sizes) ? 0 : 1;
    }

    std::vector<QImage> sizes;
    for (int size : {16, 32, 48, 256}) {
        sizes.push_back(draw(size, Background::DarkSquare));
    }
    const bool ok =
        write_file(dir.filePath("BelmorthLOGODarksquare.ico"), ico_bytes(sizes)) &&
        write_file(dir.filePath("BelmorthLOGODarksquare.png"), png_bytes(sizes.back())) &&
        write_file(dir.filePath("BelmorthLOGOsquareNobackgroundwhite.png"),
                   png_bytes(draw(512, Background::Transparent)));
    return ok ? 0 : 1;
}
