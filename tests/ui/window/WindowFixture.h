#pragma once

#include "core/app/Application.h"
#include "ui/support/QtPrint.h"
#include "ui/support/RecordingMessages.h"
#include "support/TempDir.h"
#include "support/WavFile.h"
#include "ui/window/MainWindow.h"

#include <QStringList>

#include <memory>

namespace zd::test {

// A main window over its own application folder (settings, languages) with recorded message
// boxes and no device detection unless asked for. Its WAV files are short ramps of whole seconds.
struct WindowFixture {
    explicit WindowFixture(bool detectDevices = false)
        : startup(core::startUp(core::AppPaths::forDirectory(dir.path())))
    {
        window = std::make_unique<ui::MainWindow>(startup, ui::MainWindow::Options { detectDevices, &messages });
        window->resize(900, 600);
        window->show();
        window->start();
    }
    ~WindowFixture()
    {
        window.reset();
        core::setActiveLanguage(std::make_shared<core::Language>());
    }

    // A WAV file of `seconds` seconds of CD audio below the fixture's folder.
    QString wav(std::string const& name, int seconds) const
    {
        return QString::fromStdString(dir.write("music/" + name, wavBytes(44100, 2, rampSamples(44100 * seconds, 2))).string());
    }

    // Adds files as a drop does and waits until their rows are in.
    void add(QStringList const& paths)
    {
        window->addPaths(paths);
        window->waitForAdds();
    }

    QStringList titles() const
    {
        QStringList out;
        for (std::size_t i = 0; i < window->layout().size(); ++i)
            out << QString::fromStdString(window->layout().row(i).column(core::LayoutColumn::Title));
        return out;
    }

    TempDir dir;
    RecordingMessages messages;
    core::Startup startup;
    std::unique_ptr<ui::MainWindow> window;
};

}
