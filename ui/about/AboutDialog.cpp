/*
 * Builds the modal About box: the program name in an enlarged bold font, a version line, a
 * clickable home-page link and an OK button, with a size that stays fixed.
 */
#include "ui/about/AboutDialog.h"

#include "ui/text/UiText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace zd::ui {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowTitle(uiText("ABOUT_DIALOG", "Title", QStringLiteral("About Zudevadud")));

    auto* name = new QLabel(QStringLiteral("Zudevadud"), this);
    QFont bold = name->font();
    bold.setBold(true);
    // A font sized in pixels reports a point size of -1, so it keeps its size and is only made
    // bold.
    if (bold.pointSizeF() > 0)
        bold.setPointSizeF(bold.pointSizeF() * 1.5);
    name->setFont(bold);

    auto* version = new QLabel(QStringLiteral("Version " ZD_VERSION), this);

    // The address is shown as it is, so it can be read even where no browser opens it.
    QString address = QString::fromLatin1(kHomePage);
    // Escaping makes any HTML characters in the address appear as text both in the link target and
    // in what is shown.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()), this);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    link->setOpenExternalLinks(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(link);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The dialog stays at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}
