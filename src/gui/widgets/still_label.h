#pragma once

#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace quorrin {

// A label whose style sheet gives it an opaque background covering it whole, painted from a
// picture of itself kept between paints. A label over a plot is repainted with every redraw
// of the plot: laying out and shaping its text each time costs more than the plot's lines.
// The picture is taken anew when the text, size, pixel ratio, font, palette or style changed.
// Only for labels that cover themselves whole: the kept picture replaces what lies beneath.
class StillLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void take_picture();

    QPixmap picture_;
    QString picture_text_;
    QSize picture_size_;
    double picture_ratio_ = 0.0;
    bool taking_ = false;
    bool picture_pending_ = false;
};

}  // namespace quorrin
