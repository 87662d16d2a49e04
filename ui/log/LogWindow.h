#pragma once

#include "core/log/LogLine.h"

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;

namespace zd::ui {

// The log window: a read-only text that jobs append their lines to. Created hidden with the
// main window and shown by File > Log or when the add worker reports failures. Closing it only
// hides it.
class LogWindow : public QDialog {
    Q_OBJECT
public:
    explicit LogWindow(QWidget* parent = nullptr);

    // Appends one finished line ("[hh:mm:ss]    text"); its CR LF is not shown as an empty line.
    // Error lines are written in dark red, the others in dark blue.
    void appendLine(QString const& line, bool error = false);
    QString text() const;
    // Takes the caption and texts of section LOG_DIALOG of the active language again.
    void retranslate();

private:
    QPlainTextEdit* m_text;
};

// The log sink the engine's jobs write to from any thread: each line is stamped with the time
// at once and appended on the window's thread by a queued call. Lines logged after the window
// is gone are dropped.
class LogWindowSink final : public core::LogSink {
public:
    explicit LogWindowSink(LogWindow* window) : m_window(window) { }
    void log(std::string_view text) override { post(text, false); }
    // An error line also shows the window.
    void logError(std::string_view text) override { post(text, true); }

private:
    void post(std::string_view text, bool error);

    QPointer<LogWindow> m_window;
};

}
