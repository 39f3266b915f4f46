// SPDX-License-Identifier: GPL-3.0-or-later
// One accessor per item of the shared menu bar, for the windows that show it.
#pragma once

#include "windows/menu.h"

#include <QAction>

namespace tarvodex::windows {

class MenuItemAccessors {
public:
    QAction* UntitledMenu2() const { return Find(MenuItemId::UntitledMenu2); }
    QAction* WindowMenu() const { return Find(MenuItemId::WindowMenu); }
    QAction* UntitledMenu4() const { return Find(MenuItemId::UntitledMenu4); }
    QAction* AboutZLT() const { return Find(MenuItemId::AboutZLT); }
    QAction* UntitledMenu5() const { return Find(MenuItemId::UntitledMenu5); }
    QAction* AboutMenuItem() const { return Find(MenuItemId::AboutMenuItem); }
    QAction* DescriptionMenuItem() const { return Find(MenuItemId::DescriptionMenuItem); }
    QAction* RetentionMenuItem() const { return Find(MenuItemId::RetentionMenuItem); }
    QAction* FactorSolutionMenuItem() const { return Find(MenuItemId::FactorSolutionMenuItem); }
    QAction* OpenMatrixMenuItem() const { return Find(MenuItemId::OpenMatrixMenuItem); }
    QAction* OpenDataMenuItem() const { return Find(MenuItemId::OpenDataMenuItem); }
    QAction* OpenRecentDataMenuItem() const { return Find(MenuItemId::OpenRecentDataMenuItem); }
    QAction* ControlMenuItem() const { return Find(MenuItemId::ControlMenuItem); }
    QAction* UntitledMenu0() const { return Find(MenuItemId::UntitledMenu0); }
    QAction* UntitledMenu6() const { return Find(MenuItemId::UntitledMenu6); }
    QAction* EditClear() const { return Find(MenuItemId::EditClear); }
    QAction* EditPaste() const { return Find(MenuItemId::EditPaste); }
    QAction* EditSelectAll() const { return Find(MenuItemId::EditSelectAll); }
    QAction* EditCopy() const { return Find(MenuItemId::EditCopy); }
    QAction* EditCut() const { return Find(MenuItemId::EditCut); }
    QAction* UntitledMenu1() const { return Find(MenuItemId::UntitledMenu1); }
    QAction* EditUndo() const { return Find(MenuItemId::EditUndo); }
    QAction* FileMenu() const { return Find(MenuItemId::FileMenu); }
    QAction* UntitledMenu7() const { return Find(MenuItemId::UntitledMenu7); }
    QAction* FileQuit() const { return Find(MenuItemId::FileQuit); }
    QAction* Print() const { return Find(MenuItemId::Print); }
    QAction* UntitledMenu3() const { return Find(MenuItemId::UntitledMenu3); }

protected:
    ~MenuItemAccessors() = default;

private:
    static QAction* Find(MenuItemId id) { return Menu::instance()->Item(id); }
};

} // namespace tarvodex::windows
