// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

namespace tarvodex::resources {

namespace {

QStringList& FolderOverride() {
    static QStringList folders;
    return folders;
}

// Read as the format its ending names, without asking every image plug-in whether it knows the
// file better: that question loads each plug-in and its libraries, which the splash would wait for.
QPixmap ReadPicture(const QString& path, qreal pixelRatio) {
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QPixmap picture = QPixmap::fromImage(reader.read());
    if (!picture.isNull())
        picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

// One cached picture per file name; a file not found is looked for again next time.
class PictureCache {
public:
    explicit PictureCache(const char* fileName) : fileName_(QString::fromLatin1(fileName)) {}

    QPixmap Get() {
        if (picture_.isNull())
            picture_ = LoadPicture(fileName_);
        return picture_;
    }

private:
    QString fileName_;
    QPixmap picture_;
};

} // namespace

QStringList PictureFolders() {
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    const QDir executableDir(QCoreApplication::applicationDirPath());
    return {executableDir.filePath(QStringLiteral("resources")),
            QDir::cleanPath(executableDir.filePath(QStringLiteral("../share/tarvodex")))};
}

void SetPictureFolders(const QStringList& folders) {
    FolderOverride() = folders;
}

QPixmap LoadPicture(const QString& fileName) {
    const bool highDensity = qApp != nullptr && qApp->devicePixelRatio() > 1.0;
    const QString doubleName = QFileInfo(fileName).completeBaseName() + QStringLiteral("@2x.") +
                               QFileInfo(fileName).suffix();
    for (const QString& folder : PictureFolders()) {
        const QDir dir(folder);
        if (highDensity) {
            const QPixmap doubled = ReadPicture(dir.filePath(doubleName), 2.0);
            if (!doubled.isNull())
                return doubled;
        }
        const QPixmap picture = ReadPicture(dir.filePath(fileName), 1.0);
        if (!picture.isNull())
            return picture;
    }
    return {};
}

QPixmap Quest35() {
    static PictureCache cache("Quest35.png");
    return cache.Get();
}

QPixmap NormalSmall() {
    static PictureCache cache("NormalSmall.png");
    return cache.Get();
}

QPixmap TVtitle200() {
    static PictureCache cache("TVtitle200.png");
    return cache.Get();
}

} // namespace tarvodex::resources
