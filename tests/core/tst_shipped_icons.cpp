// The committed icon files load as the program and the desktop entry use them: the
// window icon with every size it carries, and the two logo pictures.

#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QString>
#include <QTest>

namespace {

QString icon(const char* name) {
    return QStringLiteral(QUORRIN_ICON_SOURCE_DIR "/") + name;
}

}  // namespace

class TstShippedIcons : public QObject {
    Q_OBJECT

  private slots:
    void windowIconHoldsEverySize();
    void pictures_data();
    void pictures();
};

void TstShippedIcons::windowIconHoldsEverySize() {
    QImageReader reader(icon("BelmorthLOGODarksquare.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QCOMPARE(reader.imageCount(), 4);
    QSet<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        // A dark square background, opaque to the corner.
        const QColor corner = image.pixelColor(0, 0);
        QCOMPARE(corner.alpha(), 255);
        QVERIFY(corner.lightness() < 64);
        sizes.insert(image.width());
    }
    QCOMPARE(sizes, (QSet<int>{16, 32, 48, 256}));
}

void TstShippedIcons::pictures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("transparent");
    QTest::newRow("desktop entry icon") << icon("BelmorthLOGODarksquare.png") << 256 << false;
    QTest::newRow("footer logo") << icon("BelmorthLOGOsquareNobackgroundwhite.png") << 512 << true;
}

// Each picture is square, has its background (dark or see-through) in the corners and a
// light mark at the centre, the hub of the propeller.
void TstShippedIcons::pictures() {
    QFETCH(QString, file);
    QFETCH(int, size);
    QFETCH(bool, transparent);
    QImageReader reader(file);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(size, size));
    const QColor corner = image.pixelColor(0, 0);
    if (transparent) {
        QCOMPARE(corner.alpha(), 0);
    } else {
        QCOMPARE(corner.alpha(), 255);
        QVERIFY(corner.lightness() < 64);
    }
    // The hub ring, a fifth of the way from the centre to the blade tip.
    const QColor hub = image.pixelColor(size / 2 + size * 18 / 256, size / 2);
    QCOMPARE(hub.alpha(), 255);
    QVERIFY2(hub.lightness() > 200, qPrintable(hub.name()));
}

QTEST_MAIN(TstShippedIcons)
#include "tst_shipped_icons.moc"
