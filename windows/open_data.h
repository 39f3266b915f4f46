// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open Data…: a data file's subject count and eigenvalues go into the main window's fields,
// as if the user had typed them, and the report is calculated. The file is read once, off the
// event thread (a progress dialog with Cancel shows for a long read); a small dialog then
// chooses the variables, the missing-data handling and the correlation, showing N and p as the
// choice changes. The file goes to the top of File > Open Recent Data.
#pragma once

#include "analysis/prepared_data.h"
#include "data/data_set.h"

#include <string>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tarvodex::windows {

// Reads `path` with `options` (empty columns: every numeric one but a row number), fills the main
// window and calculates; the data then stay with those numbers for the retention window.
// Returns the message to show (a failure, a warning, or eigenvalues left out), or an empty text;
// on failure the fields stay as they were.
QString FillMainWindowFromData(const QString& path, const data::DataOptions& options,
                               analysis::Correlation correlation = analysis::Correlation::Pearson);
// The same for data already read and chosen from the file at `path`.
QString FillMainWindowFromData(const QString& path, data::DataSet data,
                               analysis::Correlation correlation);

// The menu item: the open dialog, then OpenDataFile.
void OpenData();
// File > Open Correlation Matrix…: a matrix file (CSV or TSV, full or lower triangle) and the
// number of subjects it came from, asked for, in place of the data; then as Open Data.
void OpenCorrelationMatrix();
// Reads the matrix at `path` and asks for its N, offering the one given for it last time; fills
// the main window and remembers the file as recent, to reopen as a matrix. `opener`, the window
// acted from (the active one when none is given), stays in front.
void OpenCorrelationMatrixFile(const QString& path, QPointer<QWidget> opener = nullptr);
// Reads `path`, asks for the variables, fills the main window; remembers the file as recent.
void OpenDataFile(const QString& path, QPointer<QWidget> opener = nullptr);

// The files opened last, newest first (at most five), and the list's change.
QStringList RecentDataFiles();
void RememberDataFile(const QString& path);
// Gives File > Open Recent Data its list, read anew each time it opens.
void InstallRecentDataMenu();

} // namespace tarvodex::windows
