// An error raised in an event callback is reported on standard error and the program goes
// on; value errors are never seen here because the calculation absorbs them.
#include <QPushButton>
#include <QTest>
#include <iostream>
#include <sstream>

#include "core/errors.h"
#include "gui/event_boundary.h"
#include "gui/state/error_report.h"

namespace {

// Raises errors inside key, click and resize handlers and checks that each is reported on
// std::cerr. The handlers run under the QuorrinApplication that main creates, and CapturedErr
// collects the text they cause. Each test shows its widget first, then starts the capture, then
// sends the event. The key and click tests send two events, so the second count proves that
// delivery went on after the first error.
class FailingWidget : public QWidget {
  public:
    int releases = 0;

  protected:
    void keyReleaseEvent(QKeyEvent*) override {
        // Counted before the throw, so a failed call is counted as well.
        ++releases;
        throw quorrin::CatalogueError("STARTNUM row 3 cannot serve as a row number");
    }
    void resizeEvent(QResizeEvent*) override {
        // Only zero width fails, so the ordinary resizes while a widget is shown stay quiet.
        if (width() == 0) {
            throw quorrin::GeometryError("no area");
        }
    }
};

// Captures what is written to std::cerr while it lives.
class CapturedErr {
  public:
    // rdbuf returns the buffer it replaces, which is kept for the destructor to put back.
    CapturedErr() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    ~CapturedErr() { std::cerr.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

  private:
    // Must stay declared before old_: members are initialised in this order, and old_'s
    // initialiser already uses buffer_.
    std::ostringstream buffer_;
    std::streambuf* old_;
};

}  // namespace

class TestEventBoundary : public QObject {
    Q_OBJECT
  private slots:
    void key_release_error_is_reported_and_events_go_on() {
        FailingWidget widget;
        widget.show();
        CapturedErr err;
        QTest::keyRelease(&widget, Qt::Key_A);
        QTest::keyRelease(&widget, Qt::Key_B);
        QCOMPARE(widget.releases, 2);
        const std::string text = err.text();
        QVERIFY2(text.find("Traceback (most recent call last):") != std::string::npos,
                 text.c_str());
        QVERIFY(text.find("CatalogueError: STARTNUM row 3 cannot serve as a row number\n") !=
                std::string::npos);
    }

    void click_handler_error_is_reported() {
        QPushButton button("go");
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            throw std::out_of_range("no propeller at position 12");
        });
        button.show();
        CapturedErr err;
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QVERIFY2(err.text().find("std::out_of_range: no propeller at position 12\n") !=
                     std::string::npos,
                 err.text().c_str());
    }

    void resize_error_is_reported() {
        QWidget window;
        window.resize(100, 100);
        auto* widget = new FailingWidget;
        // The window now owns the widget and deletes it at the end of the test.
        widget->setParent(&window);
        widget->setGeometry(0, 0, 50, 50);
        window.show();
        // Qt holds back resize events for hidden widgets, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CapturedErr err;
        widget->resize(0, 50);
        QCoreApplication::processEvents();
        QVERIFY2(err.text().find("GeometryError: no area\n") != std::string::npos,
                 err.text().c_str());
    }
};

// Written by hand because QTEST_MAIN would create a plain QApplication.
int main(int argc, char** argv) {
    quorrin::QuorrinApplication application(argc, argv);
    TestEventBoundary test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_event_boundary.moc"
