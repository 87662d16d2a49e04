#include "core/app/AppPaths.h"
#include "core/settings/SettingsStore.h"
#include "support/TempDir.h"
#include "ui/options/OptionsSheet.h"
#include "ui/support/QtPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace zd;
using namespace zd::test;

namespace {

// One edit as the user makes it: the key as the settings table spells it, the value the settings
// file should then hold, and for a list the entry picked by its text, for a colour button the
// colour chosen in the colour dialog.
struct Edit {
    std::string_view section;
    std::string_view key;
    std::string value;
    QString shown {};
};

QString qstr(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Answers the next dialog of type D once it shows, from inside its own event loop.
template<class D>
void answerNextDialog(std::function<void(D&)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<D*>(window);
            if (dialog && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                answer(*dialog);
                return;
            }
        }
    });
    poll->start(5);
}

class OptionsSheetTest : public ::testing::Test {
protected:
    OptionsSheetTest()
        : store(core::AppPaths::forDirectory(dir.path()))
        , settings(store.load())
        , original(settings)
    {
        dir.write("a-file", "not a folder");
    }

    std::unique_ptr<ui::OptionsSheet> openSheet(QStringList readerNames = { QStringLiteral("HL-DT-ST DVDRAM GH24NSD1(0:0:0)"),
                                                    QStringLiteral("EMULATED RECORDER(0:1:0)"), QStringLiteral("ASUS BW-16D1HT(1:0:0)") })
    {
        auto sheet = std::make_unique<ui::OptionsSheet>(settings, recorders, readerNames);
        sheet->show();
        return sheet;
    }

    static QWidget* control(ui::OptionsSheet& sheet, std::string_view key)
    {
        return sheet.findChild<QWidget*>(qstr(key));
    }

    // The title of the page that holds `widget`.
    static QString pageOf(ui::OptionsSheet& sheet, QWidget* widget)
    {
        auto* pages = sheet.findChild<QTabWidget*>();
        for (int i = 0; pages && i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(widget))
                return pages->tabText(i);
        }
        return {};
    }

    // Makes the edit through the control named after the key, as the user would.
    static void enter(ui::OptionsSheet& sheet, Edit const& edit)
    {
        QWidget* widget = control(sheet, edit.key);
        ASSERT_NE(widget, nullptr) << edit.key;
        QString const value = QString::fromStdString(edit.value);
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(value == QStringLiteral("1"));
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            spin->setValue(value.toInt());
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->setText(value);
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            if (list->isEditable()) {
                list->setEditText(value);
            } else {
                int const index = list->findText(edit.shown);
                ASSERT_GE(index, 0) << edit.key << ": no entry " << edit.shown.toStdString();
                list->setCurrentIndex(index);
            }
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QColor const color(edit.shown);
            answerNextDialog<QColorDialog>([color](QColorDialog& dialog) {
                dialog.setCurrentColor(color);
                dialog.accept();
            });
            button->click();
        } else {
            FAIL() << edit.key << ": a control of an unknown kind";
        }
    }

    // An edit of every key the sheet shows, page by page, each to a value other than the default.
    std::vector<std::pair<QString, std::vector<Edit>>> everyPage() const
    {
        return {
            { QStringLiteral("CD Writer"),
                {
                    { "GENERAL", "recorder", "1", recorders[1] },
                    { "GENERAL", "driver", "2", QStringLiteral("SCSI-3 MMC(Raw Mode)") },
                    { "Misc", "UseASPIManager", "1" },
                    { "MISC", "BurnProof", "1" },
                    { "MISC", "CheckBufferCapacity", "1" },
                    { "MISC", "ForceCDText", "1" },
                    { "GENERAL", "normalizeRatio", "80" },
                    { "GENERAL", "NormalizeAdvance", "0" },
                    { "GENERAL", "maxRatio", "95" },
                    { "GENERAL", "minRatio", "50" },
                    { "Misc", "ImageRecorder", "0" },
                    { "Misc", "ImageDir", (dir / "images").string() },
                    { "Misc", "ImageCapacity", "74", QStringLiteral("74 minutes") },
                } },
            { QStringLiteral("CD Reader"),
                {
                    { "GENERAL", "nCDReader", "2", QStringLiteral("ASUS BW-16D1HT(1:0:0)") },
                    { "Reader", "CDRomType", "9", QStringLiteral("Plextor") },
                    { "Reader", "CDPlayerINI", "0" },
                    { "Reader", "TempDir", (dir / "rips").string() },
                    { "GENERAL", "replaceStr1", "-" },
                } },
            { QStringLiteral("CDDB"),
                {
                    { "CDDB", "Server", "cddb.example.org" },
                    { "CDDB", "QueryScript", "/cgi-bin/cddb.cgi" },
                    { "CDDB", "Email", "me@example.org" },
                    { "CDDB", "bProxy", "1" },
                    { "CDDB", "ProxyServer", "proxy.example.org" },
                    { "CDDB", "ProxyPort", "8080" },
                } },
            { QStringLiteral("Misc"),
                {
                    { "MISC", "ListFile", "0" },
                    { "MISC", "MP3DecoderWatchDog", "1048576" },
                    // Windows colour values: red in the low byte, blue in the high one.
                    { "MISC", "BackgroundColor", "1193046", QStringLiteral("#563412") }, // 0x123456
                    { "MISC", "textColor", "16711680", QStringLiteral("#0000ff") },      // 0xFF0000
                    { "MISC", "songNameColor", "255", QStringLiteral("#ff0000") },       // 0x0000FF
                    { "MISC", "timeColor", "65280", QStringLiteral("#00ff00") },         // 0x00FF00
                    { "GENERAL", "SourcePath", (dir / "music").string() },
                } },
        };
    }

    // Every key of the table holds in `actual` what it holds in `expected`.
    static void expectSameSettings(core::Settings const& actual, core::Settings const& expected)
    {
        for (auto const& key : core::settingKeys())
            EXPECT_EQ(core::settingText(actual, key), core::settingText(expected, key)) << key.section << "/" << key.key;
    }

    TempDir dir;
    core::SettingsStore store;
    core::Settings settings;
    core::Settings const original;
    QStringList const recorders { QStringLiteral("EMULATED RECORDER(0:1:0)"), QStringLiteral("PLEXTOR CD-R   PX-W1210A(1:0:0)") };
};

}

