#pragma once

#include "core/settings/Settings.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace zd::core {
struct SettingKey;
}

namespace zd::ui {

// Preference > Options...: four pages over the settings the user edits by hand. "CD Writer"
// holds the recorder, its driver and transport, the writing options, the normalization limits
// and the emulated recorder; "CD Reader" the import drive, its read command, the Temp folder and
// the file-name replacement; "CDDB" the server and proxy; "Misc" the folder listing, the
// decoder's resync limit, the track list and mini player colours and the folder for adding
// files. Every control is named after its key of the settings table, and shows and stores the
// key's value as the settings file writes it, so each control goes through the table's own
// conversion and length limit.
class OptionsSheet : public QDialog {
    Q_OBJECT
public:
    // `recorders` and `readers`: the display names of the writers and of all CD devices, in
    // the order the `recorder` and `cdReader` settings index them.
    OptionsSheet(core::Settings& settings, QStringList recorders, QStringList readers, QWidget* parent = nullptr);

    // OK: validates and copies every control into the settings (nothing is changed on Cancel).
    // An invalid entry keeps the sheet open with its reason below the pages.
    void accept() override;

    // After OK: the device settings changed (recorder, driver, UseASPIManager, ImageRecorder,
    // ImageDir, ImageCapacity, cdReader, CDRomType, RetryTimes): the window detects the devices again.
    bool devicesChanged() const { return m_devicesChanged; }

private:
    // One control tied to one key: `value` gives back the text to store as the settings file
    // writes it, or nothing to keep the setting as it is (a list whose stored value names no
    // entry).
    struct Binding {
        core::SettingKey const* key;
        QWidget* control;
        std::function<std::optional<QString>()> value;
    };

    QWidget* makeWriterPage(QStringList const& recorders);
    QWidget* makeReaderPage(QStringList const& readers);
    QWidget* makeCddbPage();
    QWidget* makeMiscPage();

    // Controls bound to a key (section and key as the settings table spells them), showing its
    // current value.
    QCheckBox* checkBox(std::string_view section, std::string_view key, QString const& text);
    QSpinBox* spinBox(std::string_view section, std::string_view key, int minimum, int maximum);
    QLineEdit* lineEdit(std::string_view section, std::string_view key);
    // A fixed list: each entry's text and the value the file stores for it.
    QComboBox* choiceBox(std::string_view section, std::string_view key, std::vector<std::pair<QString, QString>> const& entries);
    // A list of presets that also takes any typed text.
    QComboBox* editableBox(std::string_view section, std::string_view key, QStringList const& presets);
    // A button that shows a colour (a Windows colour value) and picks another one.
    QPushButton* colorButton(std::string_view section, std::string_view key);
    // Names the control after the key, shows the key's file text through `show` and keeps the
    // binding for OK.
    void bind(std::string_view section, std::string_view key, QWidget* control, std::function<void(QString const&)> const& show,
        std::function<std::optional<QString>()> value);

    // A folder edit with the button that browses for a folder.
    QWidget* folderRow(QLineEdit* edit, QString const& buttonText);
    // Keeps `dependents` enabled only while `box` is ticked.
    static void enableWhileChecked(QCheckBox* box, std::initializer_list<QWidget*> dependents);

    void showProblem(std::string_view key, QString const& text);

    core::Settings& m_settings;
    std::vector<Binding> m_bindings;
    QTabWidget* m_pages;
    QLabel* m_error;
    bool m_devicesChanged { false };
};

}
