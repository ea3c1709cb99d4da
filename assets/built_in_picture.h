#pragma once

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace mv::assets {

// A picture the program carries (":/..."), read as the PNG it is. Left to guess the format,
// the toolkit first asks each of its picture plugins, loading every one of them: a good part
// of the start-up.
inline QImage builtInImage(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

inline QPixmap builtInPicture(const QString& path) {
    return QPixmap::fromImage(builtInImage(path));
}

} // namespace mv::assets
