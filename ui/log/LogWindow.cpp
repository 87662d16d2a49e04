#include "ui/log/LogWindow.h"

#include "ui/text/UiText.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace zd::ui {

namespace {

// The lines are written in dark blue, errors in dark red.
QColor const kLineColour(0, 0, 125);
QColor const kErrorColour(125, 0, 0);

}

LogWindow::LogWindow(QWidget* parent)
    : QDialog(parent)
    , m_text(new QPlainTextEdit(this))
{
    setModal(false);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::Text, kLineColour);
    m_text->setPalette(colours);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(QStringLiteral("C&opy"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    copy->setObjectName(QStringLiteral("copy"));
    close->setObjectName(QStringLiteral("close"));
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(text()); });
    // Rejecting a dialog hides it and keeps it, so the lines stay for the next time it is shown.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(600, 320);
    retranslate();
}

void LogWindow::appendLine(QString const& line, bool error)
{
    // Lines arrive with their CR LF; each line is a block of the text of its own.
    QString shown = line;
    while (shown.endsWith(u'\n') || shown.endsWith(u'\r'))
        shown.chop(1);
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_text->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(error ? kErrorColour : kLineColour);
    cursor.insertText(shown, format);
    m_text->moveCursor(QTextCursor::End);
    m_text->ensureCursorVisible();
}

QString LogWindow::text() const
{
    return m_text->toPlainText();
}

void LogWindow::retranslate()
{
    setWindowTitle(uiText("LOG_DIALOG", "Title", QStringLiteral("Log")));
}

void LogWindowSink::post(std::string_view text, bool error)
{
    // Stamped now, on the caller's thread, so the time is that of the event and not of its
    // display. The window is only looked at on the thread of the application object, where it
    // lives: the queued call finds it gone if it was deleted meanwhile, and drops the line.
    QString line = qs(core::logLineNow(text));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [window = m_window, line = std::move(line), error] {
        if (!window)
            return;
        window->appendLine(line, error);
        if (error) {
            window->show();
            window->raise();
        }
    }, Qt::QueuedConnection);
}

}
