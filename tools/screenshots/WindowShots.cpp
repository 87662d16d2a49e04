// Pictures of the burning dialog's pages for docs/screenshots/, taken off screen from a real
// burn to the emulated recorder: `zd-window-shots OUT_DIR MUSIC_DIR`. The dialog is pictured
// on its parameters page, during the track stage, on the success page, after a cancel and after
// a write the recorder refuses; then the Options sheet's pages.
#include "core/app/Application.h"
#include "emulator/EmulatedDrive.h"
#include "scsi/mmc/MmcCodes.h"
#include "ui/burn/BurnDialog.h"
#include "ui/options/OptionsSheet.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <filesystem>

using namespace zd;

namespace {

// Shows nothing and answers every yes/no question with yes and every three-way question with No,
// so the burns run with nobody at the screen.
class Messages final : public ui::UserMessages {
public:
    void inform(QString const&, Icon) override { }
    bool askYesNo(QString const&) override { return true; }
    Answer askYesNoCancel(QString const&) override { return Answer::No; }
};

void save(QWidget& widget, QString const& path)
{
    // A picture that cannot be written is reported, and the run goes on with the next one.
    if (!widget.grab().save(path, "PNG"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zd-window-shots OUT_DIR MUSIC_DIR\n");
        return 2;
    }
    // The platform is chosen when QApplication is built, so it has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString const out = QString::fromLocal8Bit(argv[1]);
    // A fresh application folder each run keeps earlier settings out of the pictures; it is
    // removed again at the end.
    auto appDir = std::filesystem::temp_directory_path() / "zd-window-shots";
    std::filesystem::remove_all(appDir);
    std::filesystem::create_directories(appDir);
    core::Startup startup = core::startUp(core::AppPaths::forDirectory(appDir));
    // The image folder setting points inside the temporary folder, so it goes away along with that
    // folder.
    startup.settings.imageDir = (appDir / "images").string();
    Messages messages;
    ui::MainWindow window(startup, { true, &messages });
    window.resize(1000, 620);
    window.show();
    window.start({ QString::fromLocal8Bit(argv[2]) });
    QElapsedTimer waited;
    waited.start();
    // Waits at most 30 seconds for device detection, handling events in 20 ms slices, and carries
    // on even if detection has not finished.
    while (!window.devicesDetected() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    window.waitForAdds();

    // Each call installs a hook for the next burn dialog and then runs the Burn command, so the
    // hook sees the dialog that command opens.
    auto burnOnce = [&](char const* stageShot, std::function<void(ui::BurnDialog&)> atTrackStage, char const* endShot) {
        window.burnDialogOpened = [&, stageShot, atTrackStage, endShot](ui::BurnDialog& dialog) {
            dialog.resize(520, 440);
            QObject::connect(&dialog, &ui::BurnDialog::progressChanged, &dialog, [&dialog, stageShot, atTrackStage, out](int stage, int permille) {
                // A static in a lambda belongs to the single closure type, so this flag is shared
                // by the dialogs of all three burns.
                static bool taken = false;
                if (stage == 2 && permille >= 300 && !taken) {
                    taken = true;
                    if (stageShot)
                        save(dialog, out + "/" + stageShot);
                    if (atTrackStage)
                        atTrackStage(dialog);
                }
                // The first stage's zero-progress report comes before the track stage, which
                // clears the flag so that the next burn's track stage is pictured again.
                if (stage < 2)
                    taken = false;
            });
            QObject::connect(&dialog, &ui::BurnDialog::stateChanged, &dialog, [&dialog, endShot, out](int state) {
                // Any state from Error onward counts as an end. The 50 ms delay lets the end page,
                // which is shown after the state report, appear in the picture before the dialog
                // is closed.
                if (state >= int(burn::BurnState::Error))
                    QTimer::singleShot(50, &dialog, [&dialog, endShot, out] {
                        save(dialog, out + "/" + endShot);
                        dialog.findChild<QPushButton*>("cancel")->click();
                    });
            });
            // Runs once the dialog is up. Speed index 5 is the Maximum entry, and clicking OK
            // starts the burn with these settings.
            QTimer::singleShot(0, &dialog, [&dialog, out] {
                dialog.findChild<QRadioButton*>("write")->setChecked(true);
                dialog.findChild<QCheckBox*>("normalize")->setChecked(true);
                dialog.findChild<QCheckBox*>("cdText")->setChecked(true);
                dialog.findChild<QComboBox*>("speed")->setCurrentIndex(5);
                save(dialog, out + "/burn-parameters.png");
                dialog.findChild<QPushButton*>("ok")->click();
            });
        };
        window.runCommand(ui::CommandId::ActionBurn);
    };

    burnOnce("burn-progress.png", nullptr, "burn-success.png");
    // The second burn is cancelled at 30% of its track stage, so its end picture shows the
    // cancelled page.
    burnOnce(nullptr, [](ui::BurnDialog& dialog) { dialog.findChild<QPushButton*>("cancel")->click(); }, "burn-canceled.png");
    // Earlier faults are cleared so that only the planned one applies. It makes the recorder
    // refuse a WRITE(10) with a check condition, and the third burn ends on the error page.
    window.emulatedDrive()->clearFaults();
    window.emulatedDrive()->planFault(emulator::Fault::checkCondition(scsi::mmc::kWrite10, 60, scsi::SenseData::make(3, 0x0C, 0x00)));
    burnOnce(nullptr, nullptr, "burn-error.png");
    // Dialogs opened after this point are left alone.
    window.burnDialogOpened = nullptr;
    save(window, out + "/main-window-after-burn.png");

    // The Options sheet, page by page.
    ui::OptionsSheet sheet(startup.settings, { QStringLiteral("ZUDEVADU Image Recorder(9:0:0)") }, { QStringLiteral("ZUDEVADU Image Recorder(9:0:0)") });
    sheet.show();
    auto* tabs = sheet.findChild<QTabWidget*>();
    char const* const pages[] = { "options-writer.png", "options-reader.png", "options-cddb.png", "options-misc.png" };
    // At most four pages are pictured, one per file name; if the sheet has fewer tabs, or none,
    // the loop stops early.
    for (int i = 0; tabs && i < tabs->count() && i < 4; ++i) {
        tabs->setCurrentIndex(i);
        // Lets the newly chosen page lay out and paint before it is grabbed.
        QApplication::processEvents();
        save(sheet, out + "/" + pages[i]);
    }
    std::filesystem::remove_all(appDir);
    return 0;
}
