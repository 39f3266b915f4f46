// SPDX-License-Identifier: GPL-3.0-or-later
// One accessor per item of the shared menu bar, for the windows that show it.
#pragma once

#include "windows/menu.h"

#include <QAction>

namespace tarvodex {

class MenuItemAccessors {
public:
    QAction* UntitledMenu2() const { return Find("UntitledMenu2"); }
    QAction* WindowMenu() const { return Find("WindowMenu"); }
    QAction* UntitledMenu4() const { return Find("UntitledMenu4"); }
    QAction* AboutZLT() const { return Find("AboutZLT"); }
    QAction* UntitledMenu5() const { return Find("UntitledMenu5"); }
    QAction* AboutMenuItem() const { return Find("AboutMenuItem"); }
    QAction* DescriptionMenuItem() const { return Find("DescriptionMenuItem"); }
    QAction* ControlMenuItem() const { return Find("ControlMenuItem"); }
    QAction* UntitledMenu0() const { return Find("UntitledMenu0"); }
    QAction* UntitledMenu6() const { return Find("UntitledMenu6"); }
    QAction* EditClear() const { return Find("EditClear"); }
    QAction* EditPaste() const { return Find("EditPaste"); }
    QAction* EditCopy() const { return Find("EditCopy"); }
    QAction* EditCut() const { return Find("EditCut"); }
    QAction* UntitledMenu1() const { return Find("UntitledMenu1"); }
    QAction* EditUndo() const { return Find("EditUndo"); }
    QAction* FileMenu() const { return Find("FileMenu"); }
    QAction* UntitledMenu7() const { return Find("UntitledMenu7"); }
    QAction* FileQuit() const { return Find("FileQuit"); }
    QAction* Print() const { return Find("Print"); }
    QAction* UntitledMenu3() const { return Find("UntitledMenu3"); }

protected:
    ~MenuItemAccessors() = default;

private:
    static QAction* Find(const char* name) { return Menu::instance()->Item(QLatin1String(name)); }
};

} // namespace tarvodex
