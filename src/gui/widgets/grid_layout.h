#pragma once

#include <QLayout>

#include "gui/widgets/item_layout.h"

namespace quorrin {

// Sides of a cell that a widget is stuck to, as in Tk's grid: stuck to two opposite sides it
// stretches between them; stuck to one it keeps its natural size against that side; stuck to
// neither it keeps its natural size centred on that axis.
namespace sticky {
constexpr unsigned none = 0;
constexpr unsigned n = 1;
constexpr unsigned s = 2;
constexpr unsigned e = 4;
constexpr unsigned w = 8;
constexpr unsigned ns = n | s;
constexpr unsigned ew = e | w;
constexpr unsigned nsew = n | s | e | w;
}  // namespace sticky

// Padding before and after a widget along one axis (left and right, or top and bottom).
// One number pads both sides alike.
struct Pad {
    int before = 0;
    int after = 0;
    constexpr Pad() = default;
    constexpr Pad(int both) : before(both), after(both) {}  // NOLINT: implicit on purpose
    constexpr Pad(int before_, int after_) : before(before_), after(after_) {}
    constexpr int total() const { return before + after; }
};

// Where and how a widget sits in the grid, with designated initialisers, e.g.
//   GridCell{.row = 0, .column = 3, .columnspan = 2, .sticky = sticky::nsew, .pady = 30}
// padx/pady: outer padding, space kept free between the cell's edges and the widget.
// ipadx/ipady: internal padding, added on each side to the widget's natural size.
struct GridCell {
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    unsigned sticky = sticky::none;
    Pad padx{};
    Pad pady{};
    int ipadx = 0;
    int ipady = 0;
};

// A grid of equally weighted rows and columns, each axis in one uniform group: every row is
// exactly 1/rows of the layout's height and every column 1/columns of its width, whatever the
// contents (the rounding remainder goes to the later rows and columns, cell edges at
// floor(i * size / count)). The layout asks for at least what its largest cell needs on every
// row and column. It has no margins and no spacing of its own.
class GridLayout : public ItemLayout<GridCell> {
    Q_OBJECT
  public:
    // Installs itself as the layout of parent (when given). Throws std::invalid_argument for a
    // negative row or column count.
    GridLayout(QWidget* parent, int rows, int columns);

    // Adds a widget (reparenting it to the layout's widget, as QLayout does) in the given cell.
    // Throws std::invalid_argument when the cell lies outside the grid or has no extent.
    void addWidget(QWidget* widget, const GridCell& cell);

    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }
    // The cell settings of a widget in this layout, or nullptr.
    const GridCell* cellOf(const QWidget* widget) const;
    // The rectangle of a span of cells within a layout rectangle (without paddings).
    QRect cellRect(const QRect& area, int row, int column, int rowspan = 1,
                   int columnspan = 1) const;

    // QLayout
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override;

  private:
    QSize needed() const;

    int rows_;
    int columns_;
};

}  // namespace quorrin
