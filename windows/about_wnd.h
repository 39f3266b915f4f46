// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: the start-up splash and the About box. Any key, any click or its one-shot
// timer hides it (it is never closed) and brings the main window forward.
#pragma once

#include "windows/single_instance.h"

#include <QWidget>

class QLabel;
class QTimer;

namespace tarvodex::windows {

class Canvas;

class AboutWnd : public QWidget, public SingleInstance<AboutWnd> {
    Q_OBJECT

    friend class SingleInstance<AboutWnd>;

public:
    // The single About window, built (and with it shown) when there is none.
    static AboutWnd* instance();

    QLabel* StaticText5 = nullptr; // the rights line
    Canvas* Canvas1 = nullptr;     // the title picture
    QTimer* Timer1 = nullptr;      // dismisses the splash after 4000 ms, once
    Canvas* Canvas2 = nullptr;     // the small normal curve

    static constexpr int kSplashMilliseconds = 4000;

    // The body of every About menu handler: shows the one About window; returns false, leaving
    // the menu choice unconsumed.
    static bool ShowAboutBox();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Tab dismisses the window like every other key instead of moving the focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    AboutWnd();
    ~AboutWnd() override = default;

    void Layout();
    void CreateControls0();

    void Timer1_Action();
    bool Event_KeyDown(const QString& key);
    bool Event_MouseDown(int x, int y);
    static void Dismiss();
};

} // namespace tarvodex::windows
