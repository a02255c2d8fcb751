// The Tk-like geometry helpers: uniform grid cells, stickiness and paddings, pack's equal
// share of spare height, and relative placement that follows the parent's size.
#include <QApplication>
#include <QTest>
#include <stdexcept>

#include "gui/widgets/grid_layout.h"
#include "gui/widgets/pack_layout.h"
#include "gui/widgets/placement.h"

using namespace quorrin;

namespace {

// A widget with a fixed natural size.
class Box : public QWidget {
  public:
    Box(QWidget* parent, QSize hint) : QWidget(parent), hint_(hint) {}
    // A plain QWidget without a layout reports an invalid size hint, so the override gives each
    // test a known natural size from which its expected numbers are worked out.
    QSize sizeHint() const override { return hint_; }

  private:
    QSize hint_;
};

}  // namespace

// Every slot builds its own widgets, so the tests share no state and can run alone. A slot with a
// partner named with _data runs once for each row that partner adds.
class TestLayouts : public QObject {
    Q_OBJECT

  private slots:
    void grid_cells_are_uniform_data();
    void grid_cells_are_uniform();
    void grid_sticky_data();
    void grid_sticky();
    void grid_padding();
    void grid_minimum_size();
    void grid_refuses_cells_outside();
    void pack_shares_spare_height_equally();
    void pack_without_expand_and_too_short();
    void placement_anchors_data();
    void placement_anchors();
    void placement_follows_resize_and_keeps_stacking();
    void placement_needs_a_parent();
};

// 800 x 300 divides evenly by 8 columns and 3 rows; 1550 x 920 leaves a remainder both ways; at 13
// x 5 a cell is only one or two pixels wide and high, so a rounding slip would show at once.
void TestLayouts::grid_cells_are_uniform_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("divisible") << QSize(800, 300);
    QTest::newRow("remainders") << QSize(1550, 920);
    QTest::newRow("small") << QSize(13, 5);
}

void TestLayouts::grid_cells_are_uniform() {
    QFETCH(QSize, size);
    QWidget parent;
    auto* grid = new GridLayout(&parent, 3, 8);
    QList<Box*> boxes;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Very different natural sizes must not make any column or row wider.
            auto* b = new Box(&parent, QSize(r == 1 && c == 2 ? 9 : 1, c == 5 ? 4 : 1));
            grid->addWidget(b, GridCell{.row = r, .column = c, .sticky = sticky::nsew});
            boxes.append(b);
        }
    }
    // Setting the geometry on the layout itself places the children directly, so the parent need
    // not be shown or resized.
    grid->setGeometry(QRect(QPoint(0, 0), size));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 8; ++c) {
            const QRect g = boxes[r * 8 + c]->geometry();
            // Edges, not widths, are rounded down, so each cell ends exactly where the next
            // begins. At width 1550, column 0 runs from 0 to 193 and column 1 from 193 to 387, one
            // pixel wider, with no gap or overlap. The far edge is taken as x plus width because
            // QRect::right() is one pixel less.
            QCOMPARE(g.x(), size.width() * c / 8);
            QCOMPARE(g.x() + g.width(), size.width() * (c + 1) / 8);
            QCOMPARE(g.y(), size.height() * r / 3);
            QCOMPARE(g.y() + g.height(), size.height() * (r + 1) / 3);
        }
    }
    // A span of 3 of 8 columns is three eighths of the width, whole-pixel edges.
    QCOMPARE(grid->cellRect(QRect(QPoint(0, 0), size), 0, 0, 1, 3).width(), size.width() * 3 / 8);
}

