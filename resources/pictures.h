// SPDX-License-Identifier: GPL-3.0-or-later
// The program's three pictures, read from PNG files found by file name. Each is read once and the
// same picture is handed to every control that shows it; a missing or unreadable file gives a null
// picture, no message, and is looked for again on the next call.
#pragma once

#include <QPixmap>
#include <QStringList>

namespace tarvodex::resources {

QPixmap Quest35();     // "Quest35.png": the question mark that opens the description
QPixmap NormalSmall(); // "NormalSmall.png": the small normal curve
QPixmap TVtitle200();  // "TVtitle200.png": the title picture

// The folders searched for picture files, in order: "resources" beside the executable (build
// tree), then "../share/tarvodex" from it (installed).
QStringList PictureFolders();
// Replaces the folders searched (tests); an empty list restores the default ones.
void SetPictureFolders(const QStringList& folders);

// The picture of that file name from the first folder that has a readable one, or a null picture.
// On a high-density screen the "@2x" file is preferred when present.
QPixmap LoadPicture(const QString& fileName);

} // namespace tarvodex::resources
