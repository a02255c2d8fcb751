/*
 * Stacks items from top to bottom in the order they were added, each in a parcel as wide as the
 * layout. The size hint and the placement both start from natural(), so the height asked for
 * matches the height handed out. Placement takes two passes: one sums the heights and counts the
 * expanding items, the next cuts the parcels and sets each widget inside its own. Empty items,
 * such as hidden widgets, take no room.
 */
#include "gui/widgets/pack_layout.h"

#include <QWidget>
#include <algorithm>
#include <stdexcept>

namespace quorrin {

PackLayout::PackLayout(QWidget* parent) : ItemLayout(parent) {}

void PackLayout::addWidget(QWidget* widget, const PackItem& options) {
    add_entry(widget, options, "PackLayout::addWidget");
}

// The widget's natural size with its internal padding, without its outer padding.
QSize PackLayout::natural(const Entry& e) const {
    const QSize hint = e.item->sizeHint();
    return QSize(std::max(0, hint.width()) + 2 * e.options.ipadx,
                 std::max(0, hint.height()) + 2 * e.options.ipady);
}

QSize PackLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) {
            continue;
        }
        const QSize n = natural(e);
        width = std::max(width, n.width() + e.options.padx.total());
        height += n.height() + e.options.pady.total();
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize PackLayout::minimumSize() const {
    return sizeHint();
}

Qt::Orientations PackLayout::expandingDirections() const {
    return Qt::Horizontal | Qt::Vertical;
}

void PackLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();

    int used = 0;
    int expanding = 0;
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) {
            continue;
        }
        used += natural(e).height() + e.options.pady.total();
        if (e.options.expand) {
            ++expanding;
        }
    }
    const int spare = std::max(0, area.height() - used);

    int top = area.y();
    const int bottom = area.y() + area.height();
    int share_index = 0;
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) {
            continue;
        }
        const PackItem& o = e.options;
        const QSize n = natural(e);
        int parcel = n.height() + o.pady.total();
        if (o.expand) {
            // Equal shares; floor edges put the remainder on the later items.
            const long long before = static_cast<long long>(spare) * share_index / expanding;
            // With 10 spare pixels and three expanding items the edges fall at 0, 3, 6 and 10,
            // giving shares of 3, 3 and 4. The divisor cannot be zero here, since the first pass
            // counted this very item.
            const long long after = static_cast<long long>(spare) * (share_index + 1) / expanding;
            parcel += static_cast<int>(after - before);
            ++share_index;
        }
        // In a short area earlier items keep their height and later ones get the rest: two parcels
        // of 40 in a height of 60 become 40 and 20.
        parcel = std::clamp(parcel, 0, std::max(0, bottom - top));

        const int room_w = std::max(0, area.width() - o.padx.total());
        const int w = o.fill_x ? room_w : std::min(n.width(), room_w);
        const int x = area.x() + o.padx.before + (room_w - w) / 2;
        const int room_h = std::max(0, parcel - o.pady.total());
        // Without expand the parcel has no height beyond the natural one, so fill_y then changes
        // nothing.
        const int h = o.fill_y ? room_h : std::min(n.height(), room_h);
        const int y = top + o.pady.before + (room_h - h) / 2;
        if (QWidget* widget = e.item->widget()) {
            widget->setGeometry(x, y, w, h);
        } else {
            e.item->setGeometry(QRect(x, y, w, h));
        }
        top += parcel;
    }
}

}  // namespace quorrin