void TestLayouts::grid_sticky_data() {
    QTest::addColumn<unsigned>("stick");
    QTest::addColumn<QRect>("expected");
    // A 40 x 20 widget in a 100 x 80 cell.
    QTest::newRow("none: centred") << sticky::none << QRect(30, 30, 40, 20);
    QTest::newRow("e") << sticky::e << QRect(60, 30, 40, 20);
    QTest::newRow("w") << sticky::w << QRect(0, 30, 40, 20);
    QTest::newRow("n") << sticky::n << QRect(30, 0, 40, 20);
    QTest::newRow("s") << sticky::s << QRect(30, 60, 40, 20);
    QTest::newRow("se") << (sticky::s | sticky::e) << QRect(60, 60, 40, 20);
    // Opposite sides together stretch the widget along that axis; the other axis keeps the natural
    // size and is centred, here at (80 - 20) / 2 = 30.
    QTest::newRow("ew") << sticky::ew << QRect(0, 30, 100, 20);
    QTest::newRow("ns") << sticky::ns << QRect(30, 0, 40, 80);
    QTest::newRow("nsew") << sticky::nsew << QRect(0, 0, 100, 80);
}

void TestLayouts::grid_sticky() {
    QFETCH(unsigned, stick);
    QFETCH(QRect, expected);
    QWidget parent;
    auto* grid = new GridLayout(&parent, 2, 2);
    auto* b = new Box(&parent, QSize(40, 20));
    // The last cell of the 2 x 2 grid starts at (100, 80), so the expected rectangles, written
    // relative to the cell, are shifted by that much. A layout that ignored the cell's own offset
    // would fail here.
    grid->addWidget(b, GridCell{.row = 1, .column = 1, .sticky = stick});
    grid->setGeometry(QRect(0, 0, 200, 160));
    QCOMPARE(b->geometry(), expected.translated(100, 80));
}

void TestLayouts::grid_padding() {
    QWidget parent;
    auto* grid = new GridLayout(&parent, 1, 3);
    auto* filled = new Box(&parent, QSize(10, 10));
    auto* lopsided = new Box(&parent, QSize(10, 10));
    auto* padded = new Box(&parent, QSize(40, 20));
    grid->addWidget(
        filled, GridCell{.row = 0, .column = 0, .sticky = sticky::nsew, .padx = 50, .pady = 30});
    grid->addWidget(lopsided, GridCell{.row = 0,
                                       .column = 1,
                                       .sticky = sticky::nsew,
                                       .padx = Pad(10, 20),
                                       .pady = Pad(0, 40)});
    grid->addWidget(padded, GridCell{.row = 0,
                                     .column = 2,
                                     .sticky = sticky::e,
                                     .padx = 15,
                                     .pady = 15,
                                     .ipadx = 5,
                                     .ipady = 2});
    grid->setGeometry(QRect(0, 0, 600, 200));
    // Each column is 200 wide. A single padding value counts on both sides: 200 - 2 * 50 = 100
    // wide and 200 - 2 * 30 = 140 high.
    QCOMPARE(filled->geometry(), QRect(50, 30, 100, 140));
    // A pair gives the leading side first, then the trailing one: x is 200 + 10, the width 200 -
    // 10 - 20 = 170 and the height 200 - 0 - 40 = 160.
    QCOMPARE(lopsided->geometry(), QRect(210, 0, 170, 160));
    // Stuck east: against the right padding, natural size plus internal padding on each side.
    QCOMPARE(padded->geometry(), QRect(600 - 15 - 50, 100 - 12, 50, 24));
}

void TestLayouts::grid_minimum_size() {
    QWidget parent;
    auto* grid = new GridLayout(&parent, 3, 2);
    grid->addWidget(new Box(&parent, QSize(30, 10)),
                    GridCell{.row = 0, .column = 0, .padx = 15, .pady = 15});  // 60 x 40
    grid->addWidget(new Box(&parent, QSize(100, 7)),
                    GridCell{.row = 1, .column = 0, .columnspan = 2});  // 50 a column
    grid->addWidget(new Box(&parent, QSize(20, 90)),
                    GridCell{.row = 0, .column = 1, .rowspan = 3, .ipady = 1});  // 92 / 3 -> 31
    // Every column as wide as the widest need, every row as high as the highest.
    QCOMPARE(grid->minimumSize(), QSize(2 * 60, 3 * 40));
    // Showing the parent makes its installed layout enforce the minimum. The check is a lower
    // bound because the window system may make a window larger.
    parent.show();
    QVERIFY(parent.width() >= 120 && parent.height() >= 120);
}

