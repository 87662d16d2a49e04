/*
 * Shows the program's message boxes with Qt's standard static dialogs over the parent widget. Each
 * box carries the same caption, and the button the user presses is mapped back to the interface's
 * answers.
 */
#include "ui/window/UserMessages.h"

#include <QMessageBox>

namespace zd::ui {

namespace {

QString const kCaption = QStringLiteral("Zudevadud");

}

void MessageBoxes::inform(QString const& text, Icon icon)
{
    switch (icon) {
    case Icon::Error:
        QMessageBox::critical(m_parent, kCaption, text);
        break;
    case Icon::Warning:
        QMessageBox::warning(m_parent, kCaption, text);
        break;
    // Information and Question both land here as an information box.
    default:
        QMessageBox::information(m_parent, kCaption, text);
        break;
    }
}

bool MessageBoxes::askYesNo(QString const& text)
{
    // Any button but Yes gives false.
    return QMessageBox::question(m_parent, kCaption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

UserMessages::Answer MessageBoxes::askYesNoCancel(QString const& text)
{
    switch (QMessageBox::question(m_parent, kCaption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Anything but Yes or No, Cancel included, comes back as Cancel.
    default:
        return Answer::Cancel;
    }
}

}
