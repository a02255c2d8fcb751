#include "gui/widgets/grid_layout.h"

#include <QWidget>
#include <algorithm>
#include <stdexcept>

namespace quorrin {

namespace {

// Edge i of count equal parts of a length starting at origin; the parts differ by at most one
// and the longer ones come last.
int edge(int origin, int length, int i, int count) {
    return origin + static_cast<int>(static_cast<long long>(length) * i / count);
}

// Ceiling of a / b for a >= 0, b > 0.
int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

// One axis of a widget within its cell: start and length, given the cell's start and length,
// the paddings, the natural length and which of the two sides it is stuck to.
std::pair<int, int> fit(int start, int length, const Pad& pad, int natural, bool to_start,
                        bool to_end) {
    const int room = std::max(0, length - pad.total());
    const int begin = start + pad.before;
    if (to_start && to_end) {
        return {begin, room};
    }
    const int size = std::min(natural, room);
    if (to_start) {
        return {begin, size};
    }
    if (to_end) {
        return {begin + room - size, size};
    }
    return {begin + (room - size) / 2, size};
}

}  // namespace

GridLayout::GridLayout(QWidget* parent, int rows, int columns)
    : ItemLayout(parent), rows_(rows), columns_(columns) {
    if (rows < 0 || columns < 0) {
        throw std::invalid_argument("a grid needs a non-negative number of rows and columns");
    }
}

void GridLayout::addWidget(QWidget* widget, const GridCell& cell) {
    if (cell.row < 0 || cell.column < 0 || cell.rowspan < 1 || cell.columnspan < 1 ||
        cell.row + cell.rowspan > rows_ || cell.column + cell.columnspan > columns_) {
        throw std::invalid_argument("GridLayout::addWidget: cell outside the grid");
    }
    add_entry(widget, cell, "GridLayout::addWidget");
}

const GridCell* GridLayout::cellOf(const QWidget* widget) const {
    for (const Entry& e : entries_) {
        if (e.item->widget() == widget) {
            return &e.options;
        }
    }
    return nullptr;
}

QRect GridLayout::cellRect(const QRect& area, int row, int column, int rowspan,
                           int columnspan) const {
    const int left = edge(area.x(), area.width(), column, columns_);
    const int right = edge(area.x(), area.width(), column + columnspan, columns_);
    const int top = edge(area.y(), area.height(), row, rows_);
    const int bottom = edge(area.y(), area.height(), row + rowspan, rows_);
    return QRect(left, top, right - left, bottom - top);
}

QSize GridLayout::needed() const {
    // In one uniform group every row is as high as the most demanding one, a spanning widget
    // asking each of its rows for an equal part; columns alike.
    int row_height = 0;
    int column_width = 0;
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) {
            continue;
        }
        const QSize hint = e.item->sizeHint();
        const int w = hint.width() + 2 * e.options.ipadx + e.options.padx.total();
        const int h = hint.height() + 2 * e.options.ipady + e.options.pady.total();
        column_width = std::max(column_width, ceil_div(std::max(0, w), e.options.columnspan));
        row_height = std::max(row_height, ceil_div(std::max(0, h), e.options.rowspan));
    }
    const QMargins m = contentsMargins();
    return QSize(column_width * columns_ + m.left() + m.right(),
                 row_height * rows_ + m.top() + m.bottom());
}

QSize GridLayout::sizeHint() const {
    return needed();
}

QSize GridLayout::minimumSize() const {
    return needed();
}

Qt::Orientations GridLayout::expandingDirections() const {
    return Qt::Horizontal | Qt::Vertical;
}

void GridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (rows_ == 0 || columns_ == 0) {
        return;
    }
    const QRect area = contentsRect();
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) {
            continue;
        }
        const GridCell& c = e.options;
        const QRect cell = cellRect(area, c.row, c.column, c.rowspan, c.columnspan);
        const QSize hint = e.item->sizeHint();
        const auto [x, w] = fit(cell.x(), cell.width(), c.padx, hint.width() + 2 * c.ipadx,
                                (c.sticky & sticky::w) != 0, (c.sticky & sticky::e) != 0);
        const auto [y, h] = fit(cell.y(), cell.height(), c.pady, hint.height() + 2 * c.ipady,
                                (c.sticky & sticky::n) != 0, (c.sticky & sticky::s) != 0);
        // Past the item's alignment logic: the widget gets exactly this rectangle.
        if (QWidget* widget = e.item->widget()) {
            widget->setGeometry(x, y, w, h);
        } else {
            e.item->setGeometry(QRect(x, y, w, h));
        }
    }
}

}  // namespace quorrin
