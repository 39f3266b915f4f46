// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/prompts.h"

#include "engine/product.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace tarvodex::windows {

namespace {

class DesktopPrompts final : public UserPrompts {
public:
    void ShowMessage(const QString& text) override {
        QMessageBox box(QMessageBox::Warning,
                        QString::fromUtf8(engine::kProductName.data(),
                                          static_cast<int>(engine::kProductName.size())),
                        text, QMessageBox::Ok, QApplication::activeWindow());
        box.setAccessibleName(text);
        box.exec();
    }

    void Beep() override { QApplication::beep(); }

    bool ChoosePrinter(QPrinter& printer) override {
        QPrintDialog dialog(&printer, nullptr);
        return dialog.exec() == QDialog::Accepted;
    }

    QString ChooseSaveFile(const QString& title, const QString& filters, QString& filter,
                           const QString& suggested) override {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filters,
                                            &filter);
    }
    QString ChooseOpenFile(const QString& title, const QString& filters) override {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(),
                                            filters);
    }
    std::optional<int> AskWholeNumber(const QString& title, const QString& label, int minimum,
                                      int maximum, int initial) override {
        bool accepted = false;
        const int value = QInputDialog::getInt(QApplication::activeWindow(), title, label, initial,
                                               minimum, maximum, 1, &accepted);
        return accepted ? std::optional<int>(value) : std::nullopt;
    }
};

UserPrompts* installedPrompts = nullptr;

} // namespace

UserPrompts& Prompts() {
    static DesktopPrompts desktop;
    return installedPrompts != nullptr ? *installedPrompts : desktop;
}

void SetPrompts(UserPrompts* prompts) {
    installedPrompts = prompts;
}

} // namespace tarvodex::windows
