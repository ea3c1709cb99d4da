// Draws the client's artwork into a folder and writes the resource list that embeds it.
#include "art.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <cstdio>

namespace {

// quality 100 stores the pixels without deflate: the login window's pictures are decoded at
// every start, and the resource compiler packs them anyway.
bool save(const QImage& image, const QString& file, int quality) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so an early return
    // leaves an existing picture as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG", quality))
        return false;
    return out.commit();
}

QString scaledName(const QString& path, int scale) {
    if (scale == 1)
        return path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@%1x").arg(scale) + path.mid(dot);
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin when constructed.
    // Offscreen lets the generator run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mvart OUTPUT_DIR\n");
        return 2;
    }
    const QDir outDir(QString::fromLocal8Bit(argv[1]));
    std::vector<mv::art::Asset> assets = mv::art::loginAssets();
    for (auto* group :
         {&mv::art::iconAssets, &mv::art::cardAssets, &mv::art::tableAssets, &mv::art::helpAssets,
          &mv::art::updaterAssets, &mv::art::desktopIconAssets}) {
        for (auto& a : (*group)())
            assets.push_back(std::move(a));
    }

    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/\">\n");
    for (const mv::art::Asset& a : assets) {
        const bool isIcon = a.path.startsWith(QLatin1String("icon/"));
        const bool themeIcon = a.path.startsWith(QLatin1String("hicolor/")); // installed only
        for (int scale : {1, 2}) {
            if ((isIcon || themeIcon) && scale > 1)
                continue; // icons are drawn at each of their own sizes
            // The image has size times scale real pixels, and the painter is scaled to match, so
            // paint functions keep working in logical units: 385x150 at scale 2 is drawn on
            // 770x300.
            QImage img(a.size * scale,
                       a.transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            img.fill(a.transparent ? Qt::transparent : Qt::black);
            {
                // The block ends the painter before the image is converted or saved.
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                p.setRenderHint(QPainter::TextAntialiasing);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.scale(scale, scale);
                a.paint(p, scale);
            }
            // Reduced only after painting, because QPainter cannot draw on an indexed image.
            if (a.depth == 8)
                img = img.convertToFormat(QImage::Format_Indexed8, Qt::PreferDither);
            const QString name = scaledName(a.path, scale);
            const bool atStart = a.path.startsWith(QLatin1String("login/")) || isIcon;
            if (!save(img, outDir.filePath(name), atStart ? 100 : -1)) {
                std::fprintf(stderr, "mvart: cannot write %s\n", qPrintable(name));
                return 1;
            }
            // The updater's and the theme's pictures are written to the folder but left out of the
            // list.
            if (!a.path.startsWith(QLatin1String("updater/")) && !themeIcon)
                qrc += QStringLiteral("    <file>%1</file>\n").arg(name);
        }
    }
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    // Written last, so when a picture fails, the program has already returned and an earlier list
    // stays untouched.
    QSaveFile list(outDir.filePath(QStringLiteral("art.qrc")));
    if (!list.open(QIODevice::WriteOnly) || list.write(qrc.toUtf8()) < 0 || !list.commit()) {
        std::fprintf(stderr, "mvart: cannot write art.qrc\n");
        return 1;
    }
    return 0;
}
