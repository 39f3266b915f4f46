// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/whole_file_saving.h"

#include "engine/whole_file.h"

#include <filesystem>
#include <string_view>

#include <QFile>

namespace tarvodex::plot {

// Turns the path into the platform's own form, wide characters on Windows and Qt's file name
// encoding elsewhere, then passes the bytes to engine::WriteWholeFile and returns its message as a
// QString.
QString SaveWholeFile(const QString& path, QByteArrayView bytes) {
#ifdef _WIN32
    const std::filesystem::path file(path.toStdWString());
#else
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
#endif
    return QString::fromStdString(engine::WriteWholeFile(
        file, std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))));
}

} // namespace tarvodex::plot
