#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>
#include <QWidgetItem>
#include <stdexcept>
#include <string>

namespace quorrin {

// What our Tk-like layouts share: their items, each with that layout's placement options
// (a grid cell, a pack parcel), kept in the order added and deleted with the layout. No
// margins and no spacing of its own; the derived layout sizes and places the items.
template <typename Options>
class ItemLayout : public QLayout {
  public:
    explicit ItemLayout(QWidget* parent) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    ~ItemLayout() override {
        for (const Entry& e : entries_) {
            delete e.item;
        }
    }

    // Items added without options (as QLayout itself may do) get the default ones.
    void addItem(QLayoutItem* item) override {
        entries_.append({item, Options{}});
        invalidate();
    }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
    }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= entries_.size()) {
            return nullptr;
        }
        QLayoutItem* item = entries_.takeAt(index).item;
        invalidate();
        return item;
    }
    int count() const override { return static_cast<int>(entries_.size()); }

  protected:
    struct Entry {
        QLayoutItem* item;
        Options options;
    };

    // Takes widget into the layout (reparenting it to the layout's widget, as QLayout does).
    void add_entry(QWidget* widget, const Options& options, const char* who) {
        if (widget == nullptr) {
            throw std::invalid_argument(std::string(who) + ": null widget");
        }
        addChildWidget(widget);
        entries_.append({new QWidgetItem(widget), options});
        invalidate();
    }

    QList<Entry> entries_;
};

}  // namespace quorrin
