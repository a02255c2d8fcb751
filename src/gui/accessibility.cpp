/*
 * Gives screen readers an interface for the window's own widgets, chosen by class name in a
 * factory that Qt calls when a widget is first asked for one. The chart interface stores no text:
 * each query finds the PlotSpeech child of the canvas and puts its current view into words, so a
 * redraw only has to replace that view. Qt keeps an interface once it is made, so a widget asked
 * before the factory is installed stays with the default one.
 */
#include "gui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <algorithm>

#include "gui/widgets/accessible_text.h"

namespace quorrin {

namespace {

// Empty when the canvas has no PlotSpeech or its view is not set yet, so a query before the first
// redraw is harmless.
QString brief_description(const QWidget* canvas) {
    const PlotSpeech* speech = PlotSpeech::of(canvas);
    return speech != nullptr && speech->view
               ? QString::fromStdString(describe_plot_briefly(*speech->view))
               : QString();
}

QString full_description(const QWidget* canvas) {
    const PlotSpeech* speech = PlotSpeech::of(canvas);
    return speech != nullptr && speech->view ? QString::fromStdString(describe_plot(*speech->view))
                                             : QString();
}

// A plot: a chart named by its canvas' accessible name, described briefly, whose read-only
// text is the whole description.
class AccessibleChart : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit AccessibleChart(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Chart) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) {
            return brief_description(widget());
        }
        return QAccessibleWidget::text(t);
    }
    // The cast matters: with two base classes, the text interface lies at a different address from
    // the object's start, and a void pointer can't be adjusted later.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // A negative end means the end of the text. Start is clamped first, so end can't fall before
    // it: with 10 characters, (4, -1) gives the last six and (8, 3) gives nothing.
    QString text(int startOffset, int endOffset) const override {
        const QString all = full_description(widget());
        const int size = static_cast<int>(all.size());
        const int start = std::clamp(startOffset, 0, size);
        const int end = endOffset < 0 ? size : std::clamp(endOffset, start, size);
        return all.mid(start, end - start);
    }
    int characterCount() const override {
        return static_cast<int>(full_description(widget()).size());
    }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One run without attributes spans the whole text, whatever offset is asked for.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }
};

// Asked for each class of an object from the most derived one up, before Qt's own factory
// (installed earlier, so asked later), which this one overrides for QLineEdit.
QAccessibleInterface* quorrin_interfaces(const QString& class_name, QObject* object) {
    // The widget check is what makes the static_cast below valid.
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (class_name == QLatin1String("QLineEdit")) {
        return new AccessibleLineEdit(widget);
    }
    // These names must match the meta-object's, namespace included; a renamed class would silently
    // lose its interface.
    if (class_name == QLatin1String("quorrin::ResultValue")) {
        return new AccessibleResultValue(widget);
    }
    if (class_name == QLatin1String("quorrin::ResultAnnouncer")) {
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    if (class_name == QLatin1String("quorrin::FigureCanvas")) {
        return new AccessibleChart(widget);
    }
    // A plain top-level widget would be a filler, whose title no screen reader reads.
    if (class_name == QLatin1String("quorrin::App") ||
        class_name == QLatin1String("quorrin::FinderWindow")) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    if (class_name == QLatin1String("quorrin::titled_input_list") ||
        class_name == QLatin1String("quorrin::titled_label_table") ||
        class_name == QLatin1String("quorrin::propFrame")) {
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    }
    // Null lets Qt try its other factories, then the next base class.
    return nullptr;
}

}  // namespace

void install_accessible_interfaces() {
    QAccessible::installFactory(quorrin_interfaces);
}

PlotSpeech::PlotSpeech(QWidget* canvas) : QObject(canvas) {}

// Direct children only, so a PlotSpeech deeper in the widget tree is not mistaken for this canvas'
// own.
const PlotSpeech* PlotSpeech::of(const QWidget* canvas) {
    return canvas != nullptr
               ? canvas->findChild<const PlotSpeech*>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

}  // namespace quorrin
