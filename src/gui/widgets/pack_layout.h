#pragma once

#include <QLayout>

#include "gui/widgets/grid_layout.h"  // Pad
#include "gui/widgets/item_layout.h"

namespace quorrin {

// How a packed widget uses its parcel, as in Tk's pack -side top.
// expand: the widget's parcel takes an equal share of the spare height.
// fill_x / fill_y: the widget stretches to the parcel's width / height (less padding);
// otherwise it keeps its natural size, centred.
struct PackItem {
    Pad padx{};
    Pad pady{};
    bool expand = false;
    bool fill_x = false;
    bool fill_y = false;
    int ipadx = 0;  // added on each side to the natural width
    int ipady = 0;  // added on each side to the natural height
};

// Stacks widgets from the top, in the order added. Each parcel is the widget's natural height
// plus its vertical padding; the spare height (layout height less all parcels) is shared
// equally among the expanding widgets, whatever their natural sizes (the remainder goes to the
// later ones). When the layout is too short, the later parcels are cut first. No margins, no
// spacing of its own.
class PackLayout : public ItemLayout<PackItem> {
    Q_OBJECT
  public:
    explicit PackLayout(QWidget* parent);

    void addWidget(QWidget* widget, const PackItem& options);

    // QLayout
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override;

  private:
    QSize natural(const Entry& entry) const;
};

}  // namespace quorrin
