/*
 * Builds the four-page options dialog over a caller's settings object and writes back to it only
 * when every entry is valid. Each control helper creates a widget. bind then looks up the widget's
 * section and key in the settings table, fills the control from the stored text and records a
 * reader closure in m_bindings. On OK, accept copies the settings and feeds each binding's text
 * through setSettingFromText into the copy, then runs findProblem over the result. The first
 * failure is shown in the red label, and its control gets its page and the focus. Only when both
 * checks pass are the settings replaced and m_devicesChanged computed.
 */
#include "ui/options/OptionsSheet.h"

#include "core/settings/SettingsStore.h"
#include "core/text/Text.h"
#include "scsi/identify/RecorderIdentification.h"
#include "scsi/transport/CommandBlocks.h"
#include "ui/text/UiText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <limits>
#include <memory>

namespace zd::ui {

namespace {

// Language sections for uiText: one for the dialog itself and one per page; the problems found on
// a page take their texts from that page's section.
constexpr char const* kSheetSection = "OPTIONS_DIALOG";
constexpr char const* kWriterSection = "OPTIONS_CDWRITER";
constexpr char const* kReaderSection = "OPTIONS_CDREADER";
constexpr char const* kCddbSection = "OPTIONS_CDDB";
constexpr char const* kMiscSection = "OPTIONS_MISC";

// The percentages of the normalization: a target or limit of 0 % would silence the tracks.
constexpr int kMinPercent = 1;
constexpr int kMaxPercent = 100;
// Range of the proxy port spin box; port 0 cannot be chosen.
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;

// Public CDDB servers offered in the server list; any other host may be typed.
char const* const kCddbServers[] = { "gnudb.gnudb.org", "gnudb.org", "freedb.dbpoweramp.com" };

// The characters the import replaces in a track title to make it a file name.
constexpr std::string_view kFileNameCharacters = "*:?\"|/\\<>";

// Why OK is refused: the key whose control is wrong and the text shown.
struct Problem {
    // The setting table's key name; showProblem compares it with each binding's key to find the
    // control to focus.
    std::string_view key;
    QString text;
};

bool holdsWhiteSpace(std::string_view text)
{
    // A space, tab, CR or LF anywhere counts; host names, script paths and e-mail addresses
    // holding any of them are refused.
    return text.find_first_of(" \t\r\n") != std::string_view::npos;
}

// A folder setting the program creates or writes into: it must be a full path whose nearest
// existing part is a folder (a file there, or above it, would make every write fail).
std::optional<Problem> folderProblem(std::string_view key, std::string const& folder, char const* section)
{
    // A path not starting with "/" is refused at once, the empty string included, which is why
    // callers skip empty optional folders before calling.
    if (!folder.starts_with('/'))
        return Problem { key, uiText(section, "NotFullPath", QStringLiteral("Enter the full path of the folder, starting with \"/\".")) };
    std::filesystem::path existing(folder);
    std::error_code error;
    // Walks up to the nearest part that exists; an error from exists counts as not existing.
    // Example: for /home/u/images/new with only /home/u present, the loop stops at /home/u. The
    // root has no relative path, so the loop ends there at the latest.
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path())
        existing = existing.parent_path();
    std::string shown = existing.string();
    // Trailing slashes are dropped, keeping a lone "/", so the message names the folder as it
    // would be typed: "/home/u/" becomes "/home/u".
    while (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    // A folder that does not exist yet passes; only an existing part that is not a folder, such as
    // a file with that name, is refused.
    if (std::filesystem::exists(shown, error) && !std::filesystem::is_directory(shown, error))
        return Problem { key, uiText(section, "NotAFolder", QStringLiteral("\"%1\" is not a folder.")).arg(qs(shown)) };
    return std::nullopt;
}

// The first entry the rest of the program could not work with, in page order.
std::optional<Problem> findProblem(core::Settings const& settings)
{
    // The image folder matters only while the emulated recorder is listed, and an empty one is not
    // checked.
    if (settings.useImageRecorder && !settings.imageDir.empty()) {
        if (auto problem = folderProblem("ImageDir", settings.imageDir, kWriterSection))
            return problem;
    }
    // The limits are compared only while they apply, as their controls are disabled otherwise: a
    // lower limit of 80 % with an upper one of 60 % is refused.
    if (settings.normalizeOnlyOutsideLimits && settings.minRatio > settings.maxRatio)
        return Problem { "minRatio", uiText(kWriterSection, "LimitsCrossed", QStringLiteral("The lower limit lies above the upper limit.")) };

    // The temp folder, unlike the image folder, is required: blank or white-space-only text is
    // refused before the path check.
    if (core::text::trim(settings.tempDir).empty())
        return Problem { "TempDir", uiText(kReaderSection, "NoTempDir", QStringLiteral("Enter the folder for the imported tracks.")) };
    if (auto problem = folderProblem("TempDir", settings.tempDir, kReaderSection))
        return problem;
    // A replacement holding any of the characters it replaces would put them back into the file
    // name.
    if (settings.replaceStr1.find_first_of(kFileNameCharacters) != std::string::npos)
        return Problem { "replaceStr1", uiText(kReaderSection, "BadReplacement", QStringLiteral("The replacement may not hold any of the characters it replaces: * : ? \" | / \\ < >")) };

    if (core::text::trim(settings.cddbServer).empty() || holdsWhiteSpace(settings.cddbServer))
        return Problem { "Server", uiText(kCddbSection, "NoServer", QStringLiteral("Enter the host name of the CDDB server.")) };
    // Checks only the form: a leading slash and no white space, not that the script exists on the
    // server.
    if (!settings.queryScript.starts_with('/') || holdsWhiteSpace(settings.queryScript))
        return Problem { "QueryScript", uiText(kCddbSection, "BadScript", QStringLiteral("The query script is a path on the server, starting with \"/\".")) };
    auto const at = settings.email.find('@');
    // Accepts text whose first @ is neither first nor last and that holds no white space: "a@b"
    // passes, while "@b" and "a@" fail.
    if (at == std::string::npos || at == 0 || at + 1 == settings.email.size() || holdsWhiteSpace(settings.email))
        return Problem { "Email", uiText(kCddbSection, "BadEmail", QStringLiteral("Enter an e-mail address of the form user@host.")) };
    // The proxy host is checked only while the proxy is on; its port is kept in range by its spin
    // box.
    if (settings.useProxy && (core::text::trim(settings.proxyServer).empty() || holdsWhiteSpace(settings.proxyServer)))
        return Problem { "ProxyServer", uiText(kCddbSection, "NoProxy", QStringLiteral("Enter the host name of the proxy server, or do not use a proxy.")) };

    if (!settings.sourcePath.empty()) {
        if (auto problem = folderProblem("SourcePath", settings.sourcePath, kMiscSection))
            return problem;
    }
    return std::nullopt;
}

// The settings the device detection is built from.
bool deviceSettingsDiffer(core::Settings const& a, core::Settings const& b)
{
    // Used after OK to set m_devicesChanged when any of these fields differs between the old and
    // the edited settings.
    return a.recorder != b.recorder || a.driver != b.driver || a.useAspiManager != b.useAspiManager
        || a.useImageRecorder != b.useImageRecorder || a.imageDir != b.imageDir || a.imageCapacity != b.imageCapacity
        || a.cdReader != b.cdReader || a.cdRomType != b.cdRomType || a.retryTimes != b.retryTimes;
}

QColor fromWindowsColor(int value)
{
    Rgb const rgb = fromColorRef(value);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

int toWindowsColor(QColor const& color)
{
    // Packs red into the low byte, green into the next and blue into the third: pure red gives
    // 255, pure blue gives 16711680.
    return color.red() | color.green() << 8 | color.blue() << 16;
}

// The entries of a list that stores the entry's position.
std::vector<std::pair<QString, QString>> numbered(QStringList const& names)
{
    // Each shown name is paired with its index as the stored text, so the setting keeps the
    // position and not the name: {"A", "B"} gives ("A", "0") and ("B", "1").
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < names.size(); ++i)
        entries.emplace_back(names[i], QString::number(i));
    return entries;
}

}

// The settings are held by reference and changed only in accept. The pages are built in tab order
// and each control is bound as it is made, so m_bindings follows page order.
OptionsSheet::OptionsSheet(core::Settings& settings, QStringList recorders, QStringList readers, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_pages(new QTabWidget)
    , m_error(new QLabel)
{
    setWindowTitle(uiText(kSheetSection, "Title", QStringLiteral("Options")));
    m_pages->addTab(makeWriterPage(recorders), uiText(kWriterSection, "Title", QStringLiteral("CD Writer")));
    m_pages->addTab(makeReaderPage(readers), uiText(kReaderSection, "Title", QStringLiteral("CD Reader")));
    m_pages->addTab(makeCddbPage(), uiText(kCddbSection, "Title", QStringLiteral("CDDB")));
    m_pages->addTab(makeMiscPage(), uiText(kMiscSection, "Title", QStringLiteral("Misc")));

    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020;"));
    // Stays hidden until accept finds a problem.
    m_error->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    // OK goes to the overridden accept, which may refuse to close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsSheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
}

QWidget* OptionsSheet::makeWriterPage(QStringList const& recorders)
{
    // Each helper binds its control at once; bind stops the program if the settings table lacks
    // the given section and key pair.
    auto* recorder = choiceBox("GENERAL", "recorder", numbered(recorders));
    std::vector<std::pair<QString, QString>> drivers;
    // Driver entries store the enum's integer value, so the order listed here only sets the order
    // shown.
    for (auto choice : { core::DriverChoice::AutoDetect, core::DriverChoice::Mmc, core::DriverChoice::MmcRaw })
        drivers.emplace_back(qs(scsi::driverChoiceName(choice)), QString::number(static_cast<int>(choice)));
    auto* driver = choiceBox("GENERAL", "driver", drivers);
    auto* genericDriver = checkBox("Misc", "UseASPIManager", uiText(kWriterSection, "UseASPIManager", QStringLiteral("Use the SCSI &generic driver (/dev/sg*) instead of the CD drives")));
    auto* device = new QGroupBox(uiText(kWriterSection, "Device", QStringLiteral("Recorder")));
    auto* deviceForm = new QFormLayout(device);
    deviceForm->addRow(uiText(kWriterSection, "Recorder", QStringLiteral("CD-&Writer:")), recorder);
    deviceForm->addRow(uiText(kWriterSection, "Driver", QStringLiteral("&Driver:")), driver);
    deviceForm->addRow(genericDriver);

    auto* writing = new QGroupBox(uiText(kWriterSection, "Writing", QStringLiteral("Writing")));
    auto* writingLayout = new QVBoxLayout(writing);
    writingLayout->addWidget(checkBox("MISC", "BurnProof", uiText(kWriterSection, "BurnProof", QStringLiteral("&BURN-Proof (buffer under-run protection)"))));
    writingLayout->addWidget(checkBox("MISC", "CheckBufferCapacity", uiText(kWriterSection, "CheckBufferCapacity", QStringLiteral("Check buffer capacity before writting"))));
    writingLayout->addWidget(checkBox("MISC", "ForceCDText", uiText(kWriterSection, "ForceCDText", QStringLiteral("Offer \"Write CD Text On CD\" for every recorder"))));

    // The limits count only while "Only if volume is higher than" is ticked.
    auto* normalization = new QGroupBox(uiText(kWriterSection, "Normalization", QStringLiteral("Normalization")));
    auto* target = spinBox("GENERAL", "normalizeRatio", kMinPercent, kMaxPercent);
    auto* onlyOutside = checkBox("GENERAL", "NormalizeAdvance", uiText(kWriterSection, "NormalizeAdvance", QStringLiteral("Only if volume is higher than")));
    auto* upper = spinBox("GENERAL", "maxRatio", kMinPercent, kMaxPercent);
    auto* lower = spinBox("GENERAL", "minRatio", kMinPercent, kMaxPercent);
    for (QSpinBox* percent : { target, upper, lower })
        percent->setSuffix(QStringLiteral(" %"));
    auto* lowerLabel = new QLabel(uiText(kWriterSection, "minRatio", QStringLiteral("And lower than")));
    // Only the two limits and the lower label follow the box; the box itself sits in the label
    // column of the upper limit's row.
    enableWhileChecked(onlyOutside, { upper, lower, lowerLabel });
    auto* normalizationGrid = new QGridLayout(normalization);
    normalizationGrid->addWidget(new QLabel(uiText(kWriterSection, "normalizeRatio", QStringLiteral("Normalize to:"))), 0, 0);
    normalizationGrid->addWidget(target, 0, 1);
    normalizationGrid->addWidget(onlyOutside, 1, 0);
    normalizationGrid->addWidget(upper, 1, 1);
    normalizationGrid->addWidget(lowerLabel, 2, 0);
    normalizationGrid->addWidget(lower, 2, 1);
    // The empty third column takes the spare width, so the spin boxes keep their natural size.
    normalizationGrid->setColumnStretch(2, 1);

    // The emulated recorder writes its discs as images into the folder and takes blank discs
    // of the chosen length.
    auto* emulated = new QGroupBox(uiText(kWriterSection, "Emulated", QStringLiteral("Emulated recorder")));
    auto* useEmulated = checkBox("Misc", "ImageRecorder", uiText(kWriterSection, "ImageRecorder", QStringLiteral("&List the emulated recorder after the drives")));
    auto* imageDir = lineEdit("Misc", "ImageDir");
    // folderRow names its button after the edit's object name, which bind has just set, so the
    // edit must be bound before the row is built.
    auto* imageRow = folderRow(imageDir, uiText(kWriterSection, "Browse", QStringLiteral("Browser...")));
    auto* capacity = choiceBox("Misc", "ImageCapacity",
        { { uiText(kWriterSection, "Minutes74", QStringLiteral("74 minutes")), QStringLiteral("74") },
            { uiText(kWriterSection, "Minutes80", QStringLiteral("80 minutes")), QStringLiteral("80") } });
    auto* emulatedForm = new QFormLayout(emulated);
    emulatedForm->addRow(useEmulated);
    emulatedForm->addRow(uiText(kWriterSection, "ImageDir", QStringLiteral("Image &folder:")), imageRow);
    emulatedForm->addRow(uiText(kWriterSection, "ImageCapacity", QStringLiteral("Blank &disc:")), capacity);
    // labelForField finds a label only after its row has been added, so the enabling is wired
    // last.
    enableWhileChecked(useEmulated, { imageRow, capacity, emulatedForm->labelForField(imageRow), emulatedForm->labelForField(capacity) });

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (QWidget* group : { static_cast<QWidget*>(device), static_cast<QWidget*>(writing), static_cast<QWidget*>(normalization), static_cast<QWidget*>(emulated) })
        layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QWidget* OptionsSheet::makeReaderPage(QStringList const& readers)
{
    std::vector<std::pair<QString, QString>> types;
    // Reader types are stored as their index, from 0 to kReaderTypeCount - 1.
    for (int type = 0; type < scsi::kReaderTypeCount; ++type)
        types.emplace_back(qs(scsi::readerTypeName(type)), QString::number(type));

    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(uiText(kReaderSection, "nCDReader", QStringLiteral("CD-&ROM drive:")), choiceBox("GENERAL", "nCDReader", numbered(readers)));
    form->addRow(uiText(kReaderSection, "CDRomType", QStringLiteral("Drive &type:")), choiceBox("Reader", "CDRomType", types));
    form->addRow(checkBox("Reader", "CDPlayerINI", uiText(kReaderSection, 1089, QStringLiteral("Enable CDPlayer.ini"))));
    form->addRow(uiText(kReaderSection, "TempDir", QStringLiteral("Te&mp folder:")), folderRow(lineEdit("Reader", "TempDir"), uiText(kReaderSection, 1091, QStringLiteral("Browser..."))));
    form->addRow(uiText(kReaderSection, "replaceStr1", QStringLiteral("&Replace characters that file names may not hold with:")), lineEdit("GENERAL", "replaceStr1"));
    return page;
}

QWidget* OptionsSheet::makeCddbPage()
{
    QStringList servers;
    for (char const* server : kCddbServers)
        servers << QString::fromLatin1(server);
    auto* useProxy = checkBox("CDDB", "bProxy", uiText(kCddbSection, 1084, QStringLiteral("Use Proxy")));
    auto* proxyServer = lineEdit("CDDB", "ProxyServer");
    auto* proxyPort = spinBox("CDDB", "ProxyPort", kMinPort, kMaxPort);

    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The server box is editable: the presets are offered, but whatever text is typed is what gets
    // stored.
    form->addRow(uiText(kCddbSection, 1082, QStringLiteral("CDDB Server:")), editableBox("CDDB", "Server", servers));
    form->addRow(uiText(kCddbSection, 1083, QStringLiteral("Query Script:")), lineEdit("CDDB", "QueryScript"));
    form->addRow(uiText(kCddbSection, 1087, QStringLiteral("Email:")), lineEdit("CDDB", "Email"));
    form->addRow(useProxy);
    form->addRow(uiText(kCddbSection, 1085, QStringLiteral("Proxy Server:")), proxyServer);
    form->addRow(uiText(kCddbSection, 1086, QStringLiteral("Port:")), proxyPort);
    enableWhileChecked(useProxy, { proxyServer, proxyPort, form->labelForField(proxyServer), form->labelForField(proxyPort) });
    return page;
}

QWidget* OptionsSheet::makeMiscPage()
{
    auto* colors = new QGroupBox(uiText(kMiscSection, "Colors", QStringLiteral("Colours")));
    auto* colorForm = new QFormLayout(colors);
    colorForm->addRow(uiText(kMiscSection, "BackgroundColor", QStringLiteral("Track list &background:")), colorButton("MISC", "BackgroundColor"));
    colorForm->addRow(uiText(kMiscSection, "textColor", QStringLiteral("Track list &text:")), colorButton("MISC", "textColor"));
    colorForm->addRow(uiText(kMiscSection, "songNameColor", QStringLiteral("Mini player &song name:")), colorButton("MISC", "songNameColor"));
    colorForm->addRow(uiText(kMiscSection, "timeColor", QStringLiteral("Mini player t&ime:")), colorButton("MISC", "timeColor"));

    // The watchdog steps by its minimum value, and its only upper bound is the int range.
    auto* watchDog = spinBox("MISC", "MP3DecoderWatchDog", core::kMinDecoderWatchDog, std::numeric_limits<int>::max());
    watchDog->setSingleStep(core::kMinDecoderWatchDog);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(checkBox("MISC", "ListFile", uiText(kMiscSection, "ListFile", QStringLiteral("&List the MP3 files of the folder selected in the folder tree"))));
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(uiText(kMiscSection, "MP3DecoderWatchDog", QStringLiteral("Bytes the MP3 decoder may &skip looking for a frame:")), watchDog);
    form->addRow(uiText(kMiscSection, "SourcePath", QStringLiteral("&Folder for adding files:")), folderRow(lineEdit("GENERAL", "SourcePath"), uiText(kMiscSection, "Browse", QStringLiteral("Browser..."))));
    layout->addLayout(form);
    layout->addWidget(colors);
    layout->addStretch(1);
    return page;
}

void OptionsSheet::bind(std::string_view section, std::string_view key, QWidget* control, std::function<void(QString const&)> const& show,
    std::function<std::optional<QString>()> value)
{
    // A control whose key is missing from the table stops the program, since its value could never
    // be stored.
    core::SettingKey const* entry = core::findSettingKey(section, key);
    if (!entry)
        qFatal("OptionsSheet: the settings table has no key %s/%s", std::string(section).c_str(), std::string(key).c_str());
    // The setting's key becomes the object name; folderRow builds the browse button's name from
    // it.
    control->setObjectName(qs(entry->key));
    // The current value is shown as text right away; the reader closure runs only when accept is
    // called.
    show(qs(core::settingText(m_settings, *entry)));
    // The binding holds the table entry, the control that showProblem focuses and the reader that
    // accept calls.
    m_bindings.push_back({ entry, control, std::move(value) });
}

QCheckBox* OptionsSheet::checkBox(std::string_view section, std::string_view key, QString const& text)
{
    auto* box = new QCheckBox(text);
    // Stored text that is not a non-zero integer shows as unchecked, since toInt gives 0 for it;
    // the box stores 1 or 0.
    bind(section, key, box, [box](QString const& stored) { box->setChecked(stored.toInt() != 0); },
        [box]() -> std::optional<QString> { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); });
    return box;
}

QSpinBox* OptionsSheet::spinBox(std::string_view section, std::string_view key, int minimum, int maximum)
{
    auto* spin = new QSpinBox;
    spin->setRange(minimum, maximum);
    // A stored value outside the range is clamped by the spin box, and OK then stores the clamped
    // value; unparsable text becomes the minimum.
    bind(section, key, spin, [spin](QString const& stored) { spin->setValue(stored.toInt()); },
        [spin]() -> std::optional<QString> { return QString::number(spin->value()); });
    return spin;
}

QLineEdit* OptionsSheet::lineEdit(std::string_view section, std::string_view key)
{
    auto* edit = new QLineEdit;
    bind(section, key, edit, [edit](QString const& stored) { edit->setText(stored); },
        [edit]() -> std::optional<QString> { return edit->text(); });
    // m_bindings.back() is this edit's binding, just added by bind; its maxBytes caps the length
    // that can be typed.
    edit->setMaxLength(static_cast<int>(m_bindings.back().key->maxBytes));
    return edit;
}

QComboBox* OptionsSheet::choiceBox(std::string_view section, std::string_view key, std::vector<std::pair<QString, QString>> const& entries)
{
    auto* list = new QComboBox;
    for (auto const& [text, stored] : entries)
        list->addItem(text, stored);
    // An empty list is disabled and, having no current index, stores nothing.
    list->setEnabled(!entries.empty());
    // A stored value that names no entry selects nothing and is kept unless the user picks one.
    bind(section, key, list, [list](QString const& stored) { list->setCurrentIndex(list->findData(stored)); },
        [list]() -> std::optional<QString> {
            // With no selection the reader returns nullopt, which accept skips, so the old value
            // stays. Example: a stored recorder 3 when only two drives are listed selects nothing
            // and remains 3.
            if (list->currentIndex() < 0)
                return std::nullopt;
            return list->currentData().toString();
        });
    return list;
}

QComboBox* OptionsSheet::editableBox(std::string_view section, std::string_view key, QStringList const& presets)
{
    auto* list = new QComboBox;
    list->setEditable(true);
    list->addItems(presets);
    bind(section, key, list, [list](QString const& stored) { list->setEditText(stored); },
        [list]() -> std::optional<QString> { return list->currentText(); });
    // Caps the typed text by the binding that bind has just added, as lineEdit does.
    list->lineEdit()->setMaxLength(static_cast<int>(m_bindings.back().key->maxBytes));
    return list;
}

QPushButton* OptionsSheet::colorButton(std::string_view section, std::string_view key)
{
    auto* button = new QPushButton(uiText(kMiscSection, "Choose", QStringLiteral("Choose...")));
    // The colour is held in a shared int that the show, reader, paint and click closures all use;
    // it is 0 only until bind shows the stored value.
    auto value = std::make_shared<int>(0);
    auto paint = [button, value] {
        // A 32 by 14 swatch of the colour becomes the button's icon, with the colour's #rrggbb
        // name as its tooltip.
        QPixmap swatch(32, 14);
        swatch.fill(fromWindowsColor(*value));
        button->setIcon(QIcon(swatch));
        button->setIconSize(swatch.size());
        button->setToolTip(fromWindowsColor(*value).name());
    };
    bind(section, key, button, [value, paint](QString const& stored) {
            *value = stored.toInt();
            paint();
        },
        [value]() -> std::optional<QString> { return QString::number(*value); });
    connect(button, &QPushButton::clicked, this, [this, value, paint] {
        // A cancelled colour dialog gives an invalid colour and leaves the value as it was; a
        // chosen colour reaches the settings only through the sheet's OK.
        QColor chosen = QColorDialog::getColor(fromWindowsColor(*value), this, QString(), QColorDialog::DontUseNativeDialog);
        if (!chosen.isValid())
            return;
        *value = toWindowsColor(chosen);
        paint();
    });
    return button;
}

QWidget* OptionsSheet::folderRow(QLineEdit* edit, QString const& buttonText)
{
    auto* browse = new QPushButton(buttonText);
    browse->setObjectName(edit->objectName() + QStringLiteral("Browse"));
    connect(browse, &QPushButton::clicked, this, [this, edit] {
        QString start = edit->text();
        // Trailing slashes are dropped, keeping a lone "/", before the text becomes the dialog's
        // starting folder.
        while (start.size() > 1 && start.endsWith(u'/'))
            start.chop(1);
        QString chosen = QFileDialog::getExistingDirectory(this, QString(), start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        // Cancelling returns an empty string, which leaves the edit's text unchanged.
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    return row;
}

void OptionsSheet::enableWhileChecked(QCheckBox* box, std::initializer_list<QWidget*> dependents)
{
    std::vector<QWidget*> widgets(dependents);
    // The dependents are copied into a vector, because the closure outlives the initializer_list;
    // null entries, such as a missing label, are skipped.
    auto update = [box, widgets] {
        for (QWidget* widget : widgets) {
            if (widget)
                widget->setEnabled(box->isChecked());
        }
    };
    // The box itself is the connection's context, so the connection ends when the box is
    // destroyed.
    connect(box, &QCheckBox::toggled, box, update);
    // Runs once now, so the dependents match the state that bind has just given the box.
    update();
}

void OptionsSheet::accept()
{
    // The controls are stored into a copy first: the settings change only when all is valid.
    core::Settings edited = m_settings;
    // Bindings are read in creation order, which is page order; the first value that
    // setSettingFromText refuses is reported and ends the loop.
    for (auto const& binding : m_bindings) {
        auto text = binding.value();
        // nullopt means the control holds no choice, so the copy keeps its old value.
        if (!text)
            continue;
        if (auto stored = core::setSettingFromText(edited, *binding.key, utf8(*text)); !stored.ok()) {
            showProblem(binding.key->key, qs(stored.error().text));
            return;
        }
    }
    // Checks that span several fields run only after every single value has parsed.
    if (auto problem = findProblem(edited)) {
        showProblem(problem->key, problem->text);
        return;
    }
    // Compared before the move, while m_settings still holds the old values.
    m_devicesChanged = deviceSettingsDiffer(m_settings, edited);
    m_settings = std::move(edited);
    // Clears any problem shown by an earlier refused OK.
    m_error->hide();
    QDialog::accept();
}

void OptionsSheet::showProblem(std::string_view key, QString const& text)
{
    m_error->setText(text);
    m_error->show();
    // Only the first binding with the key is used; a key that no binding has leaves the page and
    // the focus unchanged.
    for (auto const& binding : m_bindings) {
        if (binding.key->key != key)
            continue;
        // Every page is tested for whether it contains the control, and the one that does becomes
        // current, so the focused control can be seen.
        for (int page = 0; page < m_pages->count(); ++page) {
            if (m_pages->widget(page)->isAncestorOf(binding.control))
                m_pages->setCurrentIndex(page);
        }
        binding.control->setFocus();
        break;
    }
}

}
