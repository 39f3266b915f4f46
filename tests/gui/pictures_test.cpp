// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures found by file name, read once and shared; missing files tolerated; the file types.
#include "resources/file_types.h"
#include "resources/pictures.h"
#include "support/gui_test_main.h"
#include "support/recording_prompts.h"
#include "windows/about_wnd.h"
#include "windows/canvas.h"
#include "windows/control_wnd.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tarvodex;
using tarvodex::testing::RecordingPrompts;

// Points the picture lookup at an empty temporary folder and opens both windows to see their
// canvases stay blank, then copies picture files in and opens them again to see the same pixmaps
// shared. The slots share that folder and Qt Test runs them in declaration order, so the blank
// case has to stay ahead of the copying one. Both end by destroying the windows, so backdrops set
// in one case don't carry into the next. The last slot checks the file type list and needs neither
// windows nor folder.
class PicturesTest : public QObject {
    Q_OBJECT

    RecordingPrompts prompts;
    QTemporaryDir folder;
    QStringList defaultFolders;

    static void CloseWindows() {
        // Ended as Qt ends any object later, without closing the main window (which would quit).
        QObject* const windows[] = {windows::ControlWnd::existing(), windows::AboutWnd::existing()};
        for (QObject* window : windows)
            if (window != nullptr)
                window->deleteLater();
        // deleteLater() only posts an event, so it is delivered here; otherwise the old windows
        // would still exist when the next slot starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        // Saved before the folders are replaced, because the real pictures are later copied from
        // the first of these.
        defaultFolders = resources::PictureFolders();
        resources::SetPictureFolders({folder.path()}); // empty: no picture can be found
    }

    void windowsOpenWithoutPictureFiles() {
        windows::AboutWnd* about = windows::AboutWnd::instance();
        windows::ControlWnd* main = windows::ControlWnd::instance();
        QVERIFY(about->Canvas1->Backdrop().isNull());
        QVERIFY(about->Canvas2->Backdrop().isNull());
        QVERIFY(main->Canvas1->Backdrop().isNull());
        QVERIFY(main->ImageWell1->Backdrop().isNull());
        QVERIFY(main->Canvas2->Backdrop().isNull());
        QVERIFY(prompts.messages.isEmpty());
        CloseWindows();
    }

    void aPictureFoundLaterIsReadOnceAndShared() {
        for (const char* name : {"Quest35.png", "NormalSmall.png", "TVtitle200.png"}) {
            // QFile::copy fails if the target exists, so this also relies on the folder still
            // lacking these names.
            QVERIFY(QFile::copy(defaultFolders.first() + '/' + name, folder.filePath(name)));
        }
        const QPixmap first = resources::NormalSmall();
        QVERIFY(!first.isNull());
        // With the file gone, a second read could not succeed. Pixmap copies share a cacheKey,
        // while a fresh load gets a new one even for identical pixels.
        QVERIFY(QFile::remove(folder.filePath("NormalSmall.png")));
        QCOMPARE(resources::NormalSmall().cacheKey(), first.cacheKey()); // not read again

        windows::AboutWnd* about = windows::AboutWnd::instance();
        windows::ControlWnd* main = windows::ControlWnd::instance();
        QCOMPARE(main->ImageWell1->Backdrop().cacheKey(), about->Canvas2->Backdrop().cacheKey());
        QCOMPARE(main->Canvas2->Backdrop().cacheKey(), about->Canvas1->Backdrop().cacheKey());
        QVERIFY(!main->Canvas1->Backdrop().isNull());
        CloseWindows();
    }

    void fileTypesAreBuiltInOrder() {
        resources::FileTypes::Initialize(); // a second call changes nothing
        const auto& all = resources::FileTypes::AllFileTypes();
        QCOMPARE(all.size(), std::size_t{2});
        // Addresses are compared, so the list must point at the very objects the accessors return,
        // text first.
        QCOMPARE(all[0], &resources::FileTypes::Text());
        QCOMPARE(all[1], &resources::FileTypes::UntitledType());
        QCOMPARE(resources::FileTypes::Text().Name, std::string("text"));
        QCOMPARE(resources::FileTypes::Text().MacType, std::string("TEXT"));
        QCOMPARE(resources::FileTypes::Text().MacCreator, std::string("R*ch"));
        QVERIFY(resources::FileTypes::Text().Imported &&
                resources::FileTypes::UntitledType().Imported);
        QCOMPARE(resources::FileTypes::UntitledType().Name, std::string());
    }
};

// Q_OBJECT in a .cpp file needs its moc output included after the class.
TARVODEX_GUI_TEST_MAIN(PicturesTest)
#include "pictures_test.moc"
