#pragma once

#include <QString>

class QWidget;

namespace zd::ui {

// Every message box of the windows goes through this, so tests answer them without a dialog.
class UserMessages {
public:
    enum class Answer { Yes, No, Cancel, Ok, Retry };
    enum class Icon { Information, Warning, Error, Question };

    virtual ~UserMessages() = default;
    virtual void inform(QString const& text, Icon icon = Icon::Information) = 0;
    virtual bool askYesNo(QString const& text) = 0;
    virtual Answer askYesNoCancel(QString const& text) = 0;
};

// Message boxes over `parent`, titled with the program's name.
class MessageBoxes final : public UserMessages {
public:
    explicit MessageBoxes(QWidget* parent) : m_parent(parent) { }
    void inform(QString const& text, Icon icon) override;
    bool askYesNo(QString const& text) override;
    Answer askYesNoCancel(QString const& text) override;

private:
    QWidget* m_parent;
};

}
