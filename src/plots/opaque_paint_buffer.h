#pragma once

#include <qcustomplot.h>
#include <QColor>
#include <QImage>

namespace quorrin {

// A paint buffer without transparency for a canvas whose background is one opaque colour:
// a clear fills it with that background whatever colour is asked for, and the buffer is
// an image without an alpha channel. So the canvas need not fill its background before
// drawing the buffer, and drawing it onto the window is a plain copy instead of a blend.
// Only for a canvas whose layers all share this one buffer: a layer above it in a buffer
// of its own would lose everything under it.
class OpaquePaintBuffer : public QCPAbstractPaintBuffer {
  public:
    OpaquePaintBuffer(const QSize& size, double device_pixel_ratio, const QColor& background);

    QCPPainter* startPainting() override;
    void draw(QCPPainter* painter) const override;
    void clear(const QColor& color) override;

  protected:
    void reallocateBuffer() override;

  private:
    QColor background_;
    QImage image_;
};

}  // namespace quorrin
