/*
 * Keeps a canvas' pixels in one opaque image, which is refilled with the background on every clear
 * and made anew by reallocateBuffer, also from the constructor.
 */
#include "plots/opaque_paint_buffer.h"

namespace quorrin {

OpaquePaintBuffer::OpaquePaintBuffer(const QSize& size, double device_pixel_ratio,
                                     const QColor& background)
    : QCPAbstractPaintBuffer(size, device_pixel_ratio), background_(background) {
    OpaquePaintBuffer::reallocateBuffer();
}

QCPPainter* OpaquePaintBuffer::startPainting() {
    return new QCPPainter(&image_);
}

void OpaquePaintBuffer::draw(QCPPainter* painter) const {
    if (painter != nullptr && painter->isActive()) {
        painter->drawImage(0, 0, image_);
    }
}

void OpaquePaintBuffer::clear(const QColor&) {
    image_.fill(background_);
}

void OpaquePaintBuffer::reallocateBuffer() {
    setInvalidated();
    // A size of 400 x 300 at ratio 2 gives 800 x 600 pixels; setting the ratio lets painters keep
    // using the 400 x 300 coordinates.
    image_ = QImage(mSize * mDevicePixelRatio, QImage::Format_RGB32);
    image_.setDevicePixelRatio(mDevicePixelRatio);
    image_.fill(background_);
}

}  // namespace quorrin
