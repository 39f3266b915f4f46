// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tarvodex_app.h"

#include "windows/about_wnd.h"
#include "windows/menu.h"

#include <QAction>
#include <QPointer>

namespace tarvodex::app {

Tarvodex::Tarvodex(int& argc, char** argv) : QApplication(argc, argv) {}

Tarvodex::~Tarvodex() {
    // Windows and the menu bar go while the application still exists.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : topLevelWidgets())
        windows.append(window);
    windows::Menu::Destroy();
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

Tarvodex* Tarvodex::App() {
    return static_cast<Tarvodex*>(QCoreApplication::instance());
}

void Tarvodex::SetVersionData(const VersionData& data) {
    version_ = data;
    setApplicationName(data.ShortVersion);
    setApplicationVersion(QStringLiteral("%1.%2.%3")
                              .arg(data.MajorVersion)
                              .arg(data.MinorVersion)
                              .arg(data.BugVersion));
}

QAction* Tarvodex::AboutZLT() const {
    return windows::Menu::instance()->Item(windows::MenuItemId::AboutZLT);
}

void Tarvodex::Event_EnableMenuItems() {
    AboutZLT()->setEnabled(true);
}

bool Tarvodex::AboutZLT_Action() {
    return windows::AboutWnd::ShowAboutBox();
}

bool Tarvodex::AboutMenuItem_Action() {
    return windows::AboutWnd::ShowAboutBox();
}

} // namespace tarvodex::app