void TestLayouts::grid_refuses_cells_outside() {
    QWidget parent;
    GridLayout grid(nullptr, 3, 8);
    Box b(&parent, QSize(1, 1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             grid.addWidget(&b, GridCell{.row = 0, .column = 6, .columnspan = 3}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, grid.addWidget(&b, GridCell{.row = 3}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, grid.addWidget(&b, GridCell{.rowspan = 0}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, grid.addWidget(nullptr, GridCell{}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GridLayout(nullptr, -1, 2));
    // A refused widget must leave no item behind, so a caller that catches the exception still has
    // the grid as it was.
    QCOMPARE(grid.count(), 0);
}

void TestLayouts::pack_shares_spare_height_equally() {
    QWidget parent;
    auto* pack = new PackLayout(&parent);
    auto* small = new Box(&parent, QSize(50, 50));
    auto* large = new Box(&parent, QSize(80, 150));
    const PackItem both{.padx = 15, .pady = 15, .expand = true, .fill_x = true, .fill_y = true};
    pack->addWidget(small, both);
    pack->addWidget(large, both);
    // Widths take the largest padded need, heights add up: 80 + 180 = 260.
    QCOMPARE(pack->minimumSize(), QSize(80 + 30, 50 + 30 + 150 + 30));

    // Spare 400 - 260 = 140: each parcel grows by 70, not in proportion to its size.
    pack->setGeometry(QRect(0, 0, 300, 400));
    QCOMPARE(small->geometry(), QRect(15, 15, 270, 50 + 70));
    QCOMPARE(large->geometry(), QRect(15, 150 + 15, 270, 150 + 70));

    // An odd spare: the later item takes the extra pixel.
    pack->setGeometry(QRect(0, 0, 300, 401));
    // The spare is now 141, split 70 and 71, so the small widget stays at 120 and the large one
    // gets 150 + 71 = 221. Together the parcels fill the height exactly.
    QCOMPARE(small->height(), 120);
    QCOMPARE(large->height(), 221);
    QCOMPARE(large->geometry().bottom(), 401 - 15 - 1);
}

void TestLayouts::pack_without_expand_and_too_short() {
    QWidget parent;
    auto* pack = new PackLayout(&parent);
    auto* fixed = new Box(&parent, QSize(40, 20));
    auto* grows = new Box(&parent, QSize(40, 20));
    pack->addWidget(fixed, PackItem{.pady = 5});  // keeps its natural size, centred
    pack->addWidget(grows, PackItem{.expand = true, .fill_x = true});
    pack->setGeometry(QRect(0, 0, 100, 130));
    // Without expand the parcel is just 20 + 2 * 5 = 30 high, and without fill_x the widget is
    // centred at (100 - 40) / 2 = 30.
    QCOMPARE(fixed->geometry(), QRect(30, 5, 40, 20));
    // Its parcel is 20 + 80 spare; not filling y, it stays 20 high centred in it.
    QCOMPARE(grows->geometry(), QRect(0, 30 + 40, 100, 20));

    // Too short: the later parcel is cut first.
    pack->setGeometry(QRect(0, 0, 100, 40));
    // The first parcel still takes its full 30 of the 40 pixels; the second gets the remaining 10,
    // and its widget shrinks below its natural 20 to fit.
    QCOMPARE(fixed->geometry(), QRect(30, 5, 40, 20));
    QCOMPARE(grows->geometry().height(), 10);
}

void TestLayouts::placement_anchors_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QPoint>("at_400x300");
    QTest::addColumn<QPoint>("at_601x101");
    // A 40 x 20 widget placed at relative (0.5, 0.5).
    QTest::newRow("nw") << int(Anchor::nw) << QPoint(200, 150) << QPoint(301, 51);
    QTest::newRow("n") << int(Anchor::n) << QPoint(180, 150) << QPoint(281, 51);
    QTest::newRow("ne") << int(Anchor::ne) << QPoint(160, 150) << QPoint(261, 51);
    QTest::newRow("w") << int(Anchor::w) << QPoint(200, 140) << QPoint(301, 41);
    // The anchor names the point of the child that lands on the relative position. At 601 x 101
    // that position is (301, 51), and a centred 40 x 20 child starts half its size back, at (281,
    // 41).
    QTest::newRow("center") << int(Anchor::center) << QPoint(180, 140) << QPoint(281, 41);
    QTest::newRow("e") << int(Anchor::e) << QPoint(160, 140) << QPoint(261, 41);
    QTest::newRow("sw") << int(Anchor::sw) << QPoint(200, 130) << QPoint(301, 31);
    QTest::newRow("s") << int(Anchor::s) << QPoint(180, 130) << QPoint(281, 31);
    QTest::newRow("se") << int(Anchor::se) << QPoint(160, 130) << QPoint(261, 31);
}

void TestLayouts::placement_anchors() {
    QFETCH(int, anchor);
    QFETCH(QPoint, at_400x300);
    QFETCH(QPoint, at_601x101);
    QWidget parent;
    parent.resize(400, 300);
    // A visible widget gets its resize event during resize(), while a hidden one gets it only when
    // shown. The check right after the later resize relies on this.
    parent.show();
    auto* child = new Box(&parent, QSize(40, 20));
    // With no relative width or height given, the child takes its natural 40 x 20 at both parent
    // sizes.
    place(child, Placement{.relx = 0.5, .rely = 0.5, .anchor = static_cast<Anchor>(anchor)});
    QCOMPARE(child->geometry(), QRect(at_400x300, QSize(40, 20)));
    parent.resize(601, 101);  // 300.5 and 50.5 round away from zero
    QCOMPARE(child->geometry(), QRect(at_601x101, QSize(40, 20)));
}

void TestLayouts::placement_follows_resize_and_keeps_stacking() {
    QWidget parent;
    parent.resize(500, 100);
    parent.show();
    auto* left = new Box(&parent, QSize(10, 10));
    auto* right = new Box(&parent, QSize(10, 10));
    // The right child is placed first although it was created last, so the order of placing
    // differs from the stacking order.
    place(right, Placement{.relx = 0.8, .rely = 0, .relwidth = 0.2, .relheight = 1.0});
    place(left, Placement{.relx = 0, .rely = 0, .relwidth = 0.8, .relheight = 1.0});
    QCOMPARE(left->geometry(), QRect(0, 0, 400, 100));
    QCOMPARE(right->geometry(), QRect(400, 0, 100, 100));

    parent.resize(250, 60);
    QCOMPARE(left->geometry(), QRect(0, 0, 200, 60));
    QCOMPARE(right->geometry(), QRect(200, 0, 50, 60));

    // Placing again replaces the placement; overlapping, the later child stays on top.
    place(left, Placement{.relx = 0, .rely = 0, .relwidth = 1.0, .relheight = 1.0, .x = 5});
    QCOMPARE(left->geometry(), QRect(5, 0, 250, 60));
    // The left child now covers x from 5 to 255 and overlaps the right one from 200 on. Had
    // placing raised it, it would be found at 220 instead. childAt passes over hidden widgets, and
    // children created after their parent is shown start hidden, so this also needs place to have
    // shown the right one.
    QCOMPARE(parent.childAt(220, 30), right);

    // A deleted child is simply dropped; a forgotten one keeps its geometry.
    delete right;
    forget_placement(left);
    // This resize must not touch the deleted child, and a placement still in force would make the
    // left one 300 x 300.
    parent.resize(300, 300);
    QCOMPARE(left->geometry(), QRect(5, 0, 250, 60));
}

// Relative positions are resolved against the parent's size, so a child without a parent is
// refused, with the same exception as a null child.
void TestLayouts::placement_needs_a_parent() {
    Box orphan(nullptr, QSize(1, 1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, place(&orphan, Placement{}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, place(nullptr, Placement{}));
}

// The macro supplies a main that creates the application object first, which must exist before any
// QWidget is built.
QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
