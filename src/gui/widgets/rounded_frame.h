#pragma once

#include <QWidget>

namespace quorrin {

// A container painted as an antialiased rounded rectangle in the frame colour of its nesting
// depth (1 + the number of rounded frames around it) in the current appearance mode. It
// repaints on every palette change, so it follows a switch of the appearance mode at once.
class RoundedFrame : public QWidget {
    Q_OBJECT
  public:
    static constexpr double default_corner_radius = 6.0;

    explicit RoundedFrame(QWidget* parent, double corner_radius = default_corner_radius);

    // 1 for a frame directly on a plain widget, 2 inside one rounded frame, and so on.
    int depth() const;

    const double corner_radius;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace quorrin
