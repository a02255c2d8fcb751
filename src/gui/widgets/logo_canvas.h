#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

namespace quorrin {

// A plain drawing surface for one image: background #2b2b2b, no border, no focus
// highlight, so its whole area is drawable. It reports every change of its size, its
// first layout included, through configured.
class LogoCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit LogoCanvas(QWidget* parent);

    // Shows image centred at centre (canvas pixels), in place of the image shown before.
    void show_image(const QPixmap& image, QPoint centre);

    const QPixmap& shown_image() const { return image_; }
    QPoint shown_centre() const { return centre_; }

  signals:
    void configured(int width, int height);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QPixmap image_;
    QPoint centre_;
};

}  // namespace quorrin
