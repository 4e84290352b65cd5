// Renders the vector artwork of assets/ into the raster files the program ships:
// the background JPEG, the icon sizes (16 x 16 in 256 colours) and a contact sheet
// of the pictograms at 40 and 80 pixels.
//   velmaro-render-artwork ASSETS_DIR
#include <cstdio>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QImage Render(const QString& svgPath, QSize size, QImage::Format format = QImage::Format_ARGB32) {
    QSvgRenderer renderer(svgPath);
    QImage image(size, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

bool Save(const QImage& image, const QString& path, const char* format, int quality = -1) {
    QImageWriter writer(path, format);
    if (quality >= 0) writer.setQuality(quality);
    if (writer.write(image)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

void Append16(QByteArray& data, quint16 value) {
    data.append(char(value & 0xFF)).append(char(value >> 8));
}

void Append32(QByteArray& data, quint32 value) {
    Append16(data, quint16(value & 0xFFFF));
    Append16(data, quint16(value >> 16));
}

// A Windows icon file holding every size, each stored as PNG (which Windows reads
// since Vista): the header, one directory entry per image, then the images.
bool SaveIcon(const QString& assets) {
    const int sizes[] = {16, 32, 48, 256};
    QList<QByteArray> images;
    for (const int size : sizes) {
        QFile file(assets + QStringLiteral("/icon/velmaro-%1.png").arg(size));
        if (!file.open(QIODevice::ReadOnly)) return false;
        images.append(file.readAll());
    }
    QByteArray data;
    Append16(data, 0);
    Append16(data, 1);
    Append16(data, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        data.append(char(sizes[i] == 256 ? 0 : sizes[i]))
            .append(char(sizes[i] == 256 ? 0 : sizes[i]));
        data.append(char(0)).append(char(0));
        Append16(data, 1);
        Append16(data, 32);
        Append32(data, quint32(images[i].size()));
        Append32(data, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images) data.append(image);
    QFile out(assets + "/icon/velmaro.ico");
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmaro-render-artwork ASSETS_DIR\n");
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    bool ok = true;

    // Baseline JPEG, three 8-bit components: Qt writes neither progressive nor grey.
    QImage background = Render(assets + "/background.svg", {620, 341}, QImage::Format_RGB32);
    ok &= Save(background, assets + "/background.jpg", "jpeg", 90);

    // 16, 32, 48 and 256 go into the program and its Windows icon; panels also ask
    // for 22 and 24, software centres for 64 and 128.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage icon = Render(assets + "/icon/velmaro.svg", {size, size});
        if (size == 16)
            icon = icon.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdAlphaDither);
        ok &= Save(icon, assets + QStringLiteral("/icon/velmaro-%1.png").arg(size), "png");
    }
    ok &= SaveIcon(assets);

    // Contact sheet: each pictogram at 40 x 40 above itself at 80 x 80, numbered.
    const int columns = 17;
    const int cell = 88;
    QImage sheet(columns * cell + 16, 40 + 80 + 52, QImage::Format_ARGB32);
    sheet.fill(QColor("#3f82c4"));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    for (int i = 0; i < columns; ++i) {
        const QString path =
            assets +
            QStringLiteral("/pictograms/condition-%1.svg").arg(i + 1, 2, 10, QLatin1Char('0'));
        const int left = 8 + i * cell;
        painter.drawImage(left + (cell - 40) / 2, 8, Render(path, {40, 40}));
        painter.drawImage(left + (cell - 80) / 2, 56, Render(path, {80, 80}));
        painter.drawText(QRect(left, 140, cell, 20), Qt::AlignCenter, QString::number(i + 1));
    }
    painter.end();
    ok &= Save(sheet, assets + "/pictograms/contact-sheet.png", "png");
    return ok ? 0 : 1;
}
