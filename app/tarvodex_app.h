// SPDX-License-Identifier: GPL-3.0-or-later
// The application object. It keeps the application-menu About item enabled in every window and
// shows the About window for either About item.
#pragma once

#include <cstdint>

#include <QApplication>
#include <QString>

class QAction;

namespace tarvodex::app {

struct VersionData {
    std::int64_t MajorVersion = 0;
    std::int64_t MinorVersion = 0;
    std::int64_t BugVersion = 0;
    std::int64_t NonReleaseVersion = 0;
    std::int64_t StageCode = 0; // 3: final release
    QString LongVersion;
    QString ShortVersion;
    QString PackageInfo;
};

class Tarvodex : public QApplication {
    Q_OBJECT

public:
    Tarvodex(int& argc, char** argv);
    ~Tarvodex() override;

    // The registered application object.
    static Tarvodex* App();

    void SetVersionData(const VersionData& data);
    const VersionData& Version() const { return version_; }

    // The application-menu About item of the shared menu bar.
    QAction* AboutZLT() const;

    void Event_EnableMenuItems();
    bool AboutZLT_Action();
    bool AboutMenuItem_Action();

private:
    VersionData version_;
};

} // namespace tarvodex::app
