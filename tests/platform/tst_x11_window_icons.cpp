// The windows' own icons: read from the server only when a view asks for
// one, with the right pixels, and kept for a bounded number of windows.
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowIconCache.h"
#include "platform/x11/X11WindowReader.h"

#include <QImage>
#include <QtTest>

// Each test builds its own X11WindowIconCache over the one shared reader, so counts and sizes
// start at zero in each. The windows come from makeWindow() and stay on the server until
// cleanupTestCase(), since the cache may read an icon long after it was handed out.
class X11WindowIconsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readOnlyWhenAskedAndRight_data();
    void readOnlyWhenAskedAndRight();
    void boundedAndHeldIconsKeepTheirPixels();

private:
    // A window of our own connection; with an icon of the given sides in
    // one colour, or none.
    xcb_window_t makeWindow(const QList<uint32_t>& sides, QRgb colour);

    // Declared before the reader, which is built on this connection: members are destroyed in
    // reverse order, so the reader goes first.
    X11Connection m_connection{qgetenv("DISPLAY")};
    std::unique_ptr<X11WindowReader> m_reader;
    QList<xcb_window_t> m_windows;
};

void X11WindowIconsTest::initTestCase()
{
    QVERIFY(m_connection.isConnected());
    m_reader = std::make_unique<X11WindowReader>(m_connection);
}

void X11WindowIconsTest::cleanupTestCase()
{
    for (const xcb_window_t window : std::as_const(m_windows))
        xcb_destroy_window(m_connection.xcb(), window);
    xcb_flush(m_connection.xcb());
}

// The property is one flat array: width, height, then the pixels row by row, and the next picture
// straight after. Sides {16, 32} give 2 + 256 + 2 + 1024 = 1284 values. With no sides the property
// is not set at all, which is the "no icon" case. The window is never mapped.
xcb_window_t X11WindowIconsTest::makeWindow(const QList<uint32_t>& sides, QRgb colour)
{
    xcb_connection_t* c = m_connection.xcb();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, m_connection.root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    QList<uint32_t> data;
    for (const uint32_t side : sides) {
        data << side << side;
        data.append(QList<uint32_t>(qsizetype(side * side), uint32_t(colour)));
    }
    if (!data.isEmpty()) {
        const xcb_atom_t icon = m_connection.internAtoms({"_NET_WM_ICON"}).first();
        // With format 32 the length counts 32-bit values, not bytes.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, icon, XCB_ATOM_CARDINAL, 32,
                            uint32_t(data.size()), data.constData());
    }
    xcb_flush(c);
    m_windows << window;
    return window;
}

void X11WindowIconsTest::readOnlyWhenAskedAndRight_data()
{
    QTest::addColumn<QList<uint32_t>>("sides");
    QTest::addColumn<QList<QSize>>("available");

    QTest::newRow("three sizes") << QList<uint32_t>{16, 32, 48}
                                 << QList<QSize>{{16, 16}, {32, 32}, {48, 48}};
    QTest::newRow("one size") << QList<uint32_t>{24} << QList<QSize>{{24, 24}};
    QTest::newRow("no icon") << QList<uint32_t>{} << QList<QSize>{};
}

void X11WindowIconsTest::readOnlyWhenAskedAndRight()
{
    QFETCH(QList<uint32_t>, sides);
    QFETCH(QList<QSize>, available);
    const QRgb colour = qRgba(0x20, 0x80, 0xC0, 0xFF);
    const xcb_window_t window = makeWindow(sides, colour);

    X11WindowIconCache cache(*m_reader);
    const QIcon icon = cache.icon(window);
    QCOMPARE(cache.readCount(), 0); // handing it out reads nothing
    // A second request for the same window must give the same icon, not a new one that would read
    // again.
    QCOMPARE(cache.icon(window).cacheKey(), icon.cacheKey());

    // The count goes from 0 to 1 by the next check, also for a window without an icon: finding out
    // that there is none costs a read too.
    QCOMPARE(icon.isNull(), sides.isEmpty());
    QCOMPARE(cache.readCount(), 1);
    QCOMPARE(icon.availableSizes(), available);
    if (sides.isEmpty())
        return;
    // Sized and scaled as an icon made from the same pictures is.
    QIcon plain;
    for (const uint32_t side : sides) {
        QImage image{int(side), int(side), QImage::Format_ARGB32};
        image.fill(colour);
        plain.addPixmap(QPixmap::fromImage(image));
    }
    // At ratio 2.0 a 16x16 request wants 32 pixels. The three-size icon has such a picture, the
    // 24-pixel one does not, and QIcon does not enlarge pixmaps. So the expected size is taken
    // from a plain QIcon instead of being written out.
    for (const qreal dpr : {1.0, 2.0}) {
        const QPixmap pixmap = icon.pixmap(QSize(16, 16), dpr);
        const QPixmap expected = plain.pixmap(QSize(16, 16), dpr);
        QCOMPARE(pixmap.size(), expected.size());
        QCOMPARE(pixmap.devicePixelRatio(), expected.devicePixelRatio());
        QCOMPARE(pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2), colour);
    }
    QCOMPARE(cache.readCount(), 1); // read once
}

void X11WindowIconsTest::boundedAndHeldIconsKeepTheirPixels()
{
    X11WindowIconCache cache(*m_reader);
    QList<xcb_window_t> windows;
    // The red channel carries the window's index, so a mixed-up icon shows in its colour. Indexes
    // stay distinct only while limit + 8 is at most 256.
    for (int i = 0; i < X11WindowIconCache::limit + 8; ++i)
        windows << makeWindow({32}, qRgb(i, 0x40, 0x40));
    QList<QIcon> held;
    for (const xcb_window_t window : std::as_const(windows))
        held << cache.icon(window);
    // Nothing has been read yet, and icons not read do not count against the limit: all limit + 8
    // are still there.
    QCOMPARE(cache.size(), windows.size());
    for (const QIcon& icon : std::as_const(held))
        QVERIFY(!icon.isNull());
    // The oldest ones were dropped from the cache; what views hold still draws.
    QCOMPARE(cache.readCount(), X11WindowIconCache::limit);
    // All limit + 8 icons were read by the isNull() loop, yet both numbers are the limit:
    // readCount() tells how many read icons are kept, not how many reads took place.
    QCOMPARE(cache.size(), X11WindowIconCache::limit);
    QCOMPARE(held.first().pixmap(32).toImage().pixel(16, 16), qRgb(0, 0x40, 0x40));
    // The first window's entry was dropped, so asking again makes a new icon with another key.
    QVERIFY(cache.icon(windows.first()).cacheKey() != held.first().cacheKey());

    // A window that is gone is forgotten, its held icon keeps its pixels.
    cache.forget(windows.last());
    QCOMPARE(cache.readCount(), X11WindowIconCache::limit - 1);
    QCOMPARE(held.last().pixmap(32).toImage().pixel(16, 16),
             qRgb(int(windows.size()) - 1, 0x40, 0x40));
}

QTEST_MAIN(X11WindowIconsTest)
#include "tst_x11_window_icons.moc"