TEST_F(OptionsSheetTest, EveryPageRoundTripsItsSettingsThroughTheSettingsFile)
{
    auto sheet = openSheet();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Options"));
    core::Settings expected = settings;
    std::set<QString> editedKeys;
    for (auto const& [page, edits] : everyPage()) {
        for (auto const& edit : edits) {
            SCOPED_TRACE(std::string(edit.key));
            auto const* key = core::findSettingKey(edit.section, edit.key);
            ASSERT_NE(key, nullptr);
            ASSERT_NE(core::settingText(settings, *key), edit.value) << "the edit changes the loaded value";
            EXPECT_EQ(pageOf(*sheet, control(*sheet, edit.key)), page);
            enter(*sheet, edit);
            ASSERT_TRUE(core::setSettingFromText(expected, *key, edit.value).ok());
            editedKeys.insert(qstr(edit.key));
        }
    }
    // No control of a key is left out of the edits above.
    for (auto const& key : core::settingKeys()) {
        if (control(*sheet, key.key)) {
            EXPECT_TRUE(editedKeys.count(qstr(key.key))) << key.key << " has a control but no edit";
        }
    }

    sheet->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    ASSERT_EQ(sheet->result(), QDialog::Accepted) << sheet->findChild<QLabel*>(QStringLiteral("error"))->text().toStdString();
    EXPECT_FALSE(sheet->isVisible());

    ASSERT_TRUE(store.save(settings).ok());
    core::Settings const reloaded = core::SettingsStore(core::AppPaths::forDirectory(dir.path())).load();
    expectSameSettings(reloaded, expected);
}

TEST_F(OptionsSheetTest, CancelChangesNothing)
{
    auto sheet = openSheet();
    for (auto const& [page, edits] : everyPage()) {
        for (auto const& edit : edits)
            enter(*sheet, edit);
    }
    sheet->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_FALSE(sheet->devicesChanged());
    expectSameSettings(settings, original);
}

