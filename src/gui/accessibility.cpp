#include "gui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "gui/widgets/accessible_text.h"

namespace quorrin {

namespace {

// Asked for each class of an object from the most derived one up, before Qt's own factory
// (installed earlier, so asked later), which this one overrides for QLineEdit.
QAccessibleInterface* quorrin_interfaces(const QString& class_name, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (class_name == QLatin1String("QLineEdit")) {
        return new AccessibleLineEdit(widget);
    }
    if (class_name == QLatin1String("quorrin::ResultValue")) {
        return new AccessibleResultValue(widget);
    }
    if (class_name == QLatin1String("quorrin::ResultAnnouncer")) {
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    if (class_name == QLatin1String("quorrin::FigureCanvas")) {
        return new QAccessibleWidget(widget, QAccessible::Chart);
    }
    return nullptr;
}

}  // namespace

void install_accessible_interfaces() {
    QAccessible::installFactory(quorrin_interfaces);
}

}  // namespace quorrin
