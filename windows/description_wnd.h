// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: one fixed, read-only text explaining the method, with a worked example.
#pragma once

#include "windows/menu_item_accessors.h"
#include "windows/single_instance.h"

#include <QMainWindow>

class QPlainTextEdit;
class QTextEdit;

namespace tarvodex::windows {

class DescriptionWnd : public QMainWindow,
                       public MenuItemAccessors,
                       public SingleInstance<DescriptionWnd> {
    Q_OBJECT

    friend class SingleInstance<DescriptionWnd>;

public:
    // The single description window, built hidden when there is none; callers show it.
    static DescriptionWnd* instance();

    static constexpr int kContentWidth = 427;
    static constexpr int kContentHeight = 491;

    QPlainTextEdit* DescribeFld = nullptr; // lies beneath DescribeFld2; nothing reads it
    QTextEdit* DescribeFld2 = nullptr;     // the help text

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DescriptionWnd();
    ~DescriptionWnd() override = default;

    void Layout();
    void CreateControls0();
    void AnchorTextAreas();

    void AddMenuHandlers();
    void Event_Open();
    void Event_EnableMenuItems();
    bool ControlMenuItem_Action();
    bool AboutMenuItem_Action();
    bool Print_Action();
};

} // namespace tarvodex::windows