TEST_F(OptionsSheetTest, DevicesChangedExactlyWhenADeviceSettingChanged)
{
    struct Case {
        char const* name;
        std::vector<Edit> edits;
        bool devicesChanged;
    };
    Case const cases[] = {
        { "nothing", {}, false },
        { "recorder", { { "GENERAL", "recorder", "1", recorders[1] } }, true },
        { "driver", { { "GENERAL", "driver", "1", QStringLiteral("SCSI-3 MMC") } }, true },
        { "transport", { { "Misc", "UseASPIManager", "1" } }, true },
        { "emulated recorder off", { { "Misc", "ImageRecorder", "0" } }, true },
        { "image folder", { { "Misc", "ImageDir", (dir / "other").string() } }, true },
        { "blank disc", { { "Misc", "ImageCapacity", "74", QStringLiteral("74 minutes") } }, true },
        { "reader", { { "GENERAL", "nCDReader", "1", QStringLiteral("EMULATED RECORDER(0:1:0)") } }, true },
        { "reader type", { { "Reader", "CDRomType", "3", QStringLiteral("NEC") } }, true },
        { "other pages",
            { { "CDDB", "Server", "cddb.example.org" }, { "MISC", "BurnProof", "1" }, { "GENERAL", "normalizeRatio", "90" },
                { "Reader", "TempDir", (dir / "rips").string() }, { "MISC", "ListFile", "0" } },
            false },
        { "recorder changed and changed back",
            { { "GENERAL", "recorder", "1", recorders[1] }, { "GENERAL", "recorder", "0", recorders[0] } }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        settings = original;
        auto sheet = openSheet();
        for (auto const& edit : c.edits)
            enter(*sheet, edit);
        sheet->accept();
        ASSERT_EQ(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(sheet->devicesChanged(), c.devicesChanged);
    }
}

TEST_F(OptionsSheetTest, AnInvalidEntryKeepsTheSheetOpenOnItsPageAndChangesNothing)
{
    std::string const file = (dir / "a-file").string();
    struct Case {
        std::vector<Edit> bad;
        QString page;
        QString error;
        Edit fix;
    };
    Case const cases[] = {
        { { { "Misc", "ImageDir", file } }, QStringLiteral("CD Writer"), QStringLiteral("\"%1\" is not a folder.").arg(qstr(file)),
            { "Misc", "ImageDir", (dir / "images").string() } },
        { { { "GENERAL", "maxRatio", "90" }, { "GENERAL", "minRatio", "95" } }, QStringLiteral("CD Writer"),
            QStringLiteral("The lower limit lies above the upper limit."), { "GENERAL", "minRatio", "85" } },
        { { { "Reader", "TempDir", file } }, QStringLiteral("CD Reader"), QStringLiteral("\"%1\" is not a folder.").arg(qstr(file)),
            { "Reader", "TempDir", (dir / "rips").string() } },
        { { { "Reader", "TempDir", file + "/rips" } }, QStringLiteral("CD Reader"),
            QStringLiteral("\"%1\" is not a folder.").arg(qstr(file)), { "Reader", "TempDir", (dir / "rips").string() } },
        { { { "Reader", "TempDir", "" } }, QStringLiteral("CD Reader"), QStringLiteral("Enter the folder for the imported tracks."),
            { "Reader", "TempDir", (dir / "rips").string() } },
        { { { "Reader", "TempDir", "rips" } }, QStringLiteral("CD Reader"),
            QStringLiteral("Enter the full path of the folder, starting with \"/\"."), { "Reader", "TempDir", (dir / "rips").string() } },
        { { { "GENERAL", "replaceStr1", "/" } }, QStringLiteral("CD Reader"),
            QStringLiteral("The replacement may not hold any of the characters it replaces: * : ? \" | / \\ < >"), { "GENERAL", "replaceStr1", "-" } },
        { { { "CDDB", "Server", "" } }, QStringLiteral("CDDB"), QStringLiteral("Enter the host name of the CDDB server."),
            { "CDDB", "Server", "cddb.example.org" } },
        { { { "CDDB", "QueryScript", "cddb.cgi" } }, QStringLiteral("CDDB"),
            QStringLiteral("The query script is a path on the server, starting with \"/\"."), { "CDDB", "QueryScript", "/cddb.cgi" } },
        { { { "CDDB", "Email", "nobody" } }, QStringLiteral("CDDB"), QStringLiteral("Enter an e-mail address of the form user@host."),
            { "CDDB", "Email", "me@example.org" } },
        { { { "CDDB", "bProxy", "1" } }, QStringLiteral("CDDB"),
            QStringLiteral("Enter the host name of the proxy server, or do not use a proxy."), { "CDDB", "ProxyServer", "proxy.example.org" } },
        { { { "GENERAL", "SourcePath", file } }, QStringLiteral("Misc"), QStringLiteral("\"%1\" is not a folder.").arg(qstr(file)),
            { "GENERAL", "SourcePath", (dir / "music").string() } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.fix.key);
        settings = original;
        auto sheet = openSheet();
        // A valid edit on another page must wait for the invalid one as well.
        enter(*sheet, { "MISC", "ListFile", "0" });
        for (auto const& edit : c.bad)
            enter(*sheet, edit);
        sheet->findChild<QPushButton*>(QStringLiteral("ok"))->click();

        EXPECT_TRUE(sheet->isVisible());
        auto* error = sheet->findChild<QLabel*>(QStringLiteral("error"));
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), c.error);
        auto* pages = sheet->findChild<QTabWidget*>();
        EXPECT_EQ(pages->tabText(pages->currentIndex()), c.page);
        expectSameSettings(settings, original);

        enter(*sheet, c.fix);
        sheet->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        ASSERT_EQ(sheet->result(), QDialog::Accepted) << error->text().toStdString();
        EXPECT_FALSE(settings.listFile);
        EXPECT_EQ(core::settingText(settings, *core::findSettingKey(c.fix.section, c.fix.key)), c.fix.value);
    }
}

