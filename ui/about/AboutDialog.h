#pragma once

#include <QDialog>

namespace zd::ui {

// The address the Program Home Page command and the About box open.
inline constexpr char const* kHomePage = "https://zudevadud.org";

// The About box: the program's name, its version line and a link to the home page, which opens
// in the desktop's browser. Texts from section ABOUT_DIALOG of the active language.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}
