// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' and the plot's files written whole or not at all (see engine/whole_file.h), with
// the toolkit's file names.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace tarvodex::plot {

// Writes `bytes` to `path`; returns an empty text, or why the file could not be written as a
// sentence in plain words ("The disk is full.").
QString SaveWholeFile(const QString& path, QByteArrayView bytes);

} // namespace tarvodex::plot
