/*
 * Keeps widgets at positions and sizes derived from their parent's contents rectangle, without a
 * QLayout. place() finds or creates the parent's one manager object, which stores the placement,
 * applies it at once and applies it again from an event filter whenever the parent resizes.
 * forget_placement() drops the stored entry, so later resizes leave the widget where it is. The
 * manager is a QObject child of the parent and is destroyed with it.
 */
#include "gui/widgets/placement.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <stdexcept>

namespace quorrin {

namespace {

// Tk rounds placed coordinates and sizes half away from zero.
int round_half_away(double v) {
    return static_cast<int>(std::lround(v));
}

// Looks after all placed children of one parent: re-places them whenever the parent resizes.
class PlacementManager : public QObject {
  public:
    explicit PlacementManager(QWidget* parent) : QObject(parent), parent_(parent) {
        setObjectName(QStringLiteral("quorrin_placement_manager"));
        parent->installEventFilter(this);
    }

    // The manager is found by its type among the parent's direct children, so no separate registry
    // has to be kept in step. Without create, a parent that has no manager gives null.
    static PlacementManager* of(QWidget* parent, bool create) {
        for (QObject* child : parent->children()) {
            if (auto* m = dynamic_cast<PlacementManager*>(child)) {
                return m;
            }
        }
        return create ? new PlacementManager(parent) : nullptr;
    }

    void set(QWidget* child, const Placement& p) {
        for (Item& item : items_) {
            if (item.widget == child) {
                item.placement = p;
                apply(item);
                return;
            }
        }
        items_.append({child, p});
        apply(items_.back());
    }

    void remove(QWidget* child) {
        items_.removeIf([child](const Item& item) { return item.widget == child; });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent_ && event->type() == QEvent::Resize) {
            // A QPointer turns null when its widget is deleted; such entries are dropped before
            // the loop.
            items_.removeIf([](const Item& item) { return item.widget.isNull(); });
            for (const Item& item : items_) {
                apply(item);
            }
        }
        // False passes the event on, so the parent still handles its own resize.
        return false;
    }

  private:
    struct Item {
        QPointer<QWidget> widget;
        Placement placement;
    };

    void apply(const Item& item) const {
        QWidget* w = item.widget.data();
        // A child since moved to another parent keeps its entry but is skipped: this area is not
        // its own.
        if (w == nullptr || w->parentWidget() != parent_) {
            return;
        }
        const Placement& p = item.placement;
        const QRect area = parent_->contentsRect();
        // A widget without a size hint reports -1 by -1, which is raised to 0 here.
        const QSize hint = w->sizeHint().expandedTo(QSize(0, 0));
        const int width = p.relwidth ? round_half_away(*p.relwidth * area.width()) : hint.width();
        const int height =
            p.relheight ? round_half_away(*p.relheight * area.height()) : hint.height();
        // The offset is added before rounding. In an area 201 wide, relx 0.5 with x 0 gives 100.5,
        // so 101; a widget 51 wide anchored n then starts at 101 - 25 = 76.
        int x = round_half_away(p.relx * area.width() + p.x);
        int y = round_half_away(p.rely * area.height() + p.y);
        switch (p.anchor) {
            case Anchor::nw:
                break;
            case Anchor::n:
                x -= width / 2;
                break;
            case Anchor::ne:
                x -= width;
                break;
            case Anchor::w:
                y -= height / 2;
                break;
            case Anchor::center:
                x -= width / 2;
                y -= height / 2;
                break;
            case Anchor::e:
                x -= width;
                y -= height / 2;
                break;
            case Anchor::sw:
                y -= height;
                break;
            case Anchor::s:
                x -= width / 2;
                y -= height;
                break;
            case Anchor::se:
                x -= width;
                y -= height;
                break;
        }
        // x and y count from the corner of the contents rectangle, so its offset within the parent
        // is added last.
        w->setGeometry(area.x() + x, area.y() + y, std::max(0, width), std::max(0, height));
    }

    QWidget* parent_;
    QList<Item> items_;
};

}  // namespace

void place(QWidget* child, const Placement& placement) {
    if (child == nullptr || child->parentWidget() == nullptr) {
        throw std::invalid_argument("place: the widget needs a parent to be placed in");
    }
    PlacementManager::of(child->parentWidget(), true)->set(child, placement);
    // As a layout does: a child added to a visible parent is shown unless hidden on purpose.
    if (child->parentWidget()->isVisible() && child->isHidden() &&
        !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        child->show();
    }
}

void forget_placement(QWidget* child) {
    if (child == nullptr || child->parentWidget() == nullptr) {
        return;
    }
    if (PlacementManager* m = PlacementManager::of(child->parentWidget(), false)) {
        m->remove(child);
    }
}

}  // namespace quorrin
