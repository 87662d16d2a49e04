#pragma once

#include "core/settings/Settings.h"

#include <QDialog>

class QLineEdit;

namespace zd::ui {

// File > CD Text Info...: the album title and artist that a burn with CD-TEXT writes for the
// whole disc. OK stores them in the settings.
class CdTextDialog : public QDialog {
    Q_OBJECT
public:
    CdTextDialog(core::Settings& settings, QWidget* parent = nullptr);

    QLineEdit* titleEdit() const { return m_title; }
    QLineEdit* artistEdit() const { return m_artist; }

    void accept() override;

private:
    core::Settings& m_settings;
    QLineEdit* m_title;
    QLineEdit* m_artist;
};

}