TEST_F(OptionsSheetTest, NumbersStayWithinWhatTheProgramAccepts)
{
    struct Case {
        Edit entered;
        std::string stored;
    };
    Case const cases[] = {
        { { "GENERAL", "normalizeRatio", "0" }, "1" },
        { { "GENERAL", "maxRatio", "101" }, "100" },
        { { "CDDB", "ProxyPort", "0" }, "1" },
        { { "CDDB", "ProxyPort", "70000" }, "65535" },
        // The smallest resync limit the settings store lets a file hold.
        { { "MISC", "MP3DecoderWatchDog", "1000" }, "409600" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.entered.key) + " " + c.entered.value);
        settings = original;
        auto sheet = openSheet();
        enter(*sheet, c.entered);
        sheet->accept();
        ASSERT_EQ(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(core::settingText(settings, *core::findSettingKey(c.entered.section, c.entered.key)), c.stored);
    }
}

TEST_F(OptionsSheetTest, StoredIndexesThatNameNoDeviceAreKept)
{
    settings.recorder = 5;
    settings.cdReader = 1;
    settings.cdRomType = 15;
    auto sheet = openSheet(QStringList {});
    EXPECT_EQ(qobject_cast<QComboBox*>(control(*sheet, "recorder"))->currentIndex(), -1);
    EXPECT_EQ(qobject_cast<QComboBox*>(control(*sheet, "CDRomType"))->currentIndex(), -1);
    EXPECT_FALSE(control(*sheet, "nCDReader")->isEnabled()) << "no reader to choose";
    sheet->accept();
    ASSERT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(settings.recorder, 5);
    EXPECT_EQ(settings.cdReader, 1);
    EXPECT_EQ(settings.cdRomType, 15);
    EXPECT_FALSE(sheet->devicesChanged());
}

TEST_F(OptionsSheetTest, DependentFieldsFollowTheirCheckBox)
{
    struct Case {
        char const* box;
        std::vector<char const*> dependents;
    };
    Case const cases[] = {
        { "bProxy", { "ProxyServer", "ProxyPort" } },
        { "NormalizeAdvance", { "maxRatio", "minRatio" } },
        { "ImageRecorder", { "ImageDir", "ImageDirBrowse", "ImageCapacity" } },
    };
    auto sheet = openSheet();
    for (auto const& c : cases) {
        auto* box = qobject_cast<QCheckBox*>(control(*sheet, c.box));
        ASSERT_NE(box, nullptr) << c.box;
        for (int flip = 0; flip < 2; ++flip) {
            for (char const* dependent : c.dependents) {
                auto* widget = control(*sheet, dependent);
                ASSERT_NE(widget, nullptr) << dependent;
                EXPECT_EQ(widget->isEnabled(), box->isChecked()) << c.box << " " << dependent;
            }
            box->toggle();
        }
    }
}

TEST_F(OptionsSheetTest, BrowseButtonsPutTheChosenFolderIntoTheField)
{
    auto const chosen = dir / "chosen";
    std::filesystem::create_directories(chosen);
    auto sheet = openSheet();
    for (char const* field : { "TempDir", "ImageDir", "SourcePath" }) {
        SCOPED_TRACE(field);
        answerNextDialog<QFileDialog>([&chosen](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(chosen.string()));
            static_cast<QDialog&>(dialog).accept();
        });
        sheet->findChild<QPushButton*>(QStringLiteral("%1Browse").arg(QLatin1String(field)))->click();
        EXPECT_EQ(qobject_cast<QLineEdit*>(control(*sheet, field))->text(), QString::fromStdString(chosen.string()));
    }
}
