/*
 * Builds a small dialog with two line edits, filled from the settings' album title and artist and
 * capped in length. The settings are written back only when OK is pressed; Cancel leaves them as
 * they were.
 */
#include "ui/burn/CdTextDialog.h"

#include "ui/text/UiText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zd::ui {

namespace {

constexpr char const* kSection = "CD_TEXT_INFO_DLG";
// The album texts are kept to what the disc's text fields take.
constexpr int kTextLimit = 253;

}

CdTextDialog::CdTextDialog(core::Settings& settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_title(new QLineEdit(qs(settings.albumTitle)))
    , m_artist(new QLineEdit(qs(settings.albumArtist)))
{
    setWindowTitle(uiText(kSection, "Title", QStringLiteral("CD Text Information")));
    // The limit counts the edit's characters, not the UTF-8 bytes that accept stores, and it also
    // cuts text that is pasted in.
    m_title->setMaxLength(kTextLimit);
    m_artist->setMaxLength(kTextLimit);
    // Object names let the two edits be found by name, for example through findChild.
    m_title->setObjectName(QStringLiteral("albumTitle"));
    m_artist->setObjectName(QStringLiteral("albumArtist"));
    auto* form = new QFormLayout;
    form->addRow(uiText(kSection, "1201", QStringLiteral("Album &title:")), m_title);
    form->addRow(uiText(kSection, "1202", QStringLiteral("Album &artist:")), m_artist);
    auto* note = new QLabel(uiText(kSection, "1203", QStringLiteral("Written on the disc when \"Write CD Text On CD\" is ticked; each track's title and artist come from the layout.")));
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CdTextDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CdTextDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    // The width is fixed at 440 and the height is whatever the layout needs.
    resize(440, sizeHint().height());
}

void CdTextDialog::accept()
{
    // The settings are written before the base accept closes the dialog, so a caller of exec that
    // gets Accepted already sees the new texts.
    m_settings.albumTitle = utf8(m_title->text());
    m_settings.albumArtist = utf8(m_artist->text());
    QDialog::accept();
}

}
