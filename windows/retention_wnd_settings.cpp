// SPDX-License-Identifier: GPL-3.0-or-later
// The retention window's settings, kept between sessions.
#include "windows/app_settings.h"
#include "windows/retention_wnd.h"
#include "windows/simulation_panel.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

namespace tarvodex::windows {

namespace {

// A pasted list longer than this is kept only while the program runs, not in the settings.
constexpr qsizetype kLongestSavedList = 200'000;

// Keeps the pasted list for as long as the program runs. SaveSettings writes it and
// RestoreSettings reads it, so a window opened later gets back even a list too long for the
// settings.
QString& sessionRandomList() {
    static QString list;
    return list;
}

} // namespace

void RetentionWnd::RestoreSettings() {
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("Retention"));
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    // Looks the saved value up among the entries' data, not their positions, so reordering a box
    // does not change what is restored. A value that no entry has leaves the box as it stands.
    const auto select = [&settings](QComboBox* box, const QString& key) {
        const int index = box->findData(settings.value(key));
        if (index >= 0)
            box->setCurrentIndex(index);
    };
    select(MethodBox, QStringLiteral("method"));
    select(LevelBox, QStringLiteral("level"));
    select(DivisorBox, QStringLiteral("divisor"));
    ReferenceLineBox->setChecked(settings.value(QStringLiteral("referenceLine"), true).toBool());
    DecimalCommaBox->setChecked(settings.value(QStringLiteral("decimalComma"), false).toBool());
    SourceFld->setText(settings.value(QStringLiteral("source")).toString());
    // Unlike the boxes above, this one is saved by position, so the order of its entries matters.
    // With nothing saved it is 0, simulating.
    Simulation->SourceBox->setCurrentIndex(
        settings.value(QStringLiteral("randomSource"), 0).toInt());
    // The session's list goes before the saved one, which is empty when the list was too long to
    // save.
    const QString session = sessionRandomList();
    RandomFld->setPlainText(
        session.isEmpty() ? settings.value(QStringLiteral("randomList")).toString() : session);
}

void RetentionWnd::SaveSettings() const {
    QSettings settings = AppSettings();
    settings.beginGroup(QStringLiteral("Retention"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    // The bootstrap is never written: it is saved as the asymptotic method, so a restored window
    // does not start with resampling chosen.
    settings.setValue(QStringLiteral("method"),
                      ChosenSettings().Method == engine::IntervalMethod::Bootstrap
                          ? QVariant(static_cast<int>(engine::IntervalMethod::Asymptotic))
                          : MethodBox->currentData());
    settings.setValue(QStringLiteral("level"), LevelBox->currentData());
    settings.setValue(QStringLiteral("divisor"), DivisorBox->currentData());
    settings.setValue(QStringLiteral("referenceLine"), ReferenceLineBox->isChecked());
    settings.setValue(QStringLiteral("decimalComma"), DecimalCommaBox->isChecked());
    settings.setValue(QStringLiteral("source"), SourceFld->text());
    // Permuting needs a data file, which a new session does not have: it comes back as simulating.
    settings.setValue(QStringLiteral("randomSource"),
                      Simulation->Permuting() ? 0 : Simulation->SourceBox->currentIndex());
    // The pasted list comes back with the window; a very long one only while the program runs.
    const QString random = RandomFld->toPlainText();
    // Measured in UTF-16 units: 200,000 are still saved, 200,001 store an empty text, which also
    // replaces any shorter list saved before.
    settings.setValue(QStringLiteral("randomList"),
                      random.size() <= kLongestSavedList ? random : QString());
    // Stored whatever its length. An emptied field empties both copies, so an old list does not
    // come back.
    sessionRandomList() = random;
}

} // namespace tarvodex::windows
