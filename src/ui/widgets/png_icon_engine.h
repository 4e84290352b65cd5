#pragma once

#include <map>
#include <vector>

#include <QIconEngine>
#include <QPixmap>
#include <QString>

namespace velmaro {

// An icon drawn at several sizes, one PNG file each, that decodes a file only when a
// size near it is first asked for. QIcon::addFile decodes every file at once, and
// finding a file's format makes Qt load each image plugin it has (and the JPEG and
// SVG libraries with them); the tray wants one size and the window's title bar two,
// not before the window first shows.
class PngIconEngine : public QIconEngine {
public:
    struct File {
        int size = 0;  // square, in pixels
        QString path;
    };
    explicit PngIconEngine(std::vector<File> files);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    // The smallest file at least as large as `size`, else the largest.
    const File* FileFor(const QSize& size) const;

    std::vector<File> files_;         // smallest first
    std::map<int, QPixmap> decoded_;  // by file size
};

}  // namespace velmaro
