// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: subject count, label and eigenvalues in, the report out.
#pragma once

#include "engine/label.h"
#include "windows/menu_item_accessors.h"
#include "windows/single_instance.h"

#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvodex::windows {

class Canvas;
class FilteredTextArea;
class ImageWell;

class ControlWnd : public QMainWindow, public MenuItemAccessors, public SingleInstance<ControlWnd> {
    Q_OBJECT

    friend class SingleInstance<ControlWnd>;

public:
    // The single main window, built and shown when there is none.
    static ControlWnd* instance();

    // The content area below the menu bar.
    static constexpr int kContentWidth = 500;
    static constexpr int kContentHeight = 550;
    static constexpr int kLabelMaxLength = static_cast<int>(engine::kLabelMaxLength);

    // Controls, in the order the window creates them.
    QLineEdit* NVarsFld = nullptr;
    QPushButton* ClearBtn = nullptr;
    QPushButton* CalculateBtn = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText9 = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* PrintBtn = nullptr;
    Canvas* Canvas1 = nullptr;
    FilteredTextArea* EigenFld = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* LabelFld = nullptr;
    ImageWell* ImageWell1 = nullptr;
    Canvas* Canvas2 = nullptr;

    // Control event handlers.
    void ClearBtn_Action();
    void CalculateBtn_Action();
    void PrintBtn_Action();
    bool Canvas1_MouseDown(int x, int y);
    bool EigenFld_KeyDown(const QString& key);
    bool ImageWell1_MouseDown(int x, int y);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ControlWnd();
    ~ControlWnd() override = default;

    void Layout();
    void CreateControls();
    void CreateControls0();
    void SetTabOrder();

    void AddMenuHandlers();
    void Event_Activate();
    void Event_Close();
    void Event_EnableMenuItems();
    bool DescriptionMenuItem_Action();
    bool AboutZLT_Action();
};

} // namespace tarvodex::windows
