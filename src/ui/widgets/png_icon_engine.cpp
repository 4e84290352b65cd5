/*
 * Serves an icon from PNG files sorted by size: painting asks for a pixmap in device pixels, which
 * picks a file, decodes it on first use and scales the result.
 */
#include "ui/widgets/png_icon_engine.h"

#include <algorithm>

#include <QImageReader>
#include <QPainter>

namespace velmaro {

PngIconEngine::PngIconEngine(std::vector<File> files) : files_(std::move(files)) {
    std::sort(files_.begin(), files_.end(),
              [](const File& a, const File& b) { return a.size < b.size; });
}

const PngIconEngine::File* PngIconEngine::FileFor(const QSize& size) const {
    if (files_.empty()) return nullptr;
    const int wanted = std::max(size.width(), size.height());
    // With files of 16, 32, 48 and 256, a request for 40 x 40 takes 48, and 300 x 300 falls
    // through to 256. The first match is the smallest only because the constructor sorted the
    // list.
    for (const File& file : files_)
        if (file.size >= wanted) return &file;
    return &files_.back();
}

QPixmap PngIconEngine::pixmap(const QSize& size, QIcon::Mode, QIcon::State) {
    const File* file = FileFor(size);
    if (file == nullptr || size.isEmpty()) return {};
    auto found = decoded_.find(file->size);
    if (found == decoded_.end()) {
        // PNG, said outright: no plugin is asked what the file might be.
        QImageReader reader(file->path, "png");
        reader.setAutoDetectImageFormat(false);
        // Keyed by the file's size, so requests for 40 and 48 share one decoding. A failed read is
        // kept as a null pixmap and not tried again.
        found = decoded_.emplace(file->size, QPixmap::fromImage(reader.read())).first;
    }
    const QPixmap& pixmap = found->second;
    if (pixmap.isNull() || pixmap.size() == size) return pixmap;
    return pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void PngIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                          QIcon::State state) {
    // A 16 x 16 rect at ratio 2 fetches 32 pixels, drawn over 16 logical ones.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), drawn);
}

QSize PngIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const File* file = FileFor(size);
    if (file == nullptr) return {};
    // Square, never larger than asked nor than the file.
    const int side = std::min({size.width(), size.height(), file->size});
    return {side, side};
}

QList<QSize> PngIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const File& file : files_) sizes.append(QSize(file.size, file.size));
    return sizes;
}

// The copy takes along the pixmaps decoded so far.
QIconEngine* PngIconEngine::clone() const { return new PngIconEngine(*this); }

QString PngIconEngine::key() const { return QStringLiteral("velmaro-png"); }

}  // namespace velmaro
